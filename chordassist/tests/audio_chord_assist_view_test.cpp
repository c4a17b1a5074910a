// The chord-assist screen on real widgets: the waveform bytes of a sox-made
// square wave, the dimmed screen without a song, chord-set playback on the
// manual clock and an offline driver, the chord sets kept over a stored
// analysis, leaving, the picker opened during an extraction, rapid song
// changes, and screenshots.
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <vector>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/controls/views/ViewTags.h"
#include "app/shell/testing/WidgetTestApp.h"
#include "chordassist/AudioChordAssistView.h"
#include "chordassist/WaveformExtraction.h"
#include "chordassist/analysis/AudioChordAnalyzer.h"
#include "chordassist/picker/ACAAudioSelectViewController.h"
#include "chordassist/views/WaveformData.h"
#include "chordassist/sets/tests/RecordFixtures.h"
#include "chordassist/tests/support/ScreenFixtures.h"
#include "chordassist/store/ACADatabaseManager.h"
#include "app/controls/steppers/ParameterIncDecView.h"
#include "mainscreen/sectionstrip/SectionView.h"
#include "midi/MidiPort.h"
#include "model/AppUtility.h"
#include "model/ViewStates.h"
#include "platform/audio/AudioDriver.h"
#include "platform/audio/AudioFilePlayer.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/log/LogChannel.h"
#include "platform/testing/Process.h"
#include "sequencer/hub/SequenceManager.h"

namespace nw::chordassist {
namespace {

namespace fs = std::filesystem;
using platform::media::MediaItem;

using testing::itemFor;
using testing::soxFile;
using testing::tempRoot;

TEST(WaveformAccumulator, BuffersOfAnySizeGiveTheBytesOfEvery20thSampleOf200) {
    // A ramp: each byte is the truncated mean of |x| at 200k, 200k + 20, ... 200k + 180.
    std::vector<float> x(44100 * 3 + 77);
    for (std::size_t i = 0; i < x.size(); ++i) x[i] = static_cast<float>(static_cast<int>(i % 997) - 498) / 498.0f;
    const std::int64_t capacity = static_cast<std::int64_t>(x.size()) / 200;
    std::vector<std::uint8_t> expected;
    for (std::int64_t k = 0; k < capacity; ++k) {
        double sum = 0;
        for (int j = 0; j < 10; ++j) sum += std::fabs(x[static_cast<std::size_t>(k * 200 + j * 20)]);
        expected.push_back(static_cast<std::uint8_t>(static_cast<int>(72 * sum / 10)));
    }
    for (std::size_t chunk : {std::size_t{4096}, std::size_t{333}, std::size_t{7}, x.size()}) {
        WaveformAccumulator acc(capacity, 72);
        for (std::size_t at = 0; at < x.size(); at += chunk) acc.add(x.data() + at, std::min(chunk, x.size() - at));
        EXPECT_EQ(acc.samplesRead(), static_cast<std::int64_t>(x.size()));
        EXPECT_EQ(acc.take(), expected) << "buffers of " << chunk;
    }
    // Samples past the buffer are read, not stored.
    WaveformAccumulator small(10, 72);
    small.add(x.data(), x.size());
    EXPECT_EQ(small.count(), 10);
}

class AudioChordAssistViewTest : public app::testing::WidgetTest {
protected:
    static void SetUpTestSuite() {
        tempRoot();
        // The screen asks the shared hub for the pattern sequence's place; its
        // engine stays silent here, so the only render thread is the test's
        // own (the players' offline driver).
        sequencer::SequenceManager::Dependencies hub;
        hub.startAudio = false;
        sequencer::SequenceManager::setSharedDependencies(hub);
        WidgetTest::SetUpTestSuite();
    }
    void TearDown() override {
        model::setDeviceClass(model::DeviceClass::Tablet);
        WidgetTest::TearDown();
    }
    // Stores a record and its tempo so that choosing the song queues no analysis.
    static void storeRecord(const MediaItem& item, const plist::Dictionary& record) {
        auto& store = store::ACADatabaseManager::sharedManager();
        const std::string id = store::persistentIDString(item);
        ASSERT_TRUE(store.saveAnalyzedData(&record, id));
        store.addAudioDataWithID(id, 120);
    }
    static void choose(AudioChordAssistView& view, const MediaItem& item) {
        view.audioSelectionDidFinish(item);
        ASSERT_TRUE(dispatch::runMainQueueUntil(
            [&] { return view.targetMediaItem() && *view.targetMediaItem() == item; }, 20));
    }
};

// A song that ends before its declared length is a failed extraction, not
// a short waveform.
TEST_F(AudioChordAssistViewTest, ASongCutShortFailsItsExtraction) {
    NW_REQUIRE_PROGRAM("sox", "sox");
    const fs::path whole = soxFile("whole.flac", "4 sine 330 vol 0.3");
    const auto size = fs::file_size(whole);
    fs::resize_file(whole, size / 2);
    WaveformExtractor extractor;
    int finished = 0, failed = 0;
    WaveformExtractor::Handlers handlers;
    handlers.finished = [&](WaveformBytes, std::int64_t) { ++finished; };
    handlers.failed = [&] { ++failed; };
    extractor.start(itemFor(whole, 4321, 4000), handlers);
    ASSERT_TRUE(dispatch::runMainQueueUntil([&] { return finished + failed > 0; }, 20));
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(finished, 0);
}

TEST_F(AudioChordAssistViewTest, SquareWaveBytesFollowTheDeviceScale) {
    // 2 s of a square wave at amplitude 0.5: every byte is 0.5 x the scale, truncated.
    NW_REQUIRE_PYTHON("wave");
    const fs::path wav = testing::pythonSquareWave("square.wav", 2);
    struct Case {
        model::DeviceClass device;
        std::uint8_t byte;
    } const cases[] = {{model::DeviceClass::Tablet, 36}, {model::DeviceClass::Phone, 6}};
    for (const Case& c : cases) {
        model::setDeviceClass(c.device);
        WaveformExtractor extractor;
        WaveformBytes bytes;
        std::int64_t samples = 0;
        bool done = false;
        extractor.start(itemFor(wav, 11, 2000), {{}, [&](WaveformBytes b, std::int64_t s) {
                                                    bytes = std::move(b);
                                                    samples = s;
                                                    done = true;
                                                }, [&] { done = true; }});
        ASSERT_TRUE(dispatch::runMainQueueUntil([&] { return done; }, 20));
        ASSERT_TRUE(bytes);
        EXPECT_EQ(samples, 88200);
        EXPECT_EQ(static_cast<std::int64_t>(bytes->size()), 88200 / 200);
        std::int64_t off = 0;
        for (std::uint8_t b : *bytes) off += b != c.byte;
        EXPECT_EQ(off, 0) << "device " << static_cast<int>(c.device) << " first " << int((*bytes)[0]);
    }
}

TEST_F(AudioChordAssistViewTest, WithoutASongTheWorkingAreaIsDimmedAndSettingsCovered) {
    for (auto device : {model::DeviceClass::Tablet, model::DeviceClass::Phone, model::DeviceClass::ShortPhone}) {
        model::setDeviceClass(device);
        AudioChordAssistView view;
        const QSize expected = device == model::DeviceClass::Tablet ? QSize(1024, 768)
                               : device == model::DeviceClass::Phone ? QSize(568, 320)
                                                                      : QSize(480, 320);
        EXPECT_EQ(view.size(), expected);
        QWidget* dim = app::viewWithTag(&view, AudioChordAssistView::kDimmingTag);
        QWidget* settings = app::viewWithTag(&view, AudioChordAssistView::kConfigButtonTag);
        QWidget* cover = app::viewWithTag(&view, AudioChordAssistView::kConfigCoverTag);
        ASSERT_TRUE(dim && settings && cover);
        EXPECT_FALSE(dim->isHidden());
        EXPECT_FALSE(settings->isEnabled());
        EXPECT_FALSE(cover->isHidden());
        EXPECT_TRUE(app::viewWithTag(&view, AudioChordAssistView::kTitleTag)->isHidden());
        view.grab().save(QString::fromStdString(app::testing::screenshotPath(
            std::string("aca-no-song-") + (device == model::DeviceClass::Tablet ? "tablet" : device == model::DeviceClass::Phone ? "phone" : "phone480") + ".png").string()));
    }
}

// The overview keeps what it drew until it is drawn again: on a shown screen
// the extraction's progress, its finished waveform and a failure each redraw it.
TEST_F(AudioChordAssistViewTest, TheShownOverviewDrawsEachOutcomeOfTheExtraction) {
    NW_REQUIRE_PROGRAM("sox", "sox");
    const MediaItem song = itemFor(soxFile("drawn16.wav", "16 sine 220 vol 0.3"), 4343, 16000);
    const MediaItem longSong = itemFor(soxFile("drawn60.wav", "60 sine 330 vol 0.3"), 4344, 60000);
    storeRecord(song, testing::makeRecord(8, 4));
    storeRecord(longSong, testing::makeRecord(8, 4));
    for (auto device : {model::DeviceClass::Tablet, model::DeviceClass::Phone}) {
        SCOPED_TRACE(device == model::DeviceClass::Tablet ? "tablet" : "phone");
        model::setDeviceClass(device);
        AudioChordAssistView view;
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        const ACAWaveformView& overview = view.waveformView();
        const double width = overview.waveformWidth();

        // The finished song: a column per point, each as tall as the sine's bytes.
        choose(view, song);
        ASSERT_EQ(overview.lastColumns().size(), static_cast<std::size_t>(std::floor(width)));
        const WaveformData& bytes = view.waveformData();
        ASSERT_GT(bytes.count(), 0);
        double sum = 0;
        for (std::int64_t i = 0; i < bytes.count(); ++i) sum += bytes.at(i);
        const double T = overview.height() - 4;
        const double span = 2 + T * (sum / static_cast<double>(bytes.count())) / waveformAmplitudeScale();
        for (const ACAWaveformView::Column& c : overview.lastColumns()) ASSERT_NEAR(c.y2 - c.y1, span, 1.0);

        // The progress of a longer song (tablets every 5000 bytes, phones every
        // 20): what was read so far, over that share of the width.
        view.audioSelectionDidFinish(longSong);
        int progressSeen = 0;
        ASSERT_TRUE(dispatch::runMainQueueUntil(
            [&] {
                const double progress = overview.waveformDataProgress();
                if (view.extractor().isRunning() && progress < 1) {
                    ++progressSeen;
                    EXPECT_EQ(overview.lastColumns().size(), static_cast<std::size_t>(std::floor(width * progress)))
                        << "at " << progress;
                }
                return !view.extractor().isRunning();
            },
            30));
        // Phones get hundreds of deliveries; a tablet's two may both land in
        // one turn of the main queue with the finish.
        if (device == model::DeviceClass::Phone) {
            EXPECT_GT(progressSeen, 0);
        }
        EXPECT_EQ(overview.lastColumns().size(), static_cast<std::size_t>(std::floor(width)));

        // A song that cannot be read: the old waveform goes.
        view.audioSelectionDidFinish(itemFor(tempRoot() / "music" / "absent.wav", 4345, 16000));
        ASSERT_TRUE(dispatch::runMainQueueUntil([&] { return !view.extractor().isRunning(); }, 20));
        EXPECT_TRUE(overview.lastColumns().empty());

        // Stopped by the picker while it is read: the part drawn so far goes.
        if (device != model::DeviceClass::Phone) continue;
        view.setPickerPresenterForTesting([](auto) {});
        view.audioSelectionDidFinish(longSong);
        ASSERT_TRUE(dispatch::runMainQueueUntil([&] { return !overview.lastColumns().empty(); }, 20));
        ASSERT_TRUE(view.extractor().isRunning());
        view.audioSelectButtonDidTap();
        ASSERT_TRUE(dispatch::runMainQueueUntil([&] { return !view.extractor().isRunning(); }, 20));
        EXPECT_TRUE(overview.lastColumns().empty());
    }
}

// A screen showing an 8-bar song (4 beats a bar, a beat every 0.5 s) whose
// record was stored by hand; playback on an offline driver.
class ShownSongTest : public AudioChordAssistViewTest {
protected:
    void SetUp() override {
        NW_REQUIRE_PROGRAM("sox", "sox");
        wav = soxFile("song16.wav", "16 sine 220 vol 0.3");
        item = itemFor(wav, 4242, 16000);
        record = testing::makeRecord(8, 4);
        testing::setChordSet(record, 0, true, 2, 2);
        storeRecord(item, record);
        driver = std::make_shared<platform::audio::OfflineDriver>();
        view = std::make_unique<AudioChordAssistView>();
        view->setPlayerFactoryForTesting([this](const MediaItem& m) {
            return platform::audio::AudioFilePlayer::fromFile(m.assetPath.string(), driver);
        });
        choose(*view, item);
    }
    // Renders `seconds` of audio and moves the clock with it.
    void play(app::testing::ManualMainClock& clock, double seconds) {
        const int steps = static_cast<int>(seconds / 0.02 + 0.5);
        for (int i = 0; i < steps; ++i) {
            driver->renderCycles(1, 882);  // 0.02 s
            clock.advance(0.02, 0.02);
        }
    }
    fs::path wav;
    MediaItem item;
    plist::Dictionary record;
    std::shared_ptr<platform::audio::OfflineDriver> driver;
    std::unique_ptr<AudioChordAssistView> view;
};

TEST_F(ShownSongTest, AChosenSongFillsTheScreen) {
    EXPECT_EQ(view->numberOfTargetMediaSamples(), 16 * 44100);
    EXPECT_EQ(view->waveformData().count(), 16 * 44100 / 200);
    EXPECT_TRUE(app::viewWithTag(view.get(), AudioChordAssistView::kDimmingTag)->isHidden());
    EXPECT_TRUE(app::viewWithTag(view.get(), AudioChordAssistView::kConfigButtonTag)->isEnabled());
    EXPECT_EQ(static_cast<QLabel*>(app::viewWithTag(view.get(), AudioChordAssistView::kTempoTag))->text(), "120 BPM");
    EXPECT_EQ(view->chordSetBlock(0)->state(), kChordSetBlockStateSet);
}

TEST_F(ShownSongTest, AChordSetPlaysFromItsBarLineAndPausesAtItsEnd) {
    app::testing::ManualMainClock clock;
    ACAChordSetBlockView& block = *view->chordSetBlock(0);
    // Measures 2..3: samples 8 x 22050 to 16 x 22050, 4 s to 8 s.
    view->chordSetBlockDidTapToStartPlayback(block);
    ASSERT_NE(view->audioPlayer(), nullptr);
    EXPECT_TRUE(view->audioPlayer()->isPlaying());
    EXPECT_NEAR(view->audioPlayer()->currentTime(), 4.0, 0.01);
    EXPECT_EQ(block.state(), kChordSetBlockStatePlaying);
    EXPECT_NEAR(view->playbackStopTime(), 8.0, 0.01);
    play(clock, 3.5);
    EXPECT_TRUE(view->audioPlayer()->isPlaying());
    play(clock, 0.7);
    EXPECT_FALSE(view->audioPlayer()->isPlaying());
    EXPECT_NEAR(view->audioPlayer()->currentTime(), 8.0, 0.05);
    EXPECT_EQ(block.state(), kChordSetBlockStateSelected);
    EXPECT_EQ(view->playbackStopTime(), -1);

    // Playing again, a second tap stops and puts the locator on the first measure.
    view->chordSetBlockDidTapToStartPlayback(block);
    play(clock, 1.0);
    ASSERT_EQ(block.state(), kChordSetBlockStatePlaying);
    view->chordSetBlockDidTapToStartPlayback(block);
    EXPECT_FALSE(view->audioPlayer()->isPlaying());
    EXPECT_NEAR(view->audioPlayer()->currentTime(), 4.0, 0.01);
    EXPECT_NEAR(view->locatorPosition(), 0.25, 1e-6);
    EXPECT_EQ(block.state(), kChordSetBlockStateSelected);
}

TEST_F(ShownSongTest, ASetBeforeTheFirstShiftedBeatPlaysFromTheStart) {
    // Bar 0 starts 3 beats before the first beat: code -2.
    record[store::kBeatShiftKey] = -3;
    testing::setChordSet(record, 1, true, 0, 2);
    storeRecord(item, record);
    view->update();
    const plist::Dictionary& shown = *view->targetAnalyzedData();
    ASSERT_EQ(store::shiftedSampleOfMeasureAtIndex(0, shown), store::kShiftedBeforeFirstBeat);
    view->chordSetBlockDidTapToStartPlayback(*view->chordSetBlock(1));
    ASSERT_NE(view->audioPlayer(), nullptr);
    EXPECT_NEAR(view->audioPlayer()->currentTime(), 0.0, 0.01);
    EXPECT_TRUE(view->audioPlayer()->isPlaying());
}

TEST_F(ShownSongTest, TheStepperSetsTheSelectedLengthWithinTheSong) {
    auto* stepper = static_cast<app::ParameterIncDecView*>(
        app::viewWithTag(view.get(), AudioChordAssistView::kMeasureLengthTag));
    ASSERT_NE(stepper, nullptr);
    EXPECT_FALSE(stepper->enabled()) << "no block selected";
    EXPECT_EQ(stepper->minimumValue(), 1);
    EXPECT_EQ(stepper->maximumValue(), 32) << "128 beats in 4/4";
    view->chordSetBlockDidSelect(view->chordSetBlock(0));  // measures 2..3 of 8
    EXPECT_TRUE(stepper->enabled());
    struct Case {
        std::int64_t asked, length;
    } const cases[] = {{3, 3}, {10, 6}, {0, 1}, {6, 6}};
    for (const Case& c : cases) {
        stepper->setCurrentValue(c.asked);
        view->measureLengthDidChange();
        EXPECT_EQ(testing::intOf(testing::chordSetOf(*view->mutableTargetAnalyzedData(), 0), "length"), c.length)
            << "asked " << c.asked;
        EXPECT_EQ(stepper->currentValue(), c.length);
    }
    view->chordSetBlockDidSelect(nullptr);
    EXPECT_FALSE(stepper->enabled());
    EXPECT_EQ(view->selectedChordSetBlockIndex(), -1);
}

TEST_F(ShownSongTest, RangeEditsFromTheChordListStayInsideTheSongAndTheLengthLimits) {
    // 48 bars of 4 beats, a beat every 22050 samples: bar m starts at 88200 m.
    plist::Dictionary longRecord = testing::makeRecord(48, 4);
    const double samples = static_cast<double>(view->numberOfTargetMediaSamples());
    auto atBar = [&](double bar) { return bar * 88200 / samples; };
    struct Case {
        const char* name;
        std::int64_t position, length;
        double newPosition, newWidth;
        std::int64_t wantPosition, wantLength;
    } const cases[] = {
        {"a move keeps the length", 4, 3, atBar(6), -1, 6, 3},
        {"a move past the end is pulled back", 4, 3, atBar(46.9), -1, 45, 3},
        {"a left end beyond the maximum moves the start", 40, 4, atBar(2), atBar(42), 12, 32},
        {"a right end past the last bar line ends at the last measure", 40, 4, -1, atBar(20), 40, 8},
        {"a right end before the start gives one measure", 10, 4, -1, atBar(0.1), 10, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        *view->mutableTargetAnalyzedData() = longRecord;
        testing::setChordSet(*view->mutableTargetAnalyzedData(), 2, true, c.position, c.length);
        view->chordSetBlockDidSelect(view->chordSetBlock(2));
        view->didChangeChordSetWithPositionWidth(view->chordListScrollView(), c.newPosition, c.newWidth);
        const plist::Dictionary& set = testing::chordSetOf(*view->mutableTargetAnalyzedData(), 2);
        EXPECT_EQ(testing::intOf(set, "position"), c.wantPosition);
        EXPECT_EQ(testing::intOf(set, "length"), c.wantLength);
        EXPECT_EQ(view->chordSetBlock(2)->state(), kChordSetBlockStateSelected);
    }
}

TEST_F(ShownSongTest, TheLocatorSyncIsKeptInTheViewStates) {
    auto& states = model::ViewStates::sharedInstance();
    const bool before = states.acaLocatorSyncButton();
    view->locatorSyncButtonDidTap();
    EXPECT_EQ(states.acaLocatorSyncButton(), !before);
    // A screen made later starts from the stored state.
    AudioChordAssistView again;
    again.locatorSyncButtonDidTap();
    EXPECT_EQ(states.acaLocatorSyncButton(), before);
}

TEST_F(ShownSongTest, ADropBesideTheStripWritesNothing) {
    view->chordSetBlockDidSelect(view->chordSetBlock(0));
    EXPECT_FALSE(view->dropSelectedChordSetAtPoint(QPointF(5, 5)));
}

TEST_F(ShownSongTest, ChordSetsEditedDuringAnAnalysisSurviveTheStoredResult) {
    // The edit in memory, then the queue stores a new analysis of the song.
    testing::setChordSet(*view->mutableTargetAnalyzedData(), 5, true, 6, 1);
    plist::Dictionary stored = testing::makeRecord(10, 4);
    ASSERT_TRUE(store::ACADatabaseManager::sharedManager().saveAnalyzedData(&stored, "4242"));
    view->targetItemAnalysisDoneSuccessfully(true);
    const auto reread = store::ACADatabaseManager::sharedManager().analyzedDataWithMediaID("4242");
    ASSERT_TRUE(reread);
    EXPECT_EQ(store::measureDataInAnalyzedData(*reread)->size(), 10u);  // the new analysis
    plist::Dictionary copy = *reread;
    EXPECT_EQ(testing::intOf(testing::chordSetOf(copy, 5), "position"), 6);
    EXPECT_EQ(testing::intOf(testing::chordSetOf(copy, 0), "position"), 2);
    EXPECT_EQ(store::measureDataInAnalyzedData(*view->targetAnalyzedData())->size(), 10u);
}

TEST_F(ShownSongTest, LeavingSavesTheRecordAndPostsTheDismissal) {
    int dismissals = 0;
    auto& centre = foundation::NotificationCenter::defaultCenter();
    const int token = centre.addObserver("dismiss_audio_chord_assist", [&](const auto&) { ++dismissals; });
    testing::setChordSet(*view->mutableTargetAnalyzedData(), 3, true, 4, 3);
    view->exitButtonDidTap();
    centre.removeObserver(token);
    EXPECT_EQ(dismissals, 1);
    auto reread = store::ACADatabaseManager::sharedManager().analyzedDataWithMediaID("4242");
    ASSERT_TRUE(reread);
    EXPECT_EQ(testing::intOf(testing::chordSetOf(*reread, 3), "length"), 3);
}

TEST_F(ShownSongTest, ThePickerOpenedDuringAnExtractionStopsItAtItsNextBuffer) {
    const fs::path longWav = soxFile("long120.wav", "120 sine 330 vol 0.3");
    const MediaItem longItem = itemFor(longWav, 777, 120000);
    storeRecord(longItem, testing::makeRecord(8, 4));
    bool pickerShown = false;
    view->setPickerPresenterForTesting([&](auto) { pickerShown = true; });
    view->audioSelectionDidFinish(longItem);
    ASSERT_TRUE(dispatch::runMainQueueUntil([&] { return view->extractor().buffersRead() > 5; }, 20));
    view->audioSelectButtonDidTap();
    const std::int64_t atCancel = view->extractor().buffersRead();
    view->extractor().waitUntilIdle();
    dispatch::drainMainQueue();
    EXPECT_TRUE(pickerShown);
    EXPECT_LE(view->extractor().buffersRead() - atCancel, 1);
    EXPECT_FALSE(view->extractor().isRunning());
    EXPECT_FALSE(view->targetMediaItem());
    EXPECT_TRUE(app::viewWithTag(view.get(), AudioChordAssistView::kTitleTag)->isHidden());
}

TEST_F(ShownSongTest, GoingAwayPausesTheSongAndComingBackTheShownScreenRereadsTheStore) {
    auto& centre = foundation::NotificationCenter::defaultCenter();
    auto& store = store::ACADatabaseManager::sharedManager();
    view->playButtonDidTap();
    ASSERT_NE(view->audioPlayer(), nullptr);
    ASSERT_TRUE(view->audioPlayer()->isPlaying());
    auto storedPosition = [&] {
        std::optional<plist::Dictionary> stored = store.analyzedDataWithMediaID("4242");
        return stored ? testing::intOf(testing::chordSetOf(*stored, 7), "position") : -1;
    };
    auto shownPosition = [&] { return testing::intOf(testing::chordSetOf(*view->mutableTargetAnalyzedData(), 7), "position"); };
    ASSERT_NE(storedPosition(), 5);
    // An edit not yet saved (chord-set edits are written on leaving the
    // screen): going away pauses the song and keeps the edit in the store, so
    // the reread on coming back cannot lose it.
    testing::setChordSet(*view->mutableTargetAnalyzedData(), 7, true, 5, 2);
    centre.post(midi::kApplicationWillResignActiveNotification);
    EXPECT_FALSE(view->audioPlayer()->isPlaying());
    EXPECT_EQ(storedPosition(), 5);
    // Coming back: hidden, the screen keeps what it shows; shown, it rereads
    // the store (a change made only in memory meanwhile gives way to it).
    struct Case {
        bool shown;
        std::int64_t position;
    } const cases[] = {{false, 6}, {true, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown ? "shown" : "hidden");
        testing::setChordSet(*view->mutableTargetAnalyzedData(), 7, true, 6, 2);
        view->setVisible(c.shown);
        centre.post(midi::kApplicationDidBecomeActiveNotification);
        EXPECT_EQ(shownPosition(), c.position);
    }
}

TEST_F(ShownSongTest, ThePickerClosedHandsTheQueueBackToTheShownScreen) {
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    auto& analyzer = AudioChordAnalyzer::sharedAnalyzer();
    ASSERT_EQ(analyzer.delegate(), view.get());
    // The real picker over the screen: it hears the queue while it shows.
    view->audioSelectButtonDidTap();
    ACAAudioSelectViewController& picker = view->audioSelectViewController();
    ASSERT_TRUE(picker.isShown());
    EXPECT_EQ(analyzer.delegate(), static_cast<AudioChordAnalyzerDelegate*>(&picker));
    // Closed without a song: the screen hears the queue again, and the
    // queue's next report of the shown song moves its progress bar.
    picker.doneButtonDidTap();
    EXPECT_FALSE(picker.isShown());
    ASSERT_EQ(analyzer.delegate(), view.get());
    analyzer.delegate()->analysisUpdatedWithItemProgress(analyzer, item, 0.4f);
    EXPECT_NEAR(view->progressBarValue(), 0.4, 1e-6);
}

// What the screen logs, for the life of one check.
struct LoggedLines {
    std::vector<std::string> lines;
    LoggedLines() {
        AudioChordAssistView::screenLog().setHandler([this](const std::string& line) { lines.push_back(line); });
    }
    ~LoggedLines() { AudioChordAssistView::screenLog().setHandler(nullptr); }
};

TEST_F(ShownSongTest, ASongThatCannotBePlayedIsLoggedOnceAndNotDecodedOnEveryTap) {
    // A song read for its waveform, then spoilt before it is played.
    const fs::path spoilt = tempRoot() / "music" / "spoilt.wav";
    fs::copy_file(wav, spoilt, fs::copy_options::overwrite_existing);
    const MediaItem song = itemFor(spoilt, 4646, 16000);
    storeRecord(song, record);
    choose(*view, song);
    std::ofstream(spoilt, std::ios::trunc) << "no sound here";
    view->setPlayerFactoryForTesting(nullptr);  // the screen's own player
    LoggedLines log;
    for (int tap = 0; tap < 3; ++tap) view->playButtonDidTap();
    EXPECT_EQ(view->audioPlayer(), nullptr);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("spoilt.wav"), std::string::npos) << log.lines[0];
}

TEST_F(ShownSongTest, ARecordThatCannotBeSavedIsLogged) {
    const MediaItem song = itemFor(wav, 4747, 16000);
    storeRecord(song, record);
    choose(*view, song);
    // A folder where the record's file goes: the store's write fails.
    auto& store = store::ACADatabaseManager::sharedManager();
    const fs::path file = store.directoryPath() / (std::string("4747") + store::kRecordExtension);
    fs::remove(file);
    fs::create_directories(file / "in-the-way");
    LoggedLines log;
    view->exitButtonDidTap();
    fs::remove_all(file);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("4747"), std::string::npos) << log.lines[0];
}

TEST_F(ShownSongTest, RapidSongChangesEndOnTheLastSong) {
    const fs::path other = soxFile("other.wav", "30 sine 440 vol 0.2");
    MediaItem a = itemFor(other, 901, 30000), b = itemFor(wav, 902, 16000);
    storeRecord(a, testing::makeRecord(4, 4));
    storeRecord(b, testing::makeRecord(8, 4));
    for (int i = 0; i < 12; ++i) view->audioSelectionDidFinish(i % 2 ? b : a);
    view->audioSelectionDidFinish(b);
    ASSERT_TRUE(dispatch::runMainQueueUntil([&] { return view->targetMediaItem() && !view->extractor().isRunning(); }, 30));
    EXPECT_EQ(*view->targetMediaItem(), b);
    EXPECT_EQ(view->waveformData().count(), 16 * 44100 / 200);
    EXPECT_EQ(view->extractor().mostAtOnce(), 1) << "one extraction at a time";
    EXPECT_FALSE(app::viewWithTag(view.get(), AudioChordAssistView::kTitleTag)->isHidden())
        << "a replaced extraction's failure does not hide the last song";
}

TEST_F(AudioChordAssistViewTest, ScreenshotsOfAnAnalysedSongAndADraggedChordSet) {
    NW_REQUIRE_PROGRAM("sox", "sox");
    const fs::path wav = soxFile("shot.wav", "32 sine 220 vol 0.4 tremolo 2 80");
    const MediaItem item = itemFor(wav, 5151, 32000);
    plist::Dictionary record = testing::makeRecord(16, 4);
    testing::setChordSet(record, 0, true, 0, 4);
    testing::setChordSet(record, 1, true, 4, 4);
    testing::setChordSet(record, 2, true, 9, 2);
    storeRecord(item, record);
    struct Case {
        model::DeviceClass device;
        const char* name;
    } const cases[] = {{model::DeviceClass::Tablet, "tablet"}, {model::DeviceClass::Phone, "phone"}};
    for (const Case& c : cases) {
        model::setDeviceClass(c.device);
        AudioChordAssistView view;
        choose(view, item);
        view.chordSetBlockDidSelect(view.chordSetBlock(1));
        view.updatePlaybackPositionWithLocatorsOnly(0.3, true);
        const QImage song = view.grab().toImage();
        EXPECT_EQ(song.size(), view.size());
        song.save(QString::fromStdString(app::testing::screenshotPath(std::string("aca-song-") + c.name + ".png").string()));

        // A long press on block 1 carried over the section strip.
        ACAChordSetBlockView& block = *view.chordSetBlock(1);
        const QPointF start = block.mapTo(&view, block.rect().center());
        const QRect strip = view.sectionView()->geometry();
        view.chordSetBlockTouchAndHold(block, app::GestureState::Began, start);
        ASSERT_NE(view.chordSetBlockImageView(), nullptr);
        const QPointF over(strip.center().x(), strip.center().y());
        view.chordSetBlockTouchAndHold(block, app::GestureState::Changed, over);
        EXPECT_EQ(view.chordSetBlockImageView()->geometry().center(), over.toPoint());
        view.grab().toImage().save(
            QString::fromStdString(app::testing::screenshotPath(std::string("aca-drag-") + c.name + ".png").string()));
        // Let go outside the strip: the image fades and goes, nothing is written.
        view.chordSetBlockTouchAndHold(block, app::GestureState::Ended, start);
        view.sectionView()->stopAutoScroll();
        QTest::qWait(400);
        EXPECT_EQ(view.chordSetBlockImageView(), nullptr);
    }
}

}  // namespace
}  // namespace nw::chordassist
