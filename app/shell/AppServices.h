// The services record the application delegate works through: every
// app-wide object the start-up creates or the life cycle calls, each behind a
// small interface holding only the operations the delegate uses. The app
// passes adapters over the real singletons (realAppServices()); tests pass
// fakes that record the calls in order. User defaults and the notification
// centre are the platform's own objects (a test gives its own). Time is the
// process's injectable clock (platform/clock): the main-queue delays and the
// trigger timer run on it. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/shell/RootViewController.h"
#include "platform/audio/AudioGraph.h"
#include "platform/routing/Routing.h"

class QWidget;

namespace nw::foundation {
class UserDefaults;
class NotificationCenter;
}  // namespace nw::foundation

namespace nw::app {

// The song model's manager and the app settings in it.
class ModelService {
public:
    virtual ~ModelService() = default;
    virtual void registerAllObservers() = 0;
    virtual bool loadActiveProject_Step1() = 0;
    virtual void loadActiveProject_Step2() = 0;
    virtual void loadActiveProject_Step3() = 0;
    virtual void loadActiveProject_Step4() = 0;
    virtual void clearAppModel() = 0;  // the app settings back to defaults
    virtual bool isBackgroundPlay() = 0;
    virtual bool iCloudAccessible() = 0;
    virtual void setICloudAccessible(bool accessible) = 0;
    // The part's interAppAudioManufacturer (-1: hosts no inter-app instrument).
    virtual std::int64_t interAppAudioManufacturerOfTrack(int track) = 0;
};

// The project file store (FileManager) and the cloud switch's reach.
class FileStoreService {
public:
    virtual ~FileStoreService() = default;
    virtual bool loadAppModelProject() = 0;
    virtual bool saveAppModelProject() = 0;
    virtual bool overwriteActiveProject() = 0;
    virtual bool createNewProject() = 0;
    virtual bool loadProjectFileWithInfo(const std::string& fileName, std::int64_t location) = 0;
    // Moves the working copy ".editing" of the documents folder to the first
    // free of ".backup", ".backup 2", … without ever replacing a file; the
    // name it took, or empty when there was nothing to move or the move failed.
    virtual std::string moveEditingAside() = 0;
    virtual bool isCloudUsable() = 0;
};

// The audio engine (MultiChannelAUPlayer).
class EngineService {
public:
    virtual ~EngineService() = default;
    virtual void createEngine() = 0;  // dependencies first, then the instance
    virtual void deactiveAudioSession() = 0;
    virtual void resetAudioSession() = 0;
    virtual void activeAudioSession() = 0;
    virtual platform::audio::StreamDescription inputAudioFormat() = 0;
    virtual void setInterAppAudioSenderPort(std::shared_ptr<platform::routing::AudioSenderPort> port) = 0;
};

// The sequencer manager, its MIDI timer and the main screen's host blocks.
class SequencerService {
public:
    virtual ~SequencerService() = default;
    virtual void createSequencer() = 0;  // dependencies (the engine, the port, no audio start), then the instance
    virtual void setExternalInstrumentHostBlocks() = 0;
    virtual void startMidiTimer() = 0;
    virtual void stopMidiTimer() = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual void top() = 0;
    virtual bool isPlaying() = 0;
    virtual void disconnectActiveSensing() = 0;
};

// The app's MIDI port hub (NoteweaveMidiPort).
class MidiPortService {
public:
    virtual ~MidiPortService() = default;
    virtual void setIgnoreInput(bool ignore) = 0;
    virtual void resetupMidiPorts() = 0;
};

// The cloud manager.
class CloudService {
public:
    virtual ~CloudService() = default;
    virtual void enterForeground() = 0;
    virtual void enterBackground() = 0;
    virtual void setIsOneShot(bool on) = 0;
    virtual void startMonitoring() = 0;
    virtual void stopMonitoring() = 0;
};

// The content side: the pack catalogue, the user databases and lists, the
// cloud-storage account link.
class ContentService {
public:
    virtual ~ContentService() = default;
    virtual void createPurchaseManager() = 0;
    virtual void saveUserPhraseManager() = 0;
    virtual void saveUserSectionDatabase() = 0;
    virtual void saveRatingDatabase() = 0;
    virtual void removeAllUserPhraseInfo() = 0;
    virtual void removeAllUserSectionInfo() = 0;
    virtual void setUpUploader(const std::string& appKey, const std::string& appSecret) = 0;
    virtual bool uploaderHandleOpenURL(const std::string& url) = 0;
};

// The chord assist: the result store's clean-up and the analyser.
class AnalysisService {
public:
    virtual ~AnalysisService() = default;
    virtual void removeUnnecessaryData() = 0;
    virtual bool isAnalyzing() = 0;
};

class MusicLibraryService {
public:
    virtual ~MusicLibraryService() = default;
    virtual void updateDefaultDataForced(bool forced) = 0;
};

// The audio library's service client: it takes the sign-in redirect
// "noteweave://soundcloud…" (true when it was the one it waited for).
class AudioLibraryService {
public:
    virtual ~AudioLibraryService() = default;
    virtual bool soundCloudHandleOpenURL(const std::string& url) = 0;
};

// The Bluetooth central manager the launch creates and keeps.
class BluetoothService {
public:
    virtual ~BluetoothService() = default;
    virtual void createCentralManager() = 0;
};

// The screen-lock switch: no effect on a desktop, recorded for tests.
class IdleTimerService {
public:
    virtual ~IdleTimerService() = default;
    virtual void setIdleTimerDisabled(bool disabled) = 0;
};

// The full-screen busy overlay (the controls' FullScreenIndicatorView), and
// its spinner on the launch splash. Main thread.
class IndicatorService {
public:
    virtual ~IndicatorService() = default;
    virtual void showWithProgress(double progress) = 0;
    virtual void hide() = 0;
    // The spinner, turning, on the launch splash until removeFromSplash().
    virtual void showOnSplash(QWidget* splash) = 0;
    virtual void removeFromSplash() = 0;
};

struct AppServices {
    ModelService* model = nullptr;
    FileStoreService* fileStore = nullptr;
    EngineService* engine = nullptr;
    SequencerService* sequencer = nullptr;
    MidiPortService* midiPort = nullptr;
    CloudService* cloud = nullptr;
    ContentService* content = nullptr;
    AnalysisService* analysis = nullptr;
    MusicLibraryService* musicLibrary = nullptr;
    AudioLibraryService* audioLibrary = nullptr;  // none: the redirect is accepted and ignored
    BluetoothService* bluetooth = nullptr;
    IdleTimerService* idleTimer = nullptr;
    IndicatorService* indicator = nullptr;
    foundation::UserDefaults* userDefaults = nullptr;
    foundation::NotificationCenter* notificationCenter = nullptr;
    // The bundle information's "AudioComponents" as JSON text (a list of
    // dictionaries with "type", "subtype", "manufacturer", "name").
    std::string audioComponentsJson = "[]";
    // Makes the window's root view controller (the app's main screen) at
    // launch, before the engines exist. Required.
    RootViewControllerFactory rootViewController;
};

// Adapters over the real singletons, made once; the bundle's
// AudioComponents.json read from the resource folder. The root view
// controller's factory is left to the caller (the app installs its main
// screen). The busy overlay is the
// controls' (the app hands its adapter in); a start-up run without the
// controls (nw-startup) passes none and shows no overlay.
AppServices realAppServices(IndicatorService* indicator = nullptr);

}  // namespace nw::app
