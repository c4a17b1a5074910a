// The chord-assist settings balloon on real widgets, offscreen, over the live
// model, the real result store and the real queue: the chord sets rescaled
// by a tempo switch (and the 128-beat cap by time signature), a switch that
// takes stored results, one that queues an analysis with the rescaled sets
// already on disk, neither when the store cannot be written, the volume, the
// beat shift, the tapped project tempo through the real calculator (clamped,
// ignored under MIDI clock), the tempo shown under MIDI clock, and the
// screenshots.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/controls/knobs/CustomButton.h"
#include "app/controls/knobs/CustomSlider.h"
#include "app/controls/steppers/ParameterIncDecView.h"
#include "app/controls/views/ViewTags.h"
#include "app/shell/AppWindow.h"
#include "app/shell/testing/WidgetTestApp.h"
#include "chordassist/analysis/AudioChordAnalyzer.h"
#include "chordassist/config/ACAConfigView.h"
#include "chordassist/config/ChordAssistSettings.h"
#include "chordassist/store/ACADatabaseManager.h"
#include "chordassist/store/AnalyzedData.h"
#include "model/AppModel.h"
#include "model/AppUtility.h"
#include "model/CommonModel.h"
#include "model/ModelManager.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/testing/TestHome.h"

namespace nw::chordassist {
namespace {

namespace fs = std::filesystem;
using platform::media::MediaItem;

model::ModelManager& models() { return model::ModelManager::sharedManager(); }
model::CommonModel& common() { return models().commonModel(); }

plist::Array integers(std::initializer_list<long long> values) {
    plist::Array a;
    for (long long v : values) a.emplace_back(v);
    return a;
}

plist::Dictionary& chordSet(plist::Dictionary& record, std::size_t i) {
    return *record[store::kChordSetKey].asArray()->at(i).asDictionary();
}
std::pair<std::int64_t, std::int64_t> positionAndLength(const plist::Dictionary& record, std::size_t i) {
    const auto* sets = record.at(store::kChordSetKey).asArray();
    const auto& set = *sets->at(i).asDictionary();
    return {set.at("position").integerValue().value_or(-99), set.at("length").integerValue().value_or(-99)};
}

// A record with 26 chord sets; set 0 enabled at position/length, set 1
// disabled at 9/9.
plist::Dictionary recordWithSets(std::int64_t position, std::int64_t length, store::AudioTempoType tempoType = 0) {
    plist::Dictionary record;
    plist::Array sets;
    for (int i = 0; i < store::kNumberOfChordSets; ++i) sets.emplace_back(store::makeDefaultChordSet());
    record[store::kChordSetKey] = plist::Value(std::move(sets));
    record[store::kTempoTypeKey] = plist::Value(static_cast<long long>(tempoType));
    auto& s0 = chordSet(record, 0);
    s0["enabled"] = plist::Value(true);
    s0["position"] = plist::Value(static_cast<long long>(position));
    s0["length"] = plist::Value(static_cast<long long>(length));
    auto& s1 = chordSet(record, 1);
    s1["position"] = plist::Value(9);
    s1["length"] = plist::Value(9);
    return record;
}

// The time-signature index of nume/deno in the model's table.
std::int64_t timeSignatureIndex(std::int32_t nume, std::int32_t deno) {
    for (std::int64_t i = 0; i < 22; ++i) {
        std::int32_t n = 0, d = 0;
        model::ModelManager::timeSignatureAtIndex(i, &n, &d);
        if (n == nume && d == deno) return i;
    }
    ADD_FAILURE() << "no " << nume << "/" << deno;
    return 17;
}

void resetModel() {
    common().clear();
    models().appModel().clear();
}

// The screen's side: it holds the record and hears every report.
struct Screen : ACAConfigViewDelegate {
    plist::Dictionary record;
    std::optional<MediaItem> item;
    std::vector<std::string> calls;
    plist::Dictionary* analyzedDataForACAConfigView(ACAConfigView&) override { return &record; }
    std::optional<MediaItem> targetMediaItemForACAConfigView(ACAConfigView&) override { return item; }
    void acaConfigViewAudioTempoUpdated(ACAConfigView&) override { calls.push_back("tempoUpdated"); }
    void acaConfigViewBeatShiftedToValue(ACAConfigView&, std::int64_t v) override {
        calls.push_back("beatShift:" + std::to_string(v));
    }
    void acaConfigViewStartedChordAnalyzing(ACAConfigView&) override { calls.push_back("startedAnalyzing"); }
};

// What the queue saw when the queued song started: the record on disk then.
struct QueueWatcher : AudioChordAnalyzerDelegate {
    store::ACADatabaseManager* store = nullptr;
    std::optional<plist::Dictionary> storedAtStart;
    std::int32_t tempoTypeAtStart = -99;
    int ends = 0;
    void analysisStartedWithItem(AudioChordAnalyzer& a, const MediaItem& item) override {
        storedAtStart = store->analyzedDataWithMediaID(store::persistentIDString(item));
        tempoTypeAtStart = a.currentAnalyzingTempoType();
    }
    void analysisUpdatedWithItemProgress(AudioChordAnalyzer&, const MediaItem&, float) override {}
    void analysisFinishedWithItem(AudioChordAnalyzer&, const MediaItem&) override { ++ends; }
    void analysisFailedWithItem(AudioChordAnalyzer&, const MediaItem&) override { ++ends; }
    void analysisCancelled(AudioChordAnalyzer&) override { ++ends; }
};

// The shared queue over a test's store, watched, for one test; no song
// decodes, so a queued one fails at once.
struct WatchedQueue {
    AudioChordAnalyzer& analyzer = AudioChordAnalyzer::sharedAnalyzer();
    QueueWatcher watcher;
    explicit WatchedQueue(store::ACADatabaseManager* store) {
        watcher.store = store;
        analyzer.setEnvironmentForTesting({store, [](const fs::path&) { return nullptr; }, nullptr});
        analyzer.setDelegate(&watcher);
    }
    ~WatchedQueue() {
        dispatch::runMainQueueUntil([&] { return !analyzer.isAnalyzing(); }, 30);
        analyzer.setDelegate(nullptr);
        analyzer.setEnvironmentForTesting({});
    }
    WatchedQueue(const WatchedQueue&) = delete;
    WatchedQueue& operator=(const WatchedQueue&) = delete;
};

class ConfigTest : public app::testing::WidgetTest {
protected:
    void SetUp() override {
        model::setDeviceClass(model::DeviceClass::Tablet);
        resetModel();
        fs::create_directories(home_.root() / "Library");
        store_ = std::make_unique<store::ACADatabaseManager>(
            store::ACADatabaseManager::Environment{home_.root() / "Library", nullptr, nullptr});
        item_.persistentID = 4242;
        item_.title = "song";
        item_.assetPath = home_.root() / "missing.wav";
        item_.playbackDurationMs = 10000;
        screen_.item = item_;
    }
    void TearDown() override {
        resetModel();
        model::setDeviceClass(model::DeviceClass::Tablet);
        WidgetTest::TearDown();
    }
    std::unique_ptr<ACAConfigView> makeView(QWidget* parent = nullptr) {
        auto view = std::make_unique<ACAConfigView>(
            QRect(0, 0, 420, 500), parent,
            std::make_unique<ChordAssistSettings>(store_.get(), &AudioChordAnalyzer::sharedAnalyzer()));
        view->setDelegate(&screen_);
        return view;
    }
    void tapEvery(ACAConfigView& view, int ms, int count) {
        for (int i = 0; i < count; ++i) {
            if (i > 0) time_.advance(ms / 1000.0, ms / 1000.0);
            QTest::mouseClick(&view.tapButton(), Qt::LeftButton);
        }
    }

    testing::TestHome home_;
    std::unique_ptr<store::ACADatabaseManager> store_;
    MediaItem item_;
    Screen screen_;
    app::testing::ManualMainClock time_;
};

TEST(Rescale, ChordSetsFollowTheTempoFactor) {
    struct Case {
        const char* name;
        std::int64_t position, length;
        store::AudioTempoType from, to;
        std::int64_t maxLength;
        std::int64_t wantPosition, wantLength;
    } const cases[] = {
        {"normal to double", 5, 3, 0, 1, 32, 10, 6},
        {"double back to normal", 10, 6, 1, 0, 32, 5, 3},
        {"double to half: 0.75 raised to 1", 7, 3, 1, -1, 32, 1, 1},
        {"capped in 4/4", 0, 20, 0, 1, maximumChordSetLength(4, 4), 0, 32},
        {"capped in 6/8", 0, 30, 0, 1, maximumChordSetLength(6, 8), 0, 43},
        {"6/8 under its cap", 0, 20, 0, 1, maximumChordSetLength(6, 8), 0, 40},
    };
    for (const Case& c : cases) {
        plist::Dictionary record = recordWithSets(c.position, c.length);
        rescaleChordSets(record, c.from, c.to, c.maxLength);
        EXPECT_EQ(positionAndLength(record, 0), std::make_pair(c.wantPosition, c.wantLength)) << c.name;
        EXPECT_EQ(positionAndLength(record, 1), std::make_pair(std::int64_t{9}, std::int64_t{9})) << c.name;
    }
    EXPECT_EQ(maximumChordSetLength(4, 4), 32);
    EXPECT_EQ(maximumChordSetLength(6, 8), 43);
}

// Both tempo types stored: the switch uses the double results at once, the
// record on disk and the tempo table say so, the label shows the new tempo;
// the selected button again writes nothing.
TEST_F(ConfigTest, SwitchToStoredTempoTypeWritesTheRecord) {
    common().setCommonTimeSig(timeSignatureIndex(6, 8));
    screen_.record = recordWithSets(5, 30);
    const plist::Array beats = integers({0, 100}), measures = integers({0}), chords{};
    for (const char* suffix : {"", "_d"}) {
        screen_.record[std::string(store::kBeatKey) + suffix] = plist::Value(beats);
        screen_.record[std::string(store::kMeasureKey) + suffix] = plist::Value(measures);
        screen_.record[std::string(store::kChordKey) + suffix] = plist::Value(chords);
    }
    screen_.record[store::kTempoKey] = plist::Value(90);
    screen_.record[std::string(store::kTempoKey) + "_d"] = plist::Value(180);
    auto view = makeView();
    view->update();
    EXPECT_EQ(view->audioTempoLabel().text(), "90");
    EXPECT_TRUE(view->tempoButton(ACAConfigView::kOriginalTempoButtonTag).isSelected());

    QTest::mouseClick(&view->tempoButton(ACAConfigView::kDoubleTempoButtonTag), Qt::LeftButton);
    EXPECT_EQ(screen_.calls, std::vector<std::string>{"tempoUpdated"});
    EXPECT_TRUE(view->tempoButton(ACAConfigView::kDoubleTempoButtonTag).isSelected());
    EXPECT_FALSE(view->tempoButton(ACAConfigView::kOriginalTempoButtonTag).isSelected());
    EXPECT_EQ(view->audioTempoLabel().text(), "180");
    const std::string id = store::persistentIDString(item_);
    auto stored = store_->analyzedDataWithMediaID(id);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(store::tempoTypeOf(*stored), store::kAudioTempoTypeDouble);
    EXPECT_EQ(positionAndLength(*stored, 0), std::make_pair(std::int64_t{10}, std::int64_t{43}));
    EXPECT_EQ(store_->tempoDatabase().at(id), 180);

    fs::remove(store_->directoryPath() / (id + ".nwv6"));
    QTest::mouseClick(&view->tempoButton(ACAConfigView::kDoubleTempoButtonTag), Qt::LeftButton);
    EXPECT_EQ(screen_.calls.size(), 1u);
    EXPECT_FALSE(store_->analyzedDataWithMediaID(id).has_value());
}

// Only normal results stored: the switch queues the song at double tempo,
// and the record the queue's analysis merges into already holds the
// rescaled chord sets when the song starts; its tempo type stays normal.
TEST_F(ConfigTest, SwitchThatQueuesAnAnalysisHasWrittenTheRescaledSets) {
    WatchedQueue queue(store_.get());
    auto& analyzer = queue.analyzer;
    QueueWatcher& watcher = queue.watcher;
    screen_.record = recordWithSets(5, 3);
    screen_.record[store::kBeatKey] = plist::Value(integers({0, 100}));
    screen_.record[store::kMeasureKey] = plist::Value(integers({0}));
    screen_.record[store::kChordKey] = plist::Value(plist::Array{});
    auto view = makeView();
    view->update();

    QTest::mouseClick(&view->tempoButton(ACAConfigView::kDoubleTempoButtonTag), Qt::LeftButton);
    EXPECT_EQ(screen_.calls, std::vector<std::string>{"startedAnalyzing"});
    ASSERT_TRUE(watcher.storedAtStart.has_value());
    EXPECT_EQ(positionAndLength(*watcher.storedAtStart, 0), std::make_pair(std::int64_t{10}, std::int64_t{6}));
    EXPECT_EQ(store::tempoTypeOf(*watcher.storedAtStart), store::kAudioTempoTypeNormal);
    EXPECT_EQ(watcher.tempoTypeAtStart, store::kAudioTempoTypeDouble);
    EXPECT_EQ(store::tempoTypeOf(screen_.record), store::kAudioTempoTypeNormal);
    EXPECT_EQ(positionAndLength(screen_.record, 0), std::make_pair(std::int64_t{10}, std::int64_t{6}));

    dispatch::runMainQueueUntil([&] { return !analyzer.isAnalyzing(); }, 30);
    EXPECT_EQ(watcher.ends, 1);
}

// A store that cannot be written (its folder is a plain file: no write gets
// through, not even as root): neither switch reports success, nothing is
// queued, the screen's record and the tempo table are as they were and the
// buttons show the record's type again.
TEST_F(ConfigTest, ASwitchTheStoreCannotWriteChangesNothing) {
    WatchedQueue queue(store_.get());
    auto& analyzer = queue.analyzer;
    QueueWatcher& watcher = queue.watcher;
    fs::remove_all(store_->directoryPath());
    { std::ofstream(store_->directoryPath()) << "not a folder"; }
    ASSERT_TRUE(fs::is_regular_file(store_->directoryPath()));

    struct Case {
        const char* name;
        bool doubleStored;  // the switch would take stored results, else queue an analysis
    } const cases[] = {{"stored results", true}, {"queued analysis", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        screen_.calls.clear();
        screen_.record = recordWithSets(5, 3);
        for (const char* suffix : {"", "_d"}) {
            if (*suffix && !c.doubleStored) continue;
            screen_.record[std::string(store::kBeatKey) + suffix] = plist::Value(integers({0, 100}));
            screen_.record[std::string(store::kMeasureKey) + suffix] = plist::Value(integers({0}));
            screen_.record[std::string(store::kChordKey) + suffix] = plist::Value(plist::Array{});
        }
        screen_.record[store::kTempoKey] = plist::Value(90);
        screen_.record[std::string(store::kTempoKey) + "_d"] = plist::Value(180);
        const plist::Dictionary before = screen_.record;
        auto view = makeView();
        view->update();

        QTest::mouseClick(&view->tempoButton(ACAConfigView::kDoubleTempoButtonTag), Qt::LeftButton);
        EXPECT_TRUE(screen_.calls.empty()) << screen_.calls.front();
        EXPECT_EQ(screen_.record, before);
        EXPECT_FALSE(analyzer.isAnalyzing());
        EXPECT_FALSE(watcher.storedAtStart.has_value());
        EXPECT_EQ(store_->tempoDatabase().count(store::persistentIDString(item_)), 0u);
        EXPECT_EQ(view->audioTempoLabel().text(), "90");
        EXPECT_TRUE(view->tempoButton(ACAConfigView::kOriginalTempoButtonTag).isSelected());
        EXPECT_FALSE(view->tempoButton(ACAConfigView::kDoubleTempoButtonTag).isSelected());
    }
}

TEST_F(ConfigTest, VolumeAndBeatShift) {
    screen_.record = recordWithSets(0, 4);
    screen_.record[store::kBeatShiftKey] = plist::Value(2);
    models().appModel().setAcaAudioVolume(0.25f);
    auto view = makeView();
    view->update();
    EXPECT_DOUBLE_EQ(view->volumeSlider().value(), 0.25);
    view->volumeSlider().setValue(0.75);
    view->volumeSliderDidChange(view->volumeSlider());
    EXPECT_FLOAT_EQ(models().appModel().acaAudioVolume(), 0.75f);

    QTest::mouseClick(&view->beatShiftMinusButton(), Qt::LeftButton);
    QTest::mouseClick(&view->beatShiftPlusButton(), Qt::LeftButton);
    QTest::mouseClick(&view->resetButton(), Qt::LeftButton);
    QLabel other;
    view->beatShiftButtonTapped(other);
    EXPECT_EQ(screen_.calls, (std::vector<std::string>{"beatShift:1", "beatShift:3", "beatShift:0"}));
}

// Taps through the real calculator: 240 ms apart is 250 bpm, shown as 240;
// 2 s apart is 30 bpm, shown as 40. Under MIDI clock the stepper is disabled
// and taps change nothing.
TEST_F(ConfigTest, TappedTempoIsClampedAndIgnoredUnderMidiClock) {
    struct Case {
        const char* name;
        bool clock;
        int ms;
        std::int64_t want;
    } const cases[] = {
        {"fast taps", false, 240, 240},
        {"slow taps", false, 2000, 40},
        {"under MIDI clock", true, 500, 100},
    };
    for (const Case& c : cases) {
        resetModel();
        common().setTempo(100);
        models().appModel().setIsReceivingF8(c.clock);
        auto view = makeView();
        view->update();
        EXPECT_EQ(view->projectTempoStepper().enabled(), !c.clock) << c.name;
        time_.advance(4.0, 1.0);  // a new sequence
        tapEvery(*view, c.ms, 5);
        EXPECT_EQ(common().tempo(), c.want) << c.name;
        if (!c.clock) {
            EXPECT_EQ(view->projectTempoStepper().currentValue(), c.want) << c.name;
        }
    }
}

// Under MIDI clock a new tempo shows in parentheses; an unchanged one leaves
// whatever the stepper shows. Off the clock the stepper shows the number.
TEST_F(ConfigTest, ProjectTempoUnderMidiClockShowsParentheses) {
    auto view = makeView();
    auto& stepper = view->projectTempoStepper();
    common().setTempo(128);
    view->updateProjectTempo();
    EXPECT_TRUE(stepper.enabled());
    EXPECT_EQ(stepper.currentValue(), 128);
    EXPECT_EQ(stepper.accessibleDescription(), "128");

    models().appModel().setIsReceivingF8(true);
    common().setTempo(130);
    view->updateProjectTempo();
    EXPECT_FALSE(stepper.enabled());
    EXPECT_EQ(stepper.currentValue(), 130);
    EXPECT_EQ(stepper.accessibleDescription(), "(130)");
    stepper.updateWithText(QStringLiteral("kept"));
    view->updateProjectTempo();
    EXPECT_EQ(stepper.accessibleDescription(), "kept");

    // A stepper change off the clock writes the project tempo.
    models().appModel().setIsReceivingF8(false);
    view->updateProjectTempo();
    stepper.setCurrentValue(150);
    view->projectTempoChanged(stepper);
    EXPECT_EQ(common().tempo(), 150);
}

TEST_F(ConfigTest, Screenshots) {
    struct Device {
        model::DeviceClass device;
        const char* name;
    } const devices[] = {{model::DeviceClass::Tablet, "tablet"}, {model::DeviceClass::Phone, "phone"}};
    for (const Device& d : devices) {
        model::setDeviceClass(d.device);
        resetModel();
        common().setTempo(126);
        models().appModel().setAcaAudioVolume(0.6f);
        screen_.record = recordWithSets(0, 4);
        screen_.record[store::kTempoKey] = plist::Value(118);
        app::AppWindow window;
        QWidget* root = window.rootView();
        root->setAutoFillBackground(true);
        QPalette pal = root->palette();
        pal.setColor(QPalette::Window, QColor(0x20, 0x22, 0x28));
        root->setPalette(pal);
        const bool phone = d.device != model::DeviceClass::Tablet;
        auto view = std::make_unique<ACAConfigView>(
            phone ? QRect(300, 40, 214, 250) : QRect(560, 120, 420, 500), root,
            std::make_unique<ChordAssistSettings>(store_.get(), &AudioChordAnalyzer::sharedAnalyzer()));
        view->setDelegate(&screen_);
        view->update();
        view->show();
        const QImage shot = root->grab().toImage();
        EXPECT_EQ(shot.size(), app::AppWindow::rootSizeForDeviceClass());
        EXPECT_TRUE(shot.save(QString::fromStdString(
            app::testing::screenshotPath(std::string("aca-config-") + d.name + ".png").string())));
    }
}

}  // namespace
}  // namespace nw::chordassist
