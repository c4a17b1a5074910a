#include "audiolib/views/AudioLibraryViewController.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <filesystem>
#include <utility>

#include "app/shell/AlertController.h"
#include "app/shell/AppDelegate.h"
#include "audiolib/views/AudioLibraryIndicatorView.h"
#include "audiolib/views/AudioLibraryPlayerStream.h"
#include "model/AppUtility.h"
#include "platform/clock/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"

namespace nw::audiolib {

namespace {

constexpr const char* kWillResignActive = "UIApplicationWillResignActiveNotification";
constexpr const char* kWillEnterForeground = "UIApplicationWillEnterForegroundNotification";

AudioLibraryViewController::Environment withClientInfo(AudioLibraryViewController::Environment env,
                                                       const std::map<std::string, std::string>& info) {
    env.service.clientInfo = info;
    return env;
}

}  // namespace

AudioLibraryViewController::AudioLibraryViewController(std::map<std::string, std::string> soundCloudClientInfo,
                                                       QWidget* parent)
    : AudioLibraryViewController(std::move(soundCloudClientInfo), Environment{}, parent) {}

AudioLibraryViewController::AudioLibraryViewController(std::map<std::string, std::string> soundCloudClientInfo,
                                                       Environment environment, QWidget* parent)
    : QWidget(parent), env_(withClientInfo(std::move(environment), soundCloudClientInfo)) {
    setHidden(true);
    appID_.clear();
    waveformDrawnTrackID_ = -1;
    player_ = std::make_unique<AudioLibraryPlayer>(env_.previewDriver);
    player_->setDelegate(this);
    files_ = env_.fileManager ? env_.fileManager : &AudioLibraryFileManager::sharedManager();
    files_->setDelegate(this);
    stream_ = std::make_unique<AudioLibraryPlayerStream>(*player_);
    // The client gets the info whole; the screen keeps only the id, which
    // every streaming request carries.
    service_ = std::make_unique<soundcloud::SoundCloudManager>(env_.service, stream_.get());
    service_->setDelegate(this);
    env_.service.clientInfo.clear();
    const auto id = soundCloudClientInfo.find("clientID");
    if (id != soundCloudClientInfo.end()) soundCloudClientID_ = id->second;
    const auto redirect = soundCloudClientInfo.find("redirectURL");
    if (redirect != soundCloudClientInfo.end()) redirectURL_ = redirect->second;
    categoryViewVisible_ = true;
    selectingCategoryIndex_ = 0;
    auto& center = foundation::NotificationCenter::defaultCenter();
    std::weak_ptr<bool> alive = alive_;
    observerTokens_[0] = center.addObserver(kWillEnterForeground, [this, alive](const foundation::Notification&) {
        if (alive.lock()) applicationWillEnterForeground();
    });
    observerTokens_[1] = center.addObserver(kWillResignActive, [this, alive](const foundation::Notification&) {
        if (alive.lock()) applicationWillResignActive();
    });
}

AudioLibraryViewController::~AudioLibraryViewController() {
    auto& center = foundation::NotificationCenter::defaultCenter();
    for (int token : observerTokens_) center.removeObserver(token);
    *alive_ = false;
    files_->saveAudioFileDatabase();
    files_->setDelegate(nullptr);
    service_->setDelegate(nullptr);
    player_->setDelegate(nullptr);
    // The client stops the player it streams into; both go before the views.
    service_.reset();
    player_->stop();
    stream_.reset();
    player_.reset();
}

std::map<std::string, std::string> AudioLibraryViewController::soundCloudClientInfo() const {
    const auto& settings = service_->settings();
    return {{"clientID", settings.clientId}, {"clientSecret", settings.clientSecret}, {"redirectURL", redirectURL_}};
}

void AudioLibraryViewController::setSoundCloudAppID(const std::string& appID) { appID_ = appID; }

void AudioLibraryViewController::present(QWidget* over) {
    if (over) {
        setParent(over);
        setGeometry(over->rect());
    }
    if (!list_) loadView();
    presented_ = true;
    show();
    raise();
    viewWillAppear();
}

void AudioLibraryViewController::dismiss() {
    presented_ = false;
    hide();
}

void AudioLibraryViewController::loadView() {
    panel_ = new AudioLibraryCategoryView([this] { return service_->isAuthenticated(); }, env_.pictures, this);
    panel_->setDelegate(this);
    if (selectingCategoryIndex_ != panel_->selectedCategoryIndex())
        panel_->setSelectedCategoryIndex(selectingCategoryIndex_);
    list_ = new AudioLibraryListView(env_.pictures, this);
    list_->setDelegate(this);
    navigationBar_ = new AudioLibraryNavigationBar(list_);
    navigationBar_->setLabelLanguage(voiceOverInJapanese_);
    navigationBar_->onCategoryTap = [this] { categoryButtonDidTap(); };
    navigationBar_->onDoneTap = [this] { doneButtonDidTap(); };
    waveform_ = new AudioLibraryWaveformView(QRect(0, 0, width(), AudioLibraryWaveformView::kHeight), list_);
    waveform_->setDelegate(this);
    toolBar_ = new AudioLibraryToolBar(list_);
    toolBar_->onTap = [this](AudioLibraryToolBar::Item item) { toolBarItemDidTap(item); };
    setUpBottomToolbar();
    indicator_ = new AudioLibraryIndicatorView(this);
    indicator_->setTargetActionForCancel([this](AudioLibraryIndicatorView&) { service_->cancelActiveRequest(); });
    // Both pans: on the panel and on the list.
    panel_->installEventFilter(this);
    list_->installEventFilter(this);
    updateForOrientation(isLandscape());
}

void AudioLibraryViewController::viewWillAppear() {
    if (service_->isAuthenticated()) updateSoundCloudUserInfo();
    panel_->update();
    reloadTrackList();
    updateBottomToolbarItems();
    deleteDownloadTemporaryFile();
    waveformDrawnTrackID_ = -1;
    updateForOrientation(isLandscape());
}

void AudioLibraryViewController::doneButtonDidTap() {
    player_->stop();
    service_->cancelAllRequests();
    dismiss();
}

void AudioLibraryViewController::applicationWillResignActive() {
    player_->stop();
    service_->cancelAllRequests();
}

void AudioLibraryViewController::applicationWillEnterForeground() {
    if (presented_ && list_) refreshButtonDidTap(false);
}

void AudioLibraryViewController::showAlertViewWithTitle(const std::optional<std::string>& title,
                                                        const std::optional<std::string>& message) {
    if (!title && !message) return;
    if (activeAlert_) {
        activeAlert_->hide();
        activeAlert_->deleteLater();
        activeAlert_ = nullptr;
    }
    auto alert = std::make_unique<app::AlertController>(title.value_or(""), message.value_or(""),
                                                        app::AlertController::Style::Alert);
    alert->addAction({"OK", app::AlertAction::Style::Cancel, nullptr});
    activeAlert_ = alert.get();
    alert.release()->presentOn(this);
}

std::optional<std::string> AudioLibraryViewController::downloadTemporaryFilePath() const {
    const std::filesystem::path caches = foundation::cachesDirectory();
    if (caches.empty()) return std::nullopt;
    return (caches / ".downloading.tmp").string();
}

void AudioLibraryViewController::deleteDownloadTemporaryFile() {
    if (const auto path = downloadTemporaryFilePath()) {
        std::error_code ec;
        std::filesystem::remove(*path, ec);
    }
}

// The presented screen keeps covering its host when the host is resized.
bool AudioLibraryViewController::event(QEvent* e) {
    if (e->type() == QEvent::ParentChange && parentWidget()) setGeometry(parentWidget()->rect());
    return QWidget::event(e);
}

void AudioLibraryViewController::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (list_) updateForOrientation(isLandscape());
}

void AudioLibraryViewController::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
}

// The pan of the list and of the panel, from the mouse (or a touch Qt turns
// into one): a horizontal move of more than 8 points begins it; the velocity
// is that of the last move, on the process clock.
bool AudioLibraryViewController::eventFilter(QObject* watched, QEvent* e) {
    if (watched != list_ && watched != panel_) return false;
    if (sideBySide()) return false;
    const auto type = e->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(e);
    const QPoint at = mapFromGlobal(mouse->globalPosition().toPoint());
    const double now = platform::clock().now();
    if (type == QEvent::MouseButtonPress) {
        pan_ = Pan{};
        pan_.tracking = true;
        pan_.start = at;
        pan_.startInList = list_->mapFrom(this, at);
        pan_.lastX = 0;
        pan_.lastTime = now;
        return false;
    }
    if (!pan_.tracking) return false;
    const double tx = at.x() - pan_.start.x();
    if (type == QEvent::MouseMove) {
        if (!pan_.active) {
            if (std::abs(tx) <= 8) return false;
            pan_.active = true;
            listViewDidPan(PanPhase::Began, tx, 0, pan_.startInList);
            if (!pan_.tracking) return true;  // the waveform strip took it
        }
        const double dt = now - pan_.lastTime;
        if (dt > 0) pan_.velocity = (tx - pan_.lastX) / dt;
        pan_.lastX = tx;
        pan_.lastTime = now;
        listViewDidPan(PanPhase::Changed, tx, pan_.velocity, pan_.startInList);
        return true;
    }
    // Release.
    const bool active = pan_.active;
    pan_.tracking = false;
    if (!active) return false;
    const double dt = now - pan_.lastTime;
    if (dt > 0 && tx != pan_.lastX) pan_.velocity = (tx - pan_.lastX) / dt;
    listViewDidPan(PanPhase::Ended, tx, pan_.velocity, pan_.startInList);
    pan_.active = false;
    return true;
}

}  // namespace nw::audiolib
