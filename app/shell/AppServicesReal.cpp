// The services record over the app's real singletons. Step 2's engine gets
// the app's MIDI port, the installed voices' wave data and a sound device
// when one opens (NOTEWEAVE_AUDIO=null forces the null driver, which clocks
// the graph in real time without a device); step 3's hub gets that engine and
// port and leaves the graph to the timer start.
#include <fcntl.h>
#include <stdio.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/shell/AppServices.h"
#include "app/shell/OpenURL.h"
#include "audiolib/medialib/MediaLibraryDatabase.h"
#include "chordassist/analysis/AudioChordAnalyzer.h"
#include "chordassist/store/ACADatabaseManager.h"
#include "audiolib/soundcloud/SoundCloudManager.h"
#include "content/AppPurchaseManager.h"
#include "content/CloudManager.h"
#include "content/DropboxUploader.h"
#include "content/Standins.h"
#include "midi/NoteweaveMidiPort.h"
#include "model/ModelManager.h"
#include "model/store/FileManager.h"
#include "model/store/StoreUtility.h"
#include "platform/audio/AudioDriver.h"
#include "platform/bluetooth/Bluetooth.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "sequencer/audio/MultiChannelAUPlayer.h"
#include "sequencer/hub/ExternalInstrumentHostBlocks.h"
#include "sequencer/hub/SequenceManager.h"

namespace nw::app {

namespace {

using model::ModelManager;
using model::store::FileManager;
using sequencer::MultiChannelAUPlayer;
using sequencer::SequenceManager;

// A sound device when one opens, else the null driver.
std::shared_ptr<platform::audio::AudioDriver> outputDriver() {
    // Only the exact text "null" skips the device. An unset variable, an empty one or "NULL" still
    // goes on to try the hardware.
    const char* choice = std::getenv("NOTEWEAVE_AUDIO");
    if (!(choice && std::string(choice) == "null")) {
        auto device = std::make_shared<platform::audio::RtAudioDriver>(platform::audio::RtAudioDriver::Backend::Any);
        // The device proves itself by really starting, on an empty graph that lives only in this
        // block. It is stopped before the return, so the driver is handed over idle and no longer
        // runs on a graph about to be destroyed.
        platform::audio::AudioGraph probe;
        if (device->start(probe)) {
            device->stop();
            return device;
        }
    }
    return std::make_shared<platform::audio::NullDriver>();
}

// Holds no state: each call fetches the manager afresh, so making the adapter creates no manager.
// The other adapters below work the same way, and the order in which singletons appear is set by
// the calls, not by these objects.
struct RealModel final : ModelService {
    ModelManager& mm() { return ModelManager::sharedManager(); }
    void registerAllObservers() override { mm().registerAllObservers(); }
    bool loadActiveProject_Step1() override { return mm().loadActiveProject_Step1(); }
    void loadActiveProject_Step2() override { mm().loadActiveProject_Step2(); }
    void loadActiveProject_Step3() override { mm().loadActiveProject_Step3(); }
    void loadActiveProject_Step4() override { mm().loadActiveProject_Step4(); }
    // Works on the same settings object that the three calls below read and write, so their
    // answers after a clear are the defaults.
    void clearAppModel() override { mm().appModel().clear(); }
    bool isBackgroundPlay() override { return mm().appModel().isBackgroundPlay(); }
    bool iCloudAccessible() override { return mm().appModel().iCloudAccessible(); }
    void setICloudAccessible(bool accessible) override { mm().appModel().setICloudAccessible(accessible); }
    std::int64_t interAppAudioManufacturerOfTrack(int track) override {
        // The cast turns a negative track into a very large index, not into the last track. A null
        // answer from the project is reported as -1.
        const model::TrackModel* t = mm().project().track(static_cast<std::size_t>(track));
        // The 32-bit all-ones value marks "none" in the model and is translated here to the
        // interface's -1. Any other value passes through unchanged, so callers need to test for -1
        // only.
        if (!t || t->interAppAudioManufacturer() == 0xFFFFFFFFu) return -1;
        return t->interAppAudioManufacturer();
    }
};

struct RealFileStore final : FileStoreService {
    bool loadAppModelProject() override { return FileManager::loadAppModelProject(); }
    bool saveAppModelProject() override { return FileManager::saveAppModelProject(); }
    bool overwriteActiveProject() override { return FileManager::overwriteActiveProject(); }
    // The null argument asks for no error details; the caller learns only whether it worked. The
    // project load below does the same.
    bool createNewProject() override { return FileManager::createNewProjectWithError(nullptr); }
    bool loadProjectFileWithInfo(const std::string& fileName, std::int64_t location) override {
        return FileManager::loadProjectFileWithInfo(model::makeProjectFileInfo(fileName, location), nullptr);
    }
    std::string moveEditingAside() override {
        // The source and the targets below are resolved with the same location value, so the move
        // is a rename within one place and no file content is copied.
        const auto from = FileManager::projectFilePathWithName(std::string(model::kEditingFileName), 2);
        if (!from) return {};
        // A rename that refuses to replace: an earlier crashed copy stays.
        for (int n = 1; n < 10000; ++n) {
            // The first name has no number and the second is ".backup 2"; there is no ".backup 1".
            // With ".backup" and ".backup 2" taken, the third pass tries ".backup 3". The last
            // name tried is ".backup 9999".
            const std::string name = n == 1 ? ".backup" : ".backup " + std::to_string(n);
            const auto to = FileManager::projectFilePathWithName(name, 2);
            if (!to) return {};
            // RENAME_NOREPLACE makes the test for an existing target and the move one step in the
            // kernel. A separate existence check would leave a gap in which a file could appear
            // and be overwritten. The answer is the bare name, not the path.
            if (::renameat2(AT_FDCWD, from->c_str(), AT_FDCWD, to->c_str(), RENAME_NOREPLACE) == 0) return name;
            // Only "target exists" is worth another number. Other errors, such as ENOENT when
            // there is no working copy, would come back for each name, so the search ends at once.
            if (errno != EEXIST) return {};
        }
        // Reached only when every numbered name was taken; the working copy then stays where it
        // is.
        return {};
    }
    bool isCloudUsable() override { return model::store::isCloudUsable(); }
};

struct RealEngine final : EngineService {
    // Builds the dependencies, hands them over and then asks for the player. The order matters:
    // the first instance() call makes the player, so dependencies set after it would come too
    // late.
    void createEngine() override {
        MultiChannelAUPlayer::Dependencies deps;
        deps.driver = outputDriver();
        // The same port object goes to the sequencer in createSequencer(), so engine and hub share
        // one port.
        deps.outputPort = &midi::NoteweaveMidiPort::instance();
        // A callback and not a finished path: the catalogue is asked when the tone generator calls
        // it, not while the dependencies are being filled in.
        deps.toneGenerator.downloadedWaveDataFilePath = [] {
            return content::AppPurchaseManager::sharedManager().downloadedWaveDataFilePath();
        };
        MultiChannelAUPlayer::setInstanceDependencies(std::move(deps));
        // The returned reference is dropped on purpose; the call is there to make the player now
        // and not at some later first use.
        MultiChannelAUPlayer::instance();
    }
    // This and the calls below reach the player through instance(), so createEngine() must have
    // run before any of them.
    void deactiveAudioSession() override { MultiChannelAUPlayer::instance().deactiveAudioSession(); }
    void resetAudioSession() override { MultiChannelAUPlayer::instance().resetAudioSession(); }
    void activeAudioSession() override { MultiChannelAUPlayer::instance().activeAudioSession(); }
    platform::audio::StreamDescription inputAudioFormat() override {
        return MultiChannelAUPlayer::instance().inputAudioFormat();
    }
    void setInterAppAudioSenderPort(std::shared_ptr<platform::routing::AudioSenderPort> port) override {
        // The shared pointer is moved on, so this adapter keeps no share in the port's lifetime.
        MultiChannelAUPlayer::instance().setInterAppAudioSenderPort(std::move(port));
    }
};

struct RealSequencer final : SequencerService {
    SequenceManager& hub() { return SequenceManager::sharedManager(); }
    // Must follow createEngine(): filling in the engine below calls instance(), which would
    // otherwise ask for the player before its dependencies were set. As with the engine, the hub's
    // own dependencies are set before hub() first asks for it.
    void createSequencer() override {
        SequenceManager::Dependencies deps;
        deps.engine = &MultiChannelAUPlayer::instance();
        deps.port = &midi::NoteweaveMidiPort::instance();
        deps.startAudio = false;
        SequenceManager::setSharedDependencies(std::move(deps));
        hub();
    }
    void setExternalInstrumentHostBlocks() override {
        // A player without an external instrument manager is left alone: no blocks are installed
        // and nothing is reported. Otherwise the blocks are given the hub and the common model, so
        // the engine, the sequencer and the model have to be ready by now.
        if (auto* manager = MultiChannelAUPlayer::instance().externalInstrumentManager())
            sequencer::setExternalInstrumentHostBlocks(*manager, hub(), ModelManager::sharedManager().commonModel());
    }
    // The timer belongs to the hub and is started and stopped apart from playback, which start()
    // and stop() below control.
    void startMidiTimer() override { hub().midiTimer()->startMidiTimer(); }
    void stopMidiTimer() override { hub().midiTimer()->stopMidiTimer(); }
    void start() override { hub().start(); }
    void stop() override { hub().stop(); }
    void top() override { hub().top(); }
    bool isPlaying() override { return hub().isPlaying(); }
    void disconnectActiveSensing() override { hub().disconnectActiveSensing(); }
};

struct RealMidiPort final : MidiPortService {
    void setIgnoreInput(bool ignore) override { midi::NoteweaveMidiPort::instance().setIgnoreInput(ignore); }
    void resetupMidiPorts() override { midi::NoteweaveMidiPort::instance().resetupMidiPorts(); }
};

struct RealCloud final : CloudService {
    content::CloudManager& c() { return content::CloudManager::instance(); }
    void enterForeground() override { c().enterForeground(); }
    void enterBackground() override { c().enterBackground(); }
    void setIsOneShot(bool on) override { c().setIsOneShot(on); }
    void startMonitoring() override { c().startMonitoring(); }
    void stopMonitoring() override { c().stopMonitoring(); }
};

struct RealContent final : ContentService {
    // The phrase, section and rating calls all go through this one shared object, so a removal and
    // a later save act on the same data.
    content::standin::UserContentDatabases& db() { return content::standin::UserContentDatabases::sharedManager(); }
    // Called for its effect alone: the first access makes the catalogue, and the reference is not
    // needed here.
    void createPurchaseManager() override { content::AppPurchaseManager::sharedManager(); }
    void saveUserPhraseManager() override { db().saveUserPhraseManager(); }
    void saveUserSectionDatabase() override { db().saveUserSectionDatabase(); }
    void saveRatingDatabase() override { db().saveRatingDatabase(); }
    void removeAllUserPhraseInfo() override { db().removeAllUserPhraseInfo(); }
    void removeAllUserSectionInfo() override { db().removeAllUserSectionInfo(); }
    void setUpUploader(const std::string& key, const std::string& secret) override {
        content::DropboxUploader& uploader = content::DropboxUploader::sharedUploader();
        // The sign-in page opens in the desktop's browser.
        uploader.setOpenURLHandler(openExternalURL);
        uploader.setUpWithAppKey(key, secret);
    }
    bool uploaderHandleOpenURL(const std::string& url) override {
        return content::DropboxUploader::sharedUploader().handleOpenURL(url);
    }
};

struct RealAnalysis final : AnalysisService {
    void removeUnnecessaryData() override { chordassist::store::ACADatabaseManager::sharedManager().removeUnnecessaryData(); }
    bool isAnalyzing() override { return chordassist::AudioChordAnalyzer::sharedAnalyzer().isAnalyzing(); }
};

struct RealMusicLibrary final : MusicLibraryService {
    void updateDefaultDataForced(bool forced) override {
        audiolib::medialib::MediaLibraryDatabase::sharedDatabase().updateDefaultDataForced(forced);
    }
};

struct RealBluetooth final : BluetoothService {
    // The layer answers "not available"; the central manager is its authorisation query.
    void createCentralManager() override { platform::bluetooth::centralManagerAuthorization(); }
};

// A desktop has no screen lock to hold off.
struct RealIdleTimer final : IdleTimerService {
    void setIdleTimerDisabled(bool) override {}
};

// A start-up run without the controls (nw-startup, headless) has no busy
// overlay to show.
struct NoOverlay final : IndicatorService {
    void showWithProgress(double) override {}
    void hide() override {}
    void showOnSplash(QWidget*) override {}
    void removeFromSplash() override {}
};

std::string bundleAudioComponents() {
    std::ifstream in(foundation::resourceDirectory() / "AudioComponents.json");
    // A bundle without the file counts as one with no components: "[]" is an empty JSON list,
    // which a reader can parse like any other.
    if (!in) return "[]";
    std::stringstream text;
    // The text is taken over whole and is not checked as JSON here. A file that exists but is
    // empty gives an empty string, not "[]".
    text << in.rdbuf();
    return text.str();
}

}  // namespace

// The live service client, whichever screen made it.
struct RealAudioLibrary final : AudioLibraryService {
    bool soundCloudHandleOpenURL(const std::string& url) override {
        return audiolib::soundcloud::SoundCloudManager::handleSignInRedirect(url);
    }
};

AppServices realAppServices(IndicatorService* indicator) {
    // Function-local statics are made at the first call and last until the program ends. The
    // record holds plain pointers to them, so it can be copied freely, and a second call answers
    // the same adapters.
    static RealModel model;
    static RealFileStore fileStore;
    static RealEngine engine;
    static RealSequencer sequencer;
    static RealMidiPort midiPort;
    static RealCloud cloud;
    static RealContent content;
    static RealAnalysis analysis;
    static RealMusicLibrary musicLibrary;
    static RealAudioLibrary audioLibrary;
    static RealBluetooth bluetooth;
    static RealIdleTimer idleTimer;
    static NoOverlay noOverlay;
    AppServices s;
    s.model = &model;
    s.fileStore = &fileStore;
    s.engine = &engine;
    s.sequencer = &sequencer;
    s.midiPort = &midiPort;
    s.cloud = &cloud;
    s.content = &content;
    s.analysis = &analysis;
    s.musicLibrary = &musicLibrary;
    s.audioLibrary = &audioLibrary;
    s.bluetooth = &bluetooth;
    s.idleTimer = &idleTimer;
    // The do-nothing overlay stands in for a null argument, so the delegate can call the indicator
    // without checking it. An overlay passed in stays the caller's and must outlive the record's
    // use.
    s.indicator = indicator ? indicator : &noOverlay;
    s.userDefaults = &foundation::UserDefaults::standardUserDefaults();
    s.notificationCenter = &foundation::NotificationCenter::defaultCenter();
    // Read from disk at each call, unlike the adapters, and stored in the record as its own copy.
    s.audioComponentsJson = bundleAudioComponents();
    return s;
}

}  // namespace nw::app
