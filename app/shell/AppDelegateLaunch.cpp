// The launch and the nine start-up steps. Steps 1 to 8 call each other
// directly, so the chain runs in one pass of the main thread once step 1 is
// dequeued; the only other deferral is step 9 on the crash-guarded path.
// Two guards in the user defaults (an absent key counts as YES) are NO while
// their load runs and written to storage at once, so a process that dies
// inside a load leaves NO behind and the next start does not repeat it.
#include <QLabel>
#include <QPixmap>
#include <QTransform>
#include <nlohmann/json.hpp>

#include "app/shell/AppDelegate.h"
#include "chordassist/analysis/AudioChordAnalyzer.h"
#include "model/AppUtility.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "sequencer/audio/RemoteAU.h"

#ifndef NW_DEMO_PROJECT_NAME
#define NW_DEMO_PROJECT_NAME "Noteweave Demo"
#endif

namespace nw::app {

namespace {
constexpr std::uint32_t kTypeRemoteInstrument = 0x61757269;  // 'auri'
constexpr std::uint32_t kTypeRemoteGenerator = 0x61757267;   // 'aurg'
// Secrets are settings, empty unless the developer's defaults give them;
// an empty one leaves its feature off. Never logged or shown.
constexpr const char* kRoutingKitApiKey = "RoutingKitAPIKey";
constexpr const char* kCloudStorageAppKey = "CloudStorageAppKey";
constexpr const char* kCloudStorageAppSecret = "CloudStorageAppSecret";

std::string secret(foundation::UserDefaults* defaults, const char* key) {
    return defaults ? defaults->stringForKey(key).value_or("") : std::string();
}
}  // namespace

AppDelegate::AppDelegate(AppServices services) : services_(std::move(services)) {}

AppDelegate::~AppDelegate() {
    *alive_ = false;
    if (timer_) timer_->cancel();
    if (analysisObserver_ && services_.notificationCenter) services_.notificationCenter->removeObserver(analysisObserver_);
    if (routingController_) {
        routingController_->removeTrigger(playTrigger_);
        routingController_->removeTrigger(topTrigger_);
        for (const auto& port : std::vector(routingController_->audioSenderPorts()))
            routingController_->removeAudioSenderPort(port);
    }
}

std::uint32_t AppDelegate::fourCharCodeFromString(const std::string& text) {
    return sequencer::fourCharCodeFromString(text);
}

void AppDelegate::announceStep(const char* name) {
    if (stepObserver_) stepObserver_(name);
}

void AppDelegate::makeSenderPort() {
    const auto components = nlohmann::json::parse(services_.audioComponentsJson, nullptr, false);
    if (!components.is_array() || components.empty() || !components[0].is_object()) return;
    const auto& entry = components[0];
    auto text = [&](const char* key) {
        return entry.contains(key) && entry[key].is_string() ? entry[key].get<std::string>() : std::string();
    };
    const std::uint32_t type = fourCharCodeFromString(text("type"));
    if (type != kTypeRemoteInstrument && type != kTypeRemoteGenerator) return;
    platform::routing::ComponentDescription description{type, fourCharCodeFromString(text("subtype")),
                                                        fourCharCodeFromString(text("manufacturer")), 0, 0};
    senderPort_ = std::make_shared<platform::routing::AudioSenderPort>(text("name"), "Noteweave Output", description);
}

bool AppDelegate::didFinishLaunching() {
    window_ = std::make_unique<AppWindow>();
    window_->makeKey();
    // The main screen in the app; the factory is part of the services record.
    viewController_ = services_.rootViewController(window_->rootView());

    routingController_ = std::make_unique<platform::routing::Controller>(secret(services_.userDefaults, kRoutingKitApiKey));
    // The host may ask to switch CoreMIDI receiving or sending; the app keeps both as they are.
    routingController_->setCoreMidiReceivingHandler([](bool) {});
    routingController_->setCoreMidiSendingHandler([](bool) {});
    SequencerService* sequencer = services_.sequencer;
    playTrigger_ = std::make_shared<platform::routing::Trigger>(
            platform::routing::kTriggerKindPlayStop, [sequencer](platform::routing::Trigger& trigger) {
                if (trigger.state() == 0) {
                    sequencer->start();
                    trigger.setState(1);
                } else if (trigger.state() == 1) {
                    sequencer->stop();
                    trigger.setState(0);
                }
            });
    topTrigger_ = std::make_shared<platform::routing::Trigger>(
            platform::routing::kTriggerKindRewind, [sequencer](platform::routing::Trigger&) { sequencer->top(); });
    routingController_->addTrigger(playTrigger_);
    routingController_->addTrigger(topTrigger_);
    makeSenderPort();

    // The splash, over the main screen until step 9. Phones take the
    // portrait picture turned for landscape.
    const bool phone = model::isPhone();
    const char* picture = !phone ? "Default-Landscape.png"
                                 : (model::isShortPhoneScreen() ? "Default.png" : "Default-568h@2x.png");
    QWidget* screen = viewController_->view();
    auto* splash = new QLabel(screen);
    splash->setObjectName("splash");
    splash->setGeometry(QRect(QPoint(0, 0), screen->size()));
    // Black behind a missing picture; the sheet names the splash alone, or
    // it would paint behind the spinner laid on it too.
    splash->setStyleSheet("QLabel#splash { background: black; }");
    QImage image((foundation::resourceDirectory() / "images" / picture).string().c_str());
    if (!image.isNull()) {
        // An "@2x" name reads as two pixels a point; the picture fills the root point for pixel.
        image.setDevicePixelRatio(1);
        if (phone) image = image.transformed(QTransform().rotate(90));
        splash->setPixmap(QPixmap::fromImage(image).scaled(splash->size()));
    }
    splash->show();
    splashView_ = splash;
    services_.indicator->showOnSplash(splash);
    window_->show();

    std::weak_ptr<bool> alive = alive_;
    dispatch::mainQueue()->async([this, alive] {
        if (alive.lock()) initialize_Step1();
    });
    if (services_.notificationCenter)
        analysisObserver_ = services_.notificationCenter->addObserver(
                chordassist::kAllAnalysisFinishedNotification,
                [this](const foundation::Notification&) { acaAnalysisFinishNotificationDidReceive(); });
    services_.content->setUpUploader(secret(services_.userDefaults, kCloudStorageAppKey),
                                     secret(services_.userDefaults, kCloudStorageAppSecret));
    services_.bluetooth->createCentralManager();
    centralManagerCreated_ = true;
    return true;
}

void AppDelegate::initialize_Step1() {
    announceStep("step 1");
    services_.model->registerAllObservers();
    services_.content->createPurchaseManager();
    services_.analysis->removeUnnecessaryData();
    services_.musicLibrary->updateDefaultDataForced(true);
    services_.cloud->enterForeground();
    initialize_Step2();
}

void AppDelegate::initialize_Step2() {
    announceStep("step 2");
    services_.engine->createEngine();
    initialize_Step3();
}

void AppDelegate::initialize_Step3() {
    announceStep("step 3");
    services_.sequencer->createSequencer();
    // Hosted units follow the sequencer through these blocks, which must be
    // in place before the graph starts; the main screen then takes the
    // recorder and the hub's delegate, and only then does the tick run.
    services_.sequencer->setExternalInstrumentHostBlocks();
    viewController_->enginesDidStart();
    services_.sequencer->startMidiTimer();
    initialize_Step4();
}

void AppDelegate::initialize_Step4() {
    announceStep("step 4");
    foundation::UserDefaults& defaults = *services_.userDefaults;
    if (defaults.boolForKey(kAppSettingsGuard, true)) {
        defaults.setBool(kAppSettingsGuard, false);
        defaults.synchronize();
        if (loadObserver_) loadObserver_("settings-load");
        services_.fileStore->loadAppModelProject();
    } else {
        services_.model->clearAppModel();
    }
    defaults.setBool(kAppSettingsGuard, true);
    defaults.synchronize();
    initialize_Step5();
}

void AppDelegate::initialize_Step5() {
    announceStep("step 5");
    foundation::UserDefaults& defaults = *services_.userDefaults;
    if (!defaults.boolForKey(kProjectGuard, true)) {
        // The last project load never finished: keep that working copy aside
        // (never over an earlier one) and start on a new project.
        services_.fileStore->moveEditingAside();
        services_.fileStore->createNewProject();
        std::weak_ptr<bool> alive = alive_;
        dispatch::mainQueue()->after(0, [this, alive] {
            if (alive.lock()) initialize_Step9();
        });
        return;
    }
    defaults.setBool(kProjectGuard, false);
    defaults.synchronize();
    if (loadObserver_) loadObserver_("project-load");
    if (services_.model->loadActiveProject_Step1()) {
        initialize_Step6();
        return;
    }
    services_.fileStore->loadProjectFileWithInfo(NW_DEMO_PROJECT_NAME, 1);
    initialize_Step9();
}

void AppDelegate::initialize_Step6() {
    announceStep("step 6");
    services_.model->loadActiveProject_Step2();
    initialize_Step7();
}

void AppDelegate::initialize_Step7() {
    announceStep("step 7");
    services_.model->loadActiveProject_Step3();
    initialize_Step8();
}

void AppDelegate::initialize_Step8() {
    announceStep("step 8");
    services_.model->loadActiveProject_Step4();
    initialize_Step9();
}

void AppDelegate::initialize_Step9() {
    announceStep("step 9");
    services_.userDefaults->setBool(kProjectGuard, true);
    services_.userDefaults->synchronize();
    viewController_->showDefaultViewForLaunching(true);
    services_.indicator->removeFromSplash();
    delete splashView_;
    splashView_ = nullptr;
    initializationFinished_ = true;
    if (!senderPort_) return;
    const platform::audio::StreamDescription format = services_.engine->inputAudioFormat();
    senderPort_->setClientFormat({format.sampleRate, format.channelsPerFrame});
    routingController_->addAudioSenderPort(senderPort_);
    services_.engine->setInterAppAudioSenderPort(senderPort_);
    senderPort_.reset();  // the controller and the engine hold it from here on
    std::weak_ptr<bool> alive = alive_;
    timer_ = dispatch::scheduleTimer(dispatch::mainQueue(), 0.5, true, [this, alive](dispatch::Timer&) {
        if (alive.lock()) onTimer();
    });
}

void AppDelegate::onTimer() {
    const bool playing = services_.sequencer->isPlaying();
    if (playTrigger_->state() == 1 && !playing)
        playTrigger_->setState(0);
    else if (playTrigger_->state() == 0 && playing)
        playTrigger_->setState(1);
}

}  // namespace nw::app
