#include "mainscreen/controller/MainViewController.h"

#include <QPointer>
#include <QResizeEvent>

#include "app/shell/AppWindow.h"
#include "audiolib/AudioLibraryFileManager.h"
#include "audiolib/views/AudioLibraryViewController.h"
#include "chordassist/AudioChordAssistView.h"
#include "chordassist/analysis/AudioChordAnalyzer.h"
#include "content/views/AppConfigFileView.h"
#include "mainscreen/EngineLinks.h"
#include "mainscreen/controller/ControllerParts.h"
#include "mainscreen/reports/SequencerReports.h"
#include "mainscreen/widgets/TransportToolView.h"
#include "model/ModelManager.h"
#include "model/ViewStates.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/UserDefaults.h"
#include "sequencer/hub/SequenceManager.h"

namespace nw::mainscreen {

MainViewController::MainViewController(QWidget* parent) : MainViewController(parent, Settings{}) {}

MainViewController::MainViewController(QWidget* parent, Settings settings)
    : QWidget(parent),
      settings_(settings),
      parts_(std::make_unique<ControllerParts>(*this)) {
    registration_ = parts_->cloud.userContentRegistration();
    parts_->defaultView.setUserDefaults(settings_.userDefaults);
    // The window's root when there is one, else the screen of the device class.
    setGeometry(parent ? parent->rect() : QRect(QPoint(0, 0), app::AppWindow::rootSizeForDeviceClass()));
    // The audio library screen, made once and presented on demand. The
    // service's client info are settings, never literals; they are handed
    // on and never logged.
    foundation::UserDefaults& defaults =
            settings_.userDefaults ? *settings_.userDefaults : foundation::UserDefaults::standardUserDefaults();
    audiolib::AudioLibraryViewController::Environment library;
    library.service.defaults = &defaults;
    audioLibrary_ = new audiolib::AudioLibraryViewController(soundCloudClientInfo(), std::move(library), this);
    audioLibrary_->hide();
    audioLibrary_->setSoundCloudAppID(defaults.stringForKey(kSoundCloudAppIdKey).value_or(""));
    loadView();
    // The project file page shows the default view after a new or loaded project.
    QPointer<MainViewController> self(this);
    content::views::AppConfigFileView::setShowDefaultView([self] {
        if (self) self->showDefaultViewForLaunching(false);
    });
}

MainViewController::~MainViewController() {
    content::views::AppConfigFileView::setShowDefaultView({});
    stopTimer();
    // The places go first (their widgets call back into the parts while
    // they go), then the parts: the model observer leaves the model manager,
    // and the links clear the hub's and the recorder's delegates.
    for (std::int64_t place = 1; place < kMainViewPlaceCount; ++place) parts_->places.removeViewAtIndex(place, false);
    parts_->places.removeViewAtIndex(kMainViewBackground, false);
    parts_.reset();
}

std::map<std::string, std::string> MainViewController::soundCloudClientInfo() const {
    foundation::UserDefaults& defaults =
            settings_.userDefaults ? *settings_.userDefaults : foundation::UserDefaults::standardUserDefaults();
    return {{"clientID", defaults.stringForKey(kSoundCloudClientIdKey).value_or("")},
            {"clientSecret", defaults.stringForKey(kSoundCloudClientSecretKey).value_or("")},
            {"redirectURL", kSoundCloudRedirectURL}};
}

void MainViewController::loadView() {
    if (!rootView_) {
        rootView_ = new QWidget(this);
        rootView_->setGeometry(rect());
        rootView_->show();
        // The library's screen stays above the places.
        if (audioLibrary_) audioLibrary_->raise();
    }
    parts_->addModelDelegate();
    startTimer();
    if (!launching_) setMainViewVisible(true);
}

void MainViewController::startTimer() {
    if (mainViewTimer_) return;
    // A repeating timer on the main queue. The event loop drains the main
    // queue on its own timer, which Qt keeps firing while the user drags
    // (Qt runs no tracking loop of its own), so the screen follows a drag.
    mainViewTimer_ = dispatch::scheduleTimer(dispatch::mainQueue(), kMainViewTimerInterval, true,
                                             [this](dispatch::Timer&) { onTimer(); });
}

void MainViewController::stopTimer() {
    if (mainViewTimer_) mainViewTimer_->cancel();
    mainViewTimer_.reset();
}

void MainViewController::dropRootView() {
    if (rootView_) delete rootView_.data();
    rootView_ = nullptr;
}

void MainViewController::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (rootView_) rootView_->setGeometry(rect());
}

void MainViewController::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The chord-assist screen hears the analysis queue again once it is back in view.
    if (auto* assist = parts_->widget<chordassist::AudioChordAssistView>(kMainViewAudioChordAssist, true))
        chordassist::AudioChordAnalyzer::sharedAnalyzer().setDelegate(assist);
}

void MainViewController::onTimer() {
    // Before the engines run there are no reports; a redraw asked for
    // meanwhile waits for the first tick after.
    if (parts_->reports) parts_->reports->onTimer();
}

bool MainViewController::enginesStarted() const { return parts_->links && parts_->links->enginesStarted(); }

void MainViewController::enginesDidStart() {
    if (enginesStarted()) return;
    sequencer::SequenceManager& hub = sequencer::SequenceManager::sharedManager();
    parts_->reports = std::make_unique<SequencerReports>(hub, model::ModelManager::sharedManager(), parts_->messages,
                                                         parts_->reportsView, parts_->dialogs, parts_->songViewRedraw);
    parts_->reports->setLaunching(launching_);
    parts_->links = std::make_unique<EngineLinks>(EngineLinks::Delegates{
            parts_->reports.get(), &parts_->delegates,
            std::filesystem::path(audiolib::AudioLibraryFileManager::sharedManager().directoryPath())});
    parts_->links->enginesDidStart();
}

void MainViewController::showDefaultViewForLaunching(bool launching) {
    if (!rootView_) loadView();
    // The cloud mirror reports to the screen before the launch form starts it.
    if (launching) parts_->cloud.becomeCloudManagerDelegate();
    parts_->defaultView.showDefaultViewForLaunching(launching);
    // From now on the screen timer and memory warnings do their work.
    if (launching) {
        launching_ = false;
        if (parts_->reports) parts_->reports->setLaunching(false);
    }
}

void MainViewController::addLocalUserContentInfo() { registration_->addLocalUserContentInfo(); }

void MainViewController::reconnectToNetworkPort() { parts_->ports.reconnectToNetworkPort(); }

QWidget* MainViewController::viewAtIndex(std::int64_t place, bool onlyIfVisible) const {
    return parts_->widgetAt(place, onlyIfVisible);
}

void MainViewController::setViewAtIndex(std::int64_t place, bool visible) {
    if (!rootView_) loadView();
    parts_->places.setViewAtIndex(place, visible);
}

void MainViewController::createViewAtIndex(std::int64_t place) {
    if (!rootView_) loadView();
    parts_->places.createViewAtIndex(place);
}

void MainViewController::removeViewAtIndex(std::int64_t place, bool onlyIfHidden) {
    parts_->places.removeViewAtIndex(place, onlyIfHidden);
}

void MainViewController::setMainViewVisible(bool visible) {
    if (!rootView_) loadView();
    parts_->places.setMainViewVisible(visible);
}

std::int64_t MainViewController::visibleDataViewIndex() const { return parts_->places.visibleDataViewIndex(); }

TransportToolView* MainViewController::transportToolView() const {
    return parts_->widget<TransportToolView>(kMainViewTransportTool, false);
}

void MainViewController::didReceiveMemoryWarning() { parts_->handleMemoryWarning(); }

app::RootViewControllerFactory mainViewControllerFactory(foundation::UserDefaults* userDefaults) {
    return [userDefaults](QWidget* parent) -> app::RootViewController* {
        return new MainViewController(parent, MainViewController::Settings{userDefaults});
    };
}

}  // namespace nw::mainscreen
