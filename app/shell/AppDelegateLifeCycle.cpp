// The application life cycle: MIDI and audio go quiet on a resign unless a
// keep-alive condition holds (background play, a hosted inter-app
// instrument, a connected routing host, a running analysis); the project and
// settings are saved on entering the background; the cloud mirror follows
// availability changes on the way back; activation restarts MIDI and audio.
// Nothing here touches MIDI or audio before the start-up has finished.
#include "app/shell/AppDelegate.h"
#include "midi/MidiPort.h"
#include "model/Project.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"

namespace nw::app {

namespace {
constexpr double kSilenceDelay = 0.05;        // lets the activation's own work run first
constexpr double kIndicatorHideDelay = 0.5;
}  // namespace

bool AppDelegate::isInstrumentAppConnected() const {
    for (int track = 0; track < model::kTrackCount; ++track)
        if (services_.model->interAppAudioManufacturerOfTrack(track) != -1) return true;
    return false;
}

bool AppDelegate::keepsAlive() const {
    return services_.model->isBackgroundPlay() || isInstrumentAppConnected() ||
           (routingController_ && routingController_->connected()) || services_.analysis->isAnalyzing();
}

void AppDelegate::disconnectMIDI() {
    // Before step 9 the sequencer and the engine may not exist yet: asking
    // for them would build them with their defaults.
    if (!initializationFinished_ || keepsAlive()) return;
    services_.midiPort->setIgnoreInput(true);
    services_.sequencer->stopMidiTimer();
    services_.engine->deactiveAudioSession();
}

void AppDelegate::applicationWillResignActive() {
    applicationState_ = ApplicationState::Inactive;
    services_.idleTimer->setIdleTimerDisabled(false);
    // The hub ends its network sessions and the recorder stops a mixdown on this notice.
    services_.notificationCenter->post(midi::kApplicationWillResignActiveNotification);
    disconnectMIDI();
}

void AppDelegate::applicationDidEnterBackground() {
    applicationState_ = ApplicationState::Background;
    services_.cloud->stopMonitoring();
    services_.cloud->enterBackground();
    services_.model->setICloudAccessible(services_.fileStore->isCloudUsable());
    services_.content->saveUserPhraseManager();
    services_.content->saveUserSectionDatabase();
    services_.content->saveRatingDatabase();
    // While launching the live settings and project are not the user's yet:
    // saving them would overwrite the files the start-up is still reading.
    if (!viewController_ || !viewController_->launching()) {
        services_.fileStore->saveAppModelProject();
        services_.fileStore->overwriteActiveProject();
    }
    for (const char* guard : {kAppSettingsGuard, kProjectGuard})
        if (!services_.userDefaults->boolForKey(guard, false)) services_.userDefaults->setBool(guard, true);
}

void AppDelegate::applicationWillEnterForeground() {
    applicationState_ = ApplicationState::Inactive;
    const bool usable = services_.fileStore->isCloudUsable();
    const bool before = services_.model->iCloudAccessible();
    if (usable) {
        if (!before) {
            viewController_->setCanUploadContent(true);
            services_.content->removeAllUserPhraseInfo();
            services_.content->removeAllUserSectionInfo();
            // The cloud work that follows ends the indicator.
            services_.indicator->showWithProgress(0);
        }
        services_.cloud->enterForeground();
        services_.cloud->setIsOneShot(true);
        services_.cloud->startMonitoring();
    } else if (before) {
        services_.content->removeAllUserPhraseInfo();
        services_.content->removeAllUserSectionInfo();
        services_.indicator->showWithProgress(0);
        // The global queue holds the screen's registration handle, not the
        // screen: the handle touches no widget and outlives the screen, so
        // the job is safe whether or not the screen is still there.
        std::shared_ptr<UserContentRegistration> registration = viewController_->userContentRegistration();
        IndicatorService* indicator = services_.indicator;
        std::weak_ptr<bool> alive = alive_;
        dispatch::globalQueue()->async([registration, indicator, alive] {
            registration->addLocalUserContentInfo();
            dispatch::mainQueue()->after(kIndicatorHideDelay, [indicator, alive] {
                if (alive.lock()) indicator->hide();
            });
        });
    }
    // The screens that refresh on coming back (the audio library) hear it after the delegate.
    services_.notificationCenter->post(midi::kApplicationWillEnterForegroundNotification);
}

void AppDelegate::applicationDidBecomeActive() {
    applicationState_ = ApplicationState::Active;
    services_.idleTimer->setIdleTimerDisabled(true);
    if (!initializationFinished_) return;
    if (!keepsAlive()) {
        SequencerService* sequencer = services_.sequencer;
        MidiPortService* port = services_.midiPort;
        std::weak_ptr<bool> alive = alive_;
        dispatch::mainQueue()->after(kSilenceDelay, [sequencer, port, alive] {
            if (!alive.lock()) return;
            sequencer->disconnectActiveSensing();
            port->setIgnoreInput(false);
        });
        services_.engine->resetAudioSession();
    }
    services_.engine->activeAudioSession();
    services_.sequencer->startMidiTimer();
    services_.midiPort->resetupMidiPorts();
    viewController_->reconnectToNetworkPort();
    // The music library cache refreshes on this notice.
    services_.notificationCenter->post(midi::kApplicationDidBecomeActiveNotification);
}

void AppDelegate::applicationWillTerminate() {
    services_.notificationCenter->post(midi::kApplicationWillTerminateNotification);
    if (timer_) timer_->cancel();
    timer_.reset();
}

bool AppDelegate::openURL(const std::string& url) {
    if (url.rfind("db-", 0) == 0) return services_.content->uploaderHandleOpenURL(url);
    // The one change to "every other address is accepted and ignored": the
    // service client's sign-in redirect goes to it, and is accepted either way.
    if (url.rfind("noteweave://soundcloud", 0) == 0 && services_.audioLibrary)
        services_.audioLibrary->soundCloudHandleOpenURL(url);
    return true;  // accepted
}

void AppDelegate::acaAnalysisFinishNotificationDidReceive() {
    if (applicationState_ != ApplicationState::Active) disconnectMIDI();
}

void AppDelegate::windowHidden() {
    if (applicationState_ == ApplicationState::Background) return;
    if (applicationState_ == ApplicationState::Active) applicationWillResignActive();
    applicationDidEnterBackground();
}

void AppDelegate::windowShown() {
    if (applicationState_ == ApplicationState::Active) return;
    applicationWillEnterForeground();
    applicationDidBecomeActive();
}

void AppDelegate::quitting() {
    windowHidden();
    applicationWillTerminate();
}

}  // namespace nw::app
