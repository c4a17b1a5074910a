// The chord assist end to end through the real engines: a MIDI song written
// with mido (C, F, G, C twice at 120 bpm), rendered by nw-tgrender into the
// music folder, analysed by the queue on the real bridge and model, shown on
// the screen, its first four measures dropped on section A of a project on
// the hub, and the current-chord label while the pattern sequence plays that
// section; the record of a song under analysis kept when the app goes away.
// Also the real main screen presenting the screen in place 32, and
// the app's start and stop. Each test runs in a process of its own under
// ctest (the hub and the engines are made once per process).
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QLabel>
#include <array>
#include <filesystem>
#include <string>

#include "ControllerOnHub.h"
#include "StoreOnHub.h"
#include "app/shell/testing/WidgetTestApp.h"
#include "chordassist/AudioChordAssistView.h"
#include "chordassist/analysis/AudioChordAnalyzer.h"
#include "chordassist/store/ACADatabaseManager.h"
#include "chordassist/sets/tests/RecordFixtures.h"
#include "chordassist/store/AnalyzedData.h"
#include "chordassist/tests/support/ScreenFixtures.h"
#include "mainscreen/sectionstrip/SectionButton.h"
#include "midi/MidiPort.h"
#include "mainscreen/sectionstrip/SectionView.h"
#include "model/AppModel.h"
#include "model/SectionModel.h"
#include "platform/audio/AssetReader.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/testing/ChildProcess.h"
#include "platform/testing/Process.h"
#include "platform/testing/TestHome.h"
#include "app/controls/views/ViewTags.h"

namespace nw::chordassist {
namespace {

namespace fs = std::filesystem;
using platform::media::MediaItem;

// 8 bars of 4/4 at 120 bpm: C, F, G, C twice, held triads over a bass note
// on channel 1 and a rock beat on channel 10.
const char* kSongScript = R"PY(
import sys, mido
mid = mido.MidiFile(ticks_per_beat=480)
meta = mido.MidiTrack(); mid.tracks.append(meta)
meta.append(mido.MetaMessage('set_tempo', tempo=500000, time=0))
meta.append(mido.MetaMessage('time_signature', numerator=4, denominator=4, time=0))
chords = mido.MidiTrack(); mid.tracks.append(chords)
chords.append(mido.Message('program_change', channel=0, program=0, time=0))
chords.append(mido.Message('program_change', channel=1, program=33, time=0))
roots = {'C': 48, 'F': 53, 'G': 55}
for name in ['C', 'F', 'G', 'C'] * 2:
    r = roots[name]
    notes = [(1, r - 12), (0, r), (0, r + 4), (0, r + 7), (0, r + 12)]
    for beat in range(4):
        for ch, n in notes:
            chords.append(mido.Message('note_on', channel=ch, note=n, velocity=96, time=0))
        chords.append(mido.Message('note_off', channel=0, note=notes[0][1], velocity=0, time=440))
        for ch, n in notes[1:]:
            chords.append(mido.Message('note_off', channel=ch, note=n, velocity=0, time=0))
        chords.append(mido.Message('note_on', channel=0, note=0, velocity=0, time=40))
drums = mido.MidiTrack(); mid.tracks.append(drums)
for bar in range(8):
    for eighth in range(8):
        hits = [42]
        if eighth in (0, 4): hits.append(36)
        if eighth in (2, 6): hits.append(38)
        for n in hits:
            drums.append(mido.Message('note_on', channel=9, note=n, velocity=100, time=0))
        drums.append(mido.Message('note_off', channel=9, note=hits[0], velocity=0, time=240))
        for n in hits[1:]:
            drums.append(mido.Message('note_off', channel=9, note=n, velocity=0, time=0))
mid.save(sys.argv[1])
)PY";

class ChordAssistEndToEnd : public app::testing::WidgetTest {
protected:
    static void SetUpTestSuite() {
        testing::tempRoot();
        WidgetTest::SetUpTestSuite();
    }
    // The rendered song, analysed and stored; its item.
    static std::optional<MediaItem> analysedSong() {
        const fs::path dir = testing::tempRoot() / "music";
        const fs::path mid = testing::tempRoot() / "song.mid", wav = dir / "cfgc.wav";
        const nw::testing::ProcessResult written = nw::testing::runPython(kSongScript, {mid.string()});
        EXPECT_EQ(written.exitCode, 0) << written.err;
        const nw::testing::ProcessResult rendered = nw::testing::runProcess({NW_TGRENDER_BIN, mid.string(), wav.string()});
        EXPECT_EQ(rendered.exitCode, 0) << rendered.err;
        std::unique_ptr<platform::audio::AudioAssetReader> reader;
        if (platform::audio::AudioAssetReader::open(wav, reader) != platform::audio::kAudioStatusOK) return std::nullopt;
        MediaItem item = testing::itemFor(wav, 60606, static_cast<std::int64_t>(reader->duration() * 1000));
        auto& analyzer = AudioChordAnalyzer::sharedAnalyzer();
        bool finished = false;
        struct Listener : AudioChordAnalyzerDelegate {
            bool* done;
            void analysisUpdatedWithItemProgress(AudioChordAnalyzer&, const MediaItem&, float) override {}
            void analysisFinishedWithItem(AudioChordAnalyzer&, const MediaItem&) override { *done = true; }
            void analysisFailedWithItem(AudioChordAnalyzer&, const MediaItem&) override { *done = true; }
            void analysisCancelled(AudioChordAnalyzer&) override { *done = true; }
        } listener;
        listener.done = &finished;
        analyzer.setDelegate(&listener);
        analyzer.startAnalyzingMediaItemWithReanalyzing(&item, false);
        const bool done = dispatch::runMainQueueUntil([&] { return finished && !analyzer.isAnalyzing(); }, 300);
        analyzer.setDelegate(nullptr);
        EXPECT_TRUE(done);
        return item;
    }
};

std::string rootName(std::int64_t root) {
    static const std::array<const char*, 12> names = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    return root >= 0 && root < 12 ? names[static_cast<std::size_t>(root)] : "?";
}

TEST_F(ChordAssistEndToEnd, AnAnalysedSongDroppedOnSectionAWritesItsChordsAndTheLabelFollowsThePlay) {
    NW_REQUIRE_PYTHON("mido");
    const std::optional<MediaItem> song = analysedSong();
    ASSERT_TRUE(song);
    const auto record = store::ACADatabaseManager::sharedManager().analyzedDataWithMediaID("60606");
    ASSERT_TRUE(record) << "the queue stored the analysis";
    ASSERT_TRUE(store::measureDataInAnalyzedData(*record));
    ASSERT_GE(store::measureDataInAnalyzedData(*record)->size(), 4u);

    model::store::testing::StoreOnHub hub;
    AudioChordAssistView view;
    view.resize(view.size());
    view.audioSelectionDidFinish(*song);
    ASSERT_TRUE(dispatch::runMainQueueUntil([&] { return view.targetMediaItem().has_value(); }, 30));
    ASSERT_TRUE(view.targetAnalyzedData());

    // The first chord set: the four measures from the bar line at the song's start.
    plist::Dictionary& shown = *view.mutableTargetAnalyzedData();
    const std::int64_t first = std::max<std::int64_t>(0, store::nearestMeasureIndexToSample(0, shown));
    plist::Dictionary& set = *(*shown.at(store::kChordSetKey).asArray())[0].asDictionary();
    set["enabled"] = true;
    set["position"] = first;
    set["length"] = 4;
    view.update();
    view.chordSetBlockDidSelect(view.chordSetBlock(0));
    ASSERT_EQ(view.selectedChordSetBlockIndex(), 0);

    // Dropped on the cell of section A.
    mainscreen::SectionButton* cellA = view.sectionView()->sectionButtonOfIndex(0);
    ASSERT_NE(cellA, nullptr);
    const QPoint drop = cellA->mapTo(&view, cellA->rect().center());
    ASSERT_TRUE(view.dropSelectedChordSetAtPoint(drop));
    model::SectionModel& a = *hub.mm.sectionModelAtIndex(0);
    EXPECT_EQ(a.sectionLength(), 16.0);
    const std::array<std::int64_t, 4> expected = {0, 5, 7, 0};  // C F G C
    int matching = 0;
    std::string seen;
    for (std::size_t m = 0; m < 4; ++m) {
        const plist::Dictionary& slot = *a.sectionChords()[m * 4].asDictionary();
        const std::int64_t root = slot.count("root") ? slot.at("root").integerValue().value_or(-1) : -1;
        seen += rootName(root) + " ";
        matching += root == expected[m];
    }
    EXPECT_GE(matching, 3) << "roots at slots 0, 4, 8, 12: " << seen;

    // The same set carried by a long press onto the cell of section B.
    mainscreen::SectionButton* cellB = view.sectionView()->sectionButtonOfIndex(1);
    ASSERT_NE(cellB, nullptr);
    model::SectionModel& b = *hub.mm.sectionModelAtIndex(1);
    ASSERT_NE(b.sectionChords(), a.sectionChords()) << "section B holds other chords before";
    ACAChordSetBlockView& block = *view.chordSetBlock(0);
    const QPointF from = block.mapTo(&view, block.rect().center());
    const QPointF onB = cellB->mapTo(&view, cellB->rect().center());
    view.chordSetBlockTouchAndHold(block, app::GestureState::Began, from);
    ASSERT_NE(view.chordSetBlockImageView(), nullptr);
    view.chordSetBlockTouchAndHold(block, app::GestureState::Changed, onB);
    view.chordSetBlockTouchAndHold(block, app::GestureState::Ended, onB);
    EXPECT_EQ(view.chordSetBlockImageView(), nullptr) << "the drag image goes with the drop";
    EXPECT_EQ(b.sectionLength(), 16.0);
    EXPECT_EQ(b.sectionChords(), a.sectionChords()) << "B took the set's chords";

    // The pattern sequence plays section A: the label reads its slots.
    hub.mm.appModel().setActiveSection(0);
    const int phrase = 0;  // section A, part 1
    hub.mm.phraseModelAtIndex(phrase)->setIsValid(true);
    ASSERT_TRUE(hub.hub->createPatternPhraseAtIndex(phrase, std::nullopt));
    hub.hub->enablePatternPhrasePlaybackAtIndexArray({phrase}, 0, false);
    hub.hub->start();
    for (std::uint32_t measure = 0; measure < 4; ++measure) {
        hub.playTo(measure * 1920 + 10);
        const sequencer::MeasBeat now = hub.hub->pattSeq()->currentMeasureAndBeat();
        view.updateChordInfoAtMeasureBeat(now.meas, now.beat);
        // The slot in force: the last valid one at or before the measure's first slot.
        std::int64_t k = static_cast<std::int64_t>(now.meas) * 4 + now.beat;
        while (k > 0 && !a.sectionChords()[static_cast<std::size_t>(k)].asDictionary()->at("isValid").asBool()[0]) --k;
        const plist::Dictionary& slot = *a.sectionChords()[static_cast<std::size_t>(k)].asDictionary();
        const std::string name = rootName(slot.at("root").integerValue().value_or(-1));
        EXPECT_TRUE(view.currentChordText().startsWith(QString::fromStdString(name)))
            << "measure " << now.meas << ": " << view.currentChordText().toStdString() << " vs " << name;
    }
    hub.hub->stop();
}

TEST_F(ChordAssistEndToEnd, ShownAgainDuringItsAnalysisTheScreenResumesTheProgressFromTheQueue) {
    NW_REQUIRE_PROGRAM("sox", "sox");
    // Five minutes of chords, never analysed: the queue takes a while over it.
    const fs::path wav = testing::soxFile("long-chords.wav", "300 pluck C3 pluck E3 pluck G3 tremolo 4 40");
    const MediaItem item = testing::itemFor(wav, 70707, 300000);
    auto& analyzer = AudioChordAnalyzer::sharedAnalyzer();
    {
        AudioChordAssistView view;
        view.audioSelectionDidFinish(item);
        EXPECT_TRUE(analyzer.isMediaItemAnalyzing(item)) << "a chosen song is queued";
        ASSERT_TRUE(dispatch::runMainQueueUntil([&] { return view.targetMediaItem().has_value(); }, 30));
        ASSERT_TRUE(dispatch::runMainQueueUntil([&] { return analyzer.currentAnalysisProgress() > 0.05; }, 60));
        ASSERT_TRUE(analyzer.isMediaItemAnalyzing(item));
        // Going away during the analysis keeps the record made for the song.
        plist::Dictionary* shown = view.mutableTargetAnalyzedData();
        ASSERT_NE(shown, nullptr) << "a record is made for the song under analysis";
        testing::setChordSet(*shown, 4, true, 2, 3);
        foundation::NotificationCenter::defaultCenter().post(midi::kApplicationWillResignActiveNotification);
        std::optional<plist::Dictionary> kept = store::ACADatabaseManager::sharedManager().analyzedDataWithMediaID("70707");
        ASSERT_TRUE(kept) << "saved on going away";
        EXPECT_EQ(testing::intOf(testing::chordSetOf(*kept, 4), "position"), 2);
        view.setVisible(false);
        EXPECT_EQ(analyzer.delegate(), nullptr);
        // Reports go nowhere meanwhile.
        const float hiddenAt = analyzer.currentAnalysisProgress();
        ASSERT_TRUE(dispatch::runMainQueueUntil([&] { return analyzer.currentAnalysisProgress() > hiddenAt + 0.02f; }, 30));
        ASSERT_TRUE(analyzer.isMediaItemAnalyzing(item)) << "still under analysis";
        view.setVisible(true);
        view.update();
        EXPECT_EQ(analyzer.delegate(), &view);
        EXPECT_NEAR(view.progressBarValue(), analyzer.currentAnalysisProgress(), 1e-6);
        EXPECT_GT(view.progressBarValue(), 0.05);
        EXPECT_FALSE(app::viewWithTag(&view, AudioChordAssistView::kConfigButtonTag)->isEnabled())
            << "no settings while the song is analysed";
        analyzer.stopAnalyzing();
        dispatch::runMainQueueUntil([&] { return !analyzer.isAnalyzing(); }, 30);
    }
    // A song already in the tempo table is not queued again.
    auto& store = store::ACADatabaseManager::sharedManager();
    store.addAudioDataWithID("70708", 100);
    const MediaItem known = testing::itemFor(wav, 70708, 300000);
    AudioChordAssistView view;
    view.analyzeItem(known);
    EXPECT_FALSE(analyzer.isMediaItemAnalyzing(known));
    EXPECT_FALSE(analyzer.isAnalyzing());
}

TEST_F(ChordAssistEndToEnd, TheMainScreenPresentsTheRealScreenInPlace32) {
    mainscreen::testing::ControllerOnHub f;
    foundation::NotificationCenter::defaultCenter().post("show_audio_chord_assist");
    dispatch::drainMainQueue();
    auto* screen = f.widget<AudioChordAssistView>(32, true);
    ASSERT_NE(screen, nullptr) << "the real screen in place 32";
    EXPECT_EQ(AudioChordAnalyzer::sharedAnalyzer().delegate(), screen) << "shown, it hears the queue";
    EXPECT_EQ(screen->size(), QSize(1024, 768));
    // Leaving posts the dismissal, and the main screen takes the screen away.
    screen->exitButtonDidTap();
    dispatch::drainMainQueue();
    EXPECT_EQ(f.widget<AudioChordAssistView>(32, true), nullptr);
    EXPECT_EQ(AudioChordAnalyzer::sharedAnalyzer().delegate(), nullptr) << "hidden, it no longer does";
}

TEST_F(ChordAssistEndToEnd, TheAppStillStartsAndStopsCleanly) {
    nw::testing::TestHome home;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("NOTEWEAVE_AUDIO", "null", 1);
    nw::testing::ChildProcess child({NW_NOTEWEAVE_BIN}, std::chrono::seconds(60));
    ASSERT_TRUE(child.waitForLine("noteweave: started", std::chrono::seconds(30))) << child.standardError();
    ASSERT_TRUE(child.signal(SIGTERM));
    EXPECT_EQ(child.wait(std::chrono::seconds(10)), 0) << child.standardError();
}

}  // namespace
}  // namespace nw::chordassist
