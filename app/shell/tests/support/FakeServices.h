// A services record of fakes for the application delegate's tests: every
// call lands in one log, in order, as "service.operation"; the answers the
// delegate reads (load results, keep-alive conditions, cloud reach) are
// fields a test sets. User defaults live in the test's own home.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/AppServices.h"
#include "RecordingRootViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"

namespace nw::app::test {

// Stands in for all of the delegate's service interfaces with one object, so that calls to
// different services land in one list and their order can be compared across services. A test sets
// the answer fields, passes record() to an AppDelegate, drives it, and then reads the log or asks
// at() for a position. Plain queries such as isPlaying answer from a field and leave no entry,
// while operations are logged even when they return a value. The record points back into this
// object, which must therefore outlive the delegate. The log has no lock, so read it when no other
// thread is calling the fake.
struct FakeServices final : ModelService, FileStoreService, EngineService, SequencerService, MidiPortService,
                            CloudService, ContentService, AnalysisService, MusicLibraryService, BluetoothService,
                            IdleTimerService, IndicatorService {
    // Entries with an argument carry it after a colon, as in "cloud.setIsOneShot:YES"; a test must
    // match the whole string.
    std::vector<std::string> log;
    // Answers.
    bool step1Result = true;
    // These are read at the moment of each call, so a test may change them between two steps of
    // the delegate.
    bool backgroundPlay = false, analyzing = false, cloudUsable = false, iCloudAccessibleValue = false;
    // Answered for track 3 alone; the other tracks give -1, and so does track 3 until a test sets
    // this.
    std::int64_t manufacturerOfTrack3 = -1;
    // Not tied to start() and stop(): those are logged, and the test decides what isPlaying()
    // says.
    bool playing = false;
    bool uploaderAnswer = false;
    // Holds a share of the port the delegate hands over, so a test can call it and it lives at
    // least as long as this reference.
    std::shared_ptr<platform::routing::AudioSenderPort> enginePort;
    // Owned here and lent to the record as a plain pointer.
    std::unique_ptr<foundation::UserDefaults> defaults;
    std::function<void()> whenMidiTimerStarts;  // a test's look at the moment the tick begins

    explicit FakeServices(const std::filesystem::path& defaultsFile)
        : defaults(std::make_unique<foundation::UserDefaults>(defaultsFile)) {}

    // The default "[]" is an empty JSON list, meaning no audio components. A test may replace
    // single services in the returned record, as the overlay tests do with the indicator.
    AppServices record(const std::string& audioComponents = "[]") {
        AppServices s;
        s.model = this;
        s.fileStore = this;
        s.engine = this;
        s.sequencer = this;
        s.midiPort = this;
        s.cloud = this;
        s.content = this;
        s.analysis = this;
        s.musicLibrary = this;
        s.bluetooth = this;
        s.idleTimer = this;
        s.indicator = this;
        s.userDefaults = defaults.get();
        // This is the real default centre and not a fake, so notifications sent through it do not
        // appear in the log.
        s.notificationCenter = &foundation::NotificationCenter::defaultCenter();
        s.audioComponentsJson = audioComponents;
        // The screen made by this factory keeps a call list of its own, separate from the log
        // here; screen(delegate).calls() reads it.
        s.rootViewController = RecordingRootViewController::factory();
        return s;
    }
    void note(const std::string& call) { log.push_back(call); }
    // Position of the first matching entry, or -1. With a log of "seq.stop", "seq.top",
    // "seq.stop", asking for "seq.stop" gives 0. When comparing two positions, check that the
    // earlier call is present as well, since -1 is smaller than every real position.
    std::ptrdiff_t at(const std::string& call) const {
        for (std::size_t i = 0; i < log.size(); ++i)
            if (log[i] == call) return static_cast<std::ptrdiff_t>(i);
        return -1;
    }

    // ModelService
    void registerAllObservers() override { note("model.registerAllObservers"); }
    // Logged before it answers, so a failed load (step1Result false) still shows in the log.
    bool loadActiveProject_Step1() override {
        note("model.loadActiveProject_Step1");
        return step1Result;
    }
    void loadActiveProject_Step2() override { note("model.loadActiveProject_Step2"); }
    void loadActiveProject_Step3() override { note("model.loadActiveProject_Step3"); }
    void loadActiveProject_Step4() override { note("model.loadActiveProject_Step4"); }
    void clearAppModel() override { note("model.clear"); }
    bool isBackgroundPlay() override { return backgroundPlay; }
    bool iCloudAccessible() override { return iCloudAccessibleValue; }
    // Stores the value as well as logging it, so the next iCloudAccessible() returns what the
    // delegate last set.
    void setICloudAccessible(bool a) override {
        iCloudAccessibleValue = a;
        note(std::string("model.setICloudAccessible:") + (a ? "YES" : "NO"));
    }
    std::int64_t interAppAudioManufacturerOfTrack(int track) override { return track == 3 ? manufacturerOfTrack3 : -1; }
    // FileStoreService
    bool loadAppModelProject() override {
        note("store.loadAppModelProject");
        return true;
    }
    bool saveAppModelProject() override {
        note("store.saveAppModelProject");
        return true;
    }
    bool overwriteActiveProject() override {
        note("store.overwriteActiveProject");
        return true;
    }
    bool createNewProject() override {
        note("store.createNewProject");
        return true;
    }
    // Name and location are joined with an at sign: "Song" at location 2 is logged as
    // "store.loadProjectFileWithInfo:Song@2".
    bool loadProjectFileWithInfo(const std::string& name, std::int64_t location) override {
        note("store.loadProjectFileWithInfo:" + name + "@" + std::to_string(location));
        return true;
    }
    // Answers with a fixed name; no file is moved.
    std::string moveEditingAside() override {
        note("store.moveEditingAside");
        return ".backup";
    }
    // Not logged, so the delegate may ask as often as it likes without disturbing the order a test
    // expects.
    bool isCloudUsable() override { return cloudUsable; }
    // EngineService
    void createEngine() override { note("engine.create"); }
    void deactiveAudioSession() override { note("engine.deactiveAudioSession"); }
    void resetAudioSession() override { note("engine.resetAudioSession"); }
    void activeAudioSession() override { note("engine.activeAudioSession"); }
    // A default-constructed description, for callers that need some value but no real input.
    platform::audio::StreamDescription inputAudioFormat() override { return {}; }
    void setInterAppAudioSenderPort(std::shared_ptr<platform::routing::AudioSenderPort> port) override {
        // The port is stored before the call is logged; a later call replaces it and drops this
        // reference to the earlier one.
        enginePort = std::move(port);
        note("engine.setInterAppAudioSenderPort");
    }
    // SequencerService
    void createSequencer() override { note("seq.create"); }
    void setExternalInstrumentHostBlocks() override { note("seq.setExternalInstrumentHostBlocks"); }
    void startMidiTimer() override {
        note("seq.startMidiTimer");
        // Runs inside the delegate's call, after the entry is logged, so the hook sees the log up
        // to and including the timer's start. It is empty by default, and calling an empty
        // std::function would throw.
        if (whenMidiTimerStarts) whenMidiTimerStarts();
    }
    void stopMidiTimer() override { note("seq.stopMidiTimer"); }
    void start() override { note("seq.start"); }
    void stop() override { note("seq.stop"); }
    void top() override { note("seq.top"); }
    bool isPlaying() override { return playing; }
    void disconnectActiveSensing() override { note("seq.disconnectActiveSensing"); }
    // MidiPortService
    void setIgnoreInput(bool on) override { note(std::string("port.setIgnoreInput:") + (on ? "YES" : "NO")); }
    void resetupMidiPorts() override { note("port.resetupMidiPorts"); }
    // CloudService
    void enterForeground() override { note("cloud.enterForeground"); }
    void enterBackground() override { note("cloud.enterBackground"); }
    void setIsOneShot(bool on) override { note(std::string("cloud.setIsOneShot:") + (on ? "YES" : "NO")); }
    void startMonitoring() override { note("cloud.startMonitoring"); }
    void stopMonitoring() override { note("cloud.stopMonitoring"); }
    // ContentService
    void createPurchaseManager() override { note("content.AppPurchaseManager"); }
    void saveUserPhraseManager() override { note("content.saveUserPhraseManager"); }
    void saveUserSectionDatabase() override { note("content.saveUserSectionDatabase"); }
    void saveRatingDatabase() override { note("content.saveRatingDatabase"); }
    void removeAllUserPhraseInfo() override { note("content.removeAllUserPhraseInfo"); }
    void removeAllUserSectionInfo() override { note("content.removeAllUserSectionInfo"); }
    // Both arguments are dropped, so a test can see that the uploader was set up but not with
    // which values.
    void setUpUploader(const std::string&, const std::string&) override { note("content.setUpUploader"); }
    // The entry is made whatever the answer, so a link the uploader declines is still seen to have
    // been offered to it.
    bool uploaderHandleOpenURL(const std::string&) override {
        note("content.handleOpenURL");
        return uploaderAnswer;
    }
    // AnalysisService
    void removeUnnecessaryData() override { note("analysis.removeUnnecessaryData"); }
    bool isAnalyzing() override { return analyzing; }
    // MusicLibraryService
    void updateDefaultDataForced(bool f) override { note(std::string("library.updateDefaultDataForced:") + (f ? "YES" : "NO")); }
    // BluetoothService
    void createCentralManager() override { note("bluetooth.createCentralManager"); }
    // IdleTimerService
    void setIdleTimerDisabled(bool d) override { note(std::string("idle.setIdleTimerDisabled:") + (d ? "YES" : "NO")); }
    // IndicatorService
    void showWithProgress(double p) override { note("indicator.show:" + std::to_string(static_cast<int>(p * 100))); }
    void hide() override { note("indicator.hide"); }
    // The widget is ignored: nothing is drawn, and the log does not say which splash it was.
    void showOnSplash(QWidget*) override { note("indicator.showOnSplash"); }
    void removeFromSplash() override { note("indicator.removeFromSplash"); }
};

}  // namespace nw::app::test
