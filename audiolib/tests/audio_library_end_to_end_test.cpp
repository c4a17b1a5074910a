// The audio library end to end through the real engines: a take of the
// mixdown tool (the app's tone generator through the mixdown recorder) filed
// and listed, and heard through the library screen's play item on an offline
// driver; the main screen's own recording of the demo project playing, saved
// as "Take" and listed; the
// main screen presenting the library on "show_audio_library"; and the app
// starting and stopping cleanly with the library in it.
#include <gtest/gtest.h>

#include <signal.h>

#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <thread>

#include "app/StoreWiring.h"
#include "app/controls/dialog/ModalDialogView.h"
#include "app/controls/knobs/CustomButton.h"
#include "app/shell/AppWindow.h"
#include "app/shell/testing/WidgetTestApp.h"
#include "audiolib/views/AudioLibraryViewController.h"
#include "mainscreen/controller/ControllerParts.h"
#include "mainscreen/controller/MainViewController.h"
#include "mainscreen/widgets/TransportToolView.h"
#include "model/AppUtility.h"
#include "model/ModelManager.h"
#include "model/ProjectFileInfo.h"
#include "model/store/FileManager.h"
#include "platform/audio/AudioDriver.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/testing/ChildProcess.h"
#include "platform/testing/Process.h"
#include "platform/testing/TestHome.h"
#include "sequencer/audio/AudioMixdownRecorder.h"
#include "sequencer/audio/MixdownWriter.h"
#include "sequencer/audio/MultiChannelAUPlayer.h"
#include "sequencer/audio/MidiTimer.h"
#include "sequencer/hub/SequenceManager.h"

namespace nw::audiolib {
namespace {

namespace fs = std::filesystem;
using Item = AudioLibraryToolBar::Item;

class AudioLibraryEndToEnd : public app::testing::WidgetTest {};

const LocalTrackInfo* recordNamed(const AudioLibraryFileManager& files, const std::string& fileName) {
    for (const auto& r : files.recordedTracks())
        if (r.at("file_name").asString() && *r.at("file_name").asString() == fileName) return &r;
    return nullptr;
}

// The screen's waveform strip, once the peaks of the selection are in.
float largestPeakShown(AudioLibraryViewController& screen) {
    EXPECT_TRUE(dispatch::runMainQueueUntil([&] { return !screen.waveformView()->waveformData().empty(); }, 20));
    const auto& peaks = screen.waveformView()->waveformData();
    return peaks.empty() ? 0.0f : *std::max_element(peaks.begin(), peaks.end());
}

// The app's tone generator plays the build's wave table, made from its SoundFont.
#define NW_REQUIRE_WAVE_TABLE() \
    NW_REQUIRE_FILE((foundation::resourceDirectory() / "Noteweave.tbl").string(), "fluid-soundfont-gm")

TEST_F(AudioLibraryEndToEnd, AMixdownTakeIsListedAndHeardThroughTheScreensPlayItem) {
    NW_REQUIRE_WAVE_TABLE();
    nw::testing::TestHome home;
    const fs::path library = foundation::documentsDirectory();
    fs::create_directories(library);
    const auto run = nw::testing::runProcess({NW_MIXDOWN_BIN, library.string(), "2", "--note", "60"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // "stop 0 NAME": the recorder's name for the take, which the app moves it to.
    const auto at = run.out.find("stop 0 ");
    ASSERT_NE(at, std::string::npos) << run.out;
    std::string name = run.out.substr(at + 7);
    name = name.substr(0, name.find('\n'));
    ASSERT_FALSE(name.empty());
    const fs::path take = library / (name + ".wav");
    fs::rename(library / sequencer::AudioMixdownRecorder::kTemporaryFileName, take);

    AudioLibraryFileManager files({library, nullptr, nullptr});
    ASSERT_TRUE(files.addRecordedTrackOfPath(take.string(), name, 0));

    model::setDeviceClass(model::DeviceClass::Tablet);
    QWidget host;
    host.resize(app::AppWindow::rootSizeForDeviceClass());
    auto offline = std::make_shared<platform::audio::OfflineDriver>();
    AudioLibraryViewController::Environment env;
    env.fileManager = &files;
    env.previewDriver = offline;
    AudioLibraryViewController screen({}, env);
    screen.present(&host);
    // Listed in "Your Tracks", selected, 2 s long.
    ASSERT_EQ(screen.selectedCategoryIndexValue(), 0);
    const TrackRecord* listed = screen.listView()->selectedTrackInfo();
    ASSERT_NE(listed, nullptr);
    EXPECT_EQ(trackrecord::text(*listed, "file_name"), take.filename().string());
    EXPECT_NEAR(static_cast<double>(*listed->at("duration").asInteger()), 2000, 30);

    // Its play item plays it on the offline driver, and the strip shows its peaks.
    QTest::mouseClick(screen.toolBar(), Qt::LeftButton, {}, screen.toolBar()->itemRect(Item::Play).center());
    ASSERT_TRUE(screen.audioPlayer().isPlaying());
    EXPECT_TRUE(screen.toolBar()->contains(Item::Pause));
    double sum = 0;
    std::size_t frames = 0;
    while (frames < 22050) {
        ASSERT_TRUE(offline->renderCycles(1));
        for (std::uint32_t i = 0; i < offline->lastFrames(); ++i) {
            const double l = offline->left()[i] / 16777216.0, r = offline->right()[i] / 16777216.0;
            sum += l * l + r * r;
        }
        frames += offline->lastFrames();
    }
    const double rms = std::sqrt(sum / (2.0 * static_cast<double>(frames)));
    EXPECT_GT(rms, 0.01);
    EXPECT_GT(largestPeakShown(screen), 0.01f);
}

// The main queue until the hub has no phrase conversion under way (its
// renderer hands the result back through the main queue), so that the
// rendered time never outruns a conversion.
void waitForConversions(sequencer::SequenceManager& hub) {
    dispatch::drainMainQueue();
    for (int i = 0; i < 20000 && hub.isUpdatingPatternPhrase(); ++i) {
        std::this_thread::sleep_for(std::chrono::microseconds(500));
        dispatch::drainMainQueue();
    }
}

// The demo project made by the build, loaded as the app's project through
// the project file store (copied into Documents under its own name first).
void loadDemoProject() {
    std::string reason;
    const auto bytes = foundation::readRegularFile(NW_DEMO_PROJECT_FILE, &reason);
    ASSERT_TRUE(bytes) << reason;
    const std::string name = fs::path(NW_DEMO_PROJECT_FILE).stem().string();
    const auto copy = model::store::FileManager::projectFilePathWithName(name, model::kLocationDocuments);
    ASSERT_TRUE(copy);
    fs::create_directories(copy->parent_path());
    ASSERT_TRUE(foundation::writeFileAtomically(*copy, *bytes, &reason)) << reason;
    std::int32_t error = -1;
    ASSERT_TRUE(model::store::FileManager::loadProjectFileWithInfo(
        model::makeProjectFileInfo(name, model::kLocationDocuments), &error))
        << error;
}

TEST_F(AudioLibraryEndToEnd, TheMainScreensRecordingOfTheDemoSavedAsTakeIsListedAndItPresentsTheLibrary) {
    NW_REQUIRE_PROGRAM("soxi", "sox");
    NW_REQUIRE_PROGRAM("sox", "sox");
    NW_REQUIRE_WAVE_TABLE();
    NW_REQUIRE_FILE(NW_DEMO_PROJECT_FILE, "the build's demo project");
    nw::testing::TestHome home;
    model::setDeviceClass(model::DeviceClass::Tablet);
    foundation::UserDefaults::standardUserDefaults().setString("current_version", "1.0.0");
    auto driver = std::make_shared<platform::audio::OfflineDriver>();
    sequencer::MultiChannelAUPlayer::Dependencies engineDeps;
    engineDeps.driver = driver;  // the app's own tone generator
    engineDeps.machineName = "x86_64";
    sequencer::MultiChannelAUPlayer::setInstanceDependencies(engineDeps);
    sequencer::SequenceManager::Dependencies hubDeps;
    hubDeps.engine = &sequencer::MultiChannelAUPlayer::instance();
    hubDeps.startAudio = false;
    sequencer::SequenceManager::setSharedDependencies(hubDeps);
    app::testing::ManualMainClock time;
    // As the launch does: the store drives the hub, the model tells the
    // engines of its changes.
    app::wireProjectStore();
    model::ModelManager::sharedManager().registerAllObservers();
    struct ObserversOff {
        ~ObserversOff() { model::ModelManager::sharedManager().unregisterAllObservers(); }
    } observersOff;

    auto window = std::make_unique<app::AppWindow>();
    window->makeKey();
    auto* controller = new mainscreen::MainViewController(window->rootView());
    controller->enginesDidStart();
    auto& hub = sequencer::SequenceManager::sharedManager();
    auto& engine = sequencer::MultiChannelAUPlayer::instance();
    const double cycleSeconds = driver->framesPerCycle() / driver->sampleRate();
    // The hub's timer runs on the render cycles; its first only sets its time base.
    hub.midiTimer()->startMidiTimer();
    ASSERT_TRUE(driver->renderCycles(1));
    time.advance(cycleSeconds, cycleSeconds);
    loadDemoProject();
    waitForConversions(hub);
    controller->showDefaultViewForLaunching(true);
    waitForConversions(hub);
    auto& library = controller->audioLibraryViewController();
    auto& files = library.audioFileManager();
    ASSERT_EQ(&files, &AudioLibraryFileManager::sharedManager());
    // The mixdowns go to the documents folder, which is the library's.
    EXPECT_EQ(files.directoryPath(), foundation::documentsDirectory().string());
    EXPECT_EQ(sequencer::AudioMixdownRecorder::sharedRecorder().audioDirectoryPath(), fs::path(files.directoryPath()));
    fs::create_directories(files.directoryPath());

    // Two seconds of the demo project playing, started by the transport
    // bar's play button, through the mixdown recorder.
    auto& recorder = sequencer::AudioMixdownRecorder::sharedRecorder();
    engine.playAudioUnit();
    ASSERT_TRUE(recorder.startRecording());
    time.drain();
    mainscreen::TransportToolView* bar = controller->transportToolView();
    ASSERT_NE(bar, nullptr);
    app::CustomButton* play =
        bar->longPlayButton() && !bar->longPlayButton()->isHidden() ? bar->longPlayButton() : bar->shortPlayButton();
    ASSERT_NE(play, nullptr);
    ASSERT_TRUE(!play->isHidden() && play->isEnabled());
    QTest::mouseClick(play, Qt::LeftButton);
    time.drain();
    const int cycles = static_cast<int>(std::ceil(2.0 / cycleSeconds - 1e-9));
    for (int i = 0; i < cycles && recorder.isRecording(); ++i) {
        ASSERT_TRUE(driver->renderCycles(1));
        time.advance(cycleSeconds, cycleSeconds);
        waitForConversions(hub);
        while (recorder.isRecording() && engine.mixdownQueuedFrames() > sequencer::MixdownWriter::kRingFrames / 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(hub.isPlaying() || hub.isPreCount());
    ASSERT_TRUE(recorder.stopRecordingForReason(sequencer::kMixdownStopByUser));
    time.drain();
    // The save flow asks for a name: "Take".
    app::ModalDialogView* dialog = controller->parts().mixdown.dialogs().lastDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->type(), app::ModalDialogType::ModalDialogTypeFileName);
    dialog->nameField()->clear();
    QTest::keyClicks(dialog->nameField(), "Take");
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    time.drain();
    const fs::path saved = fs::path(files.directoryPath()) / "Take.wav";
    ASSERT_TRUE(fs::exists(saved));
    const auto info = nw::testing::runProcess({"soxi", "-D", saved.string()});
    ASSERT_EQ(info.exitCode, 0) << info.err;
    EXPECT_NEAR(std::stod(info.out), 2.0, 0.03);
    // The project was heard, not a silent take of a stopped hub.
    EXPECT_GT(nw::testing::soxRmsAmplitude(saved.string()), 0.01);
    const LocalTrackInfo* filed = recordNamed(files, "Take.wav");
    ASSERT_NE(filed, nullptr);
    EXPECT_NEAR(static_cast<double>(*filed->at("duration").asInteger()), 2000, 30);

    // "show_audio_library" presents the real screen over the main screen,
    // listing the take in "Your Tracks".
    EXPECT_FALSE(library.isPresented());
    foundation::NotificationCenter::defaultCenter().post("show_audio_library");
    time.drain();
    ASSERT_TRUE(library.isPresented());
    EXPECT_EQ(library.parentWidget(), controller);
    EXPECT_EQ(library.geometry(), controller->rect());
    ASSERT_EQ(library.selectedCategoryIndexValue(), 0);
    const TrackRecord* listed = library.listView()->selectedTrackInfo();
    ASSERT_NE(listed, nullptr);
    EXPECT_EQ(trackrecord::text(*listed, "file_name"), "Take.wav");
    // The strip's peaks of the selection.
    QTest::mouseClick(library.toolBar(), Qt::LeftButton, {}, library.toolBar()->itemRect(Item::Waveform).center());
    EXPECT_GT(largestPeakShown(library), 0.01f);
    hub.stop();
    time.drain();
    delete controller;
    window.reset();
}

TEST(AudioLibraryEndToEndApp, TheAppStartsWithTheLibraryAndStopsCleanly) {
    nw::testing::TestHome home;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("NOTEWEAVE_AUDIO", "null", 1);
    nw::testing::ChildProcess app({NW_NOTEWEAVE_BIN}, std::chrono::seconds(60));
    ASSERT_TRUE(app.waitForLine("noteweave: started", std::chrono::seconds(30))) << app.standardError();
    ASSERT_TRUE(app.signal(SIGTERM));
    EXPECT_EQ(app.wait(std::chrono::seconds(10)), 0) << app.standardError();
}

}  // namespace
}  // namespace nw::audiolib
