/*
 * Builds the audio library screen and joins its parts: the player, the streaming client and the
 * file database report to one logic object, which in turn drives the list adapter, the clipboard
 * and this widget. User actions and application notifications are mostly passed on to that logic,
 * while the screen itself handles presentation, alerts and the mouse pan. The views are made at
 * the first present(), so code that can run earlier checks list_ or panel_ first. Dismissing only
 * hides the screen, and its state remains for the next presentation.
 */
#include "audiolib/views/AudioLibraryViewController.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QMimeData>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>
#include <cmath>
#include <utility>

#include "audiolib/views/AudioLibraryIndicatorView.h"
#include "audiolib/views/AudioLibraryViewControllerList.h"
#include "midi/MidiPort.h"
#include "model/AppUtility.h"
#include "platform/clock/Clock.h"
#include "platform/foundation/NotificationCenter.h"

namespace nw::audiolib {

namespace {

constexpr const char* kWillResignActive = midi::kApplicationWillResignActiveNotification;
constexpr const char* kWillEnterForeground = midi::kApplicationWillEnterForegroundNotification;

}  // namespace

// "Copy Audio" on the desktop: the file's URI on the system clipboard as text/uri-list.
class AudioLibraryViewController::SystemClipboard final : public AudioLibraryClipboard {
public:
    void setFileURI(const std::string& fileURI) override {
        // The clipboard takes ownership of the mime data, so it must be on the heap and is not
        // deleted here.
        auto* mime = new QMimeData;
        mime->setUrls({QUrl(QString::fromStdString(fileURI))});
        QApplication::clipboard()->setMimeData(mime);
    }
};

AudioLibraryViewController::AudioLibraryViewController(std::map<std::string, std::string> soundCloudClientInfo,
                                                       QWidget* parent)
    : AudioLibraryViewController(std::move(soundCloudClientInfo), Environment{}, parent) {}

// Whatever the environment leaves out is filled in here: the default reachability, the shared file
// manager and the system clipboard. The order matters, as the client needs the player's stream
// player, and the logic needs the client, the files and the list adapter.
AudioLibraryViewController::AudioLibraryViewController(std::map<std::string, std::string> soundCloudClientInfo,
                                                       Environment environment, QWidget* parent)
    : QWidget(parent), env_(std::move(environment)) {
    // Hidden explicitly, because Qt would otherwise show a child together with its parent before
    // present() is called.
    setHidden(true);
    // Filled in before the client and the logic are made, so that both are given the same
    // reachability.
    if (!env_.service.reachability) env_.service.reachability = soundcloud::defaultReachability();
    player_ = std::make_unique<AudioLibraryPlayer>(env_.previewDriver);
    files_ = env_.fileManager ? env_.fileManager : &AudioLibraryFileManager::sharedManager();
    // The client gets the info whole; the screen keeps only the id, which
    // every streaming request carries, and the redirect address.
    if (const auto id = soundCloudClientInfo.find("clientID"); id != soundCloudClientInfo.end())
        soundCloudClientID_ = id->second;
    if (const auto r = soundCloudClientInfo.find("redirectURL"); r != soundCloudClientInfo.end())
        redirectURL_ = r->second;
    // The map is moved from here on, so the id and the redirect address have to be copied out
    // above.
    env_.service.clientInfo = std::move(soundCloudClientInfo);
    service_ = std::make_unique<soundcloud::SoundCloudManager>(env_.service, &player_->streamPlayer());
    env_.service.clientInfo.clear();
    // The environment's pointer does not own the clipboard; systemClipboard_ keeps the default one
    // alive.
    if (!env_.clipboard) {
        systemClipboard_ = std::make_unique<SystemClipboard>();
        env_.clipboard = systemClipboard_.get();
    }
    listAdapter_ = std::make_unique<ListAdapter>(*this);
    AudioLibraryLogic::Dependencies deps;
    deps.soundCloud = service_.get();
    deps.files = files_;
    deps.player = player_.get();
    deps.reachability = env_.service.reachability;
    deps.list = listAdapter_.get();
    deps.screen = this;
    deps.clipboard = env_.clipboard;
    deps.clientID = soundCloudClientID_;
    deps.device = libraryDeviceClass();
    deps.orientation = InterfaceOrientation::LandscapeRight;
    logic_ = std::make_unique<AudioLibraryLogic>(std::move(deps));
    // The logic hears the client, the player and the file database.
    player_->setDelegate(logic_.get());
    files_->setDelegate(logic_.get());
    service_->setDelegate(logic_.get());
    categoryViewVisible_ = true;
    voiceOverInJapanese_ = model::isJapaneseLanguage();
    auto& center = foundation::NotificationCenter::defaultCenter();
    std::weak_ptr<bool> alive = alive_;
    observerTokens_[0] = center.addObserver(kWillEnterForeground, [this, alive](const foundation::Notification&) {
        if (alive.lock()) applicationWillEnterForeground();
    });
    observerTokens_[1] = center.addObserver(kWillResignActive, [this, alive](const foundation::Notification&) {
        if (alive.lock()) applicationWillResignActive();
    });
}

// Observers and delegates are detached while the logic still exists, so no late callback reaches a
// half-destroyed screen. The database is saved before its delegate is cleared.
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
}

// Rebuilt from the client's settings, since the map given at construction was moved into the
// client. All three keys are present even when no redirect address was given; that value is then
// empty.
std::map<std::string, std::string> AudioLibraryViewController::soundCloudClientInfo() const {
    const auto& settings = service_->settings();
    return {{"clientID", settings.clientId}, {"clientSecret", settings.clientSecret}, {"redirectURL", redirectURL_}};
}

void AudioLibraryViewController::setSoundCloudAppID(const std::string& appID) { logic_->setSoundCloudAppID(appID); }

void AudioLibraryViewController::selectCategoryAtIndex(int index) {
    logic_->selectCategoryAtIndex(index);
    // Before the views are loaded there is no panel to mark; viewWillAppear() sets its selection
    // later.
    if (panel_) panel_->setSelectedCategoryIndex(index);
}

void AudioLibraryViewController::present(QWidget* over) {
    if (over) {
        // The filter has to come off the old host before setParent(), after which parentWidget()
        // already names the new one.
        if (parentWidget()) parentWidget()->removeEventFilter(this);
        setParent(over);
        setGeometry(over->rect());
        over->installEventFilter(this);  // a turned host turns the screen
    }
    // Loaded once and kept for later presentations; viewWillAppear() uses panel_ without a check,
    // so this must come first.
    if (!list_) loadView();
    presented_ = true;
    // Needed even if the screen was visible before, because setParent() hides a widget.
    show();
    raise();
    viewWillAppear();
}

void AudioLibraryViewController::dismiss() {
    presented_ = false;
    hide();
}

void AudioLibraryViewController::viewWillAppear() {
    panel_->update();
    panel_->setSelectedCategoryIndex(selectedCategoryIndexValue());
    if (!isTrackInfoViewVisible()) {
        logic_->viewWillAppear();
    } else {
        // The form going away on a phone keeps the list and its selection.
        if (service_->isAuthenticated()) logic_->updateSoundCloudUserInfo();
        logic_->updateBottomToolbarItems();
        logic_->deleteDownloadTemporaryFile();
    }
    updateForOrientation();
}

void AudioLibraryViewController::doneButtonDidTap() {
    logic_->doneButtonDidTap();
    dismiss();
}

bool AudioLibraryViewController::accessibilityPerformEscape() {
    // While the indicator is up, the gesture is refused and the screen stays open.
    if (indicator_ && indicator_->isShown()) return false;
    doneButtonDidTap();
    return true;
}

void AudioLibraryViewController::applicationWillResignActive() { logic_->applicationWillResignActive(); }

void AudioLibraryViewController::applicationWillEnterForeground() {
    // A screen that is dismissed or was never loaded does not refresh.
    if (presented_ && list_) logic_->refreshButtonDidTap();
}

void AudioLibraryViewController::showAlert(const AlertText& text) {
    // With neither title nor message nothing happens, and an alert already up stays. If just one
    // is given, the other is shown as an empty string.
    if (!text.title && !text.message) return;
    if (activeAlert_) {
        activeAlert_->hide();
        // Deletion waits for the event loop, since the old alert may still be handling an event
        // further up the call stack.
        activeAlert_->deleteLater();
        activeAlert_ = nullptr;
    }
    auto alert = std::make_unique<app::AlertController>(text.title.value_or(""), text.message.value_or(""),
                                                        app::AlertController::Style::Alert);
    alert->addAction({"OK", app::AlertAction::Style::Cancel, nullptr});
    activeAlert_ = alert.get();
    alert.release()->presentOn(this);
}

// The presented screen keeps covering its host when the host is resized.
bool AudioLibraryViewController::event(QEvent* e) {
    if (e->type() == QEvent::ParentChange && parentWidget()) setGeometry(parentWidget()->rect());
    return QWidget::event(e);
}

void AudioLibraryViewController::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // present() sets the geometry before the views are loaded, so a resize can arrive with nothing
    // to lay out.
    if (list_) updateForOrientation();
}

void AudioLibraryViewController::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
}

// The desktop's escape gesture is the Escape key.
void AudioLibraryViewController::keyPressEvent(QKeyEvent* e) {
    if (e->key() != Qt::Key_Escape) return QWidget::keyPressEvent(e);
    accessibilityPerformEscape();
    // Accepted even when the escape was refused, so the key does not travel on to the host.
    e->accept();
}

// The pan of the list and of the panel, from the mouse (or a touch Qt turns
// into one): a horizontal move of more than 8 points begins it; the velocity
// is that of the last move, on the process clock.
bool AudioLibraryViewController::eventFilter(QObject* watched, QEvent* e) {
    if (watched == parentWidget() && e->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        // The host still gets its own resize event.
        return false;
    }
    if ((watched != list_ && watched != panel_) || sideBySide()) return false;
    const auto type = e->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(e);
    // Positions are taken in the screen's coordinates, so the distance stays right even if the
    // watched view moves during the pan.
    const QPoint at = static_cast<QWidget*>(watched)->mapTo(this, mouse->position().toPoint());
    const double now = platform::clock().now();
    if (type == QEvent::MouseButtonPress) {
        pan_ = Pan{};
        pan_.tracking = true;
        pan_.start = at;
        pan_.startInList = list_->mapFrom(this, at);
        pan_.lastTime = now;
        return false;
    }
    if (!pan_.tracking) return false;
    const double tx = at.x() - pan_.start.x();
    if (type == QEvent::MouseMove) {
        if (!pan_.active) {
            // Small moves leave lastTime at the press, so the first velocity covers the whole time
            // since then: 12 points reached after 0.1 s gives 120 points per second. A move of
            // exactly 8 does not begin the pan.
            if (std::abs(tx) <= 8) return false;
            pan_.active = true;
            listViewDidPan(PanPhase::Began, tx, 0, pan_.startInList);
            if (!pan_.tracking) return false;  // the waveform strip's seek
        }
        const double dt = now - pan_.lastTime;
        // Two events at the same clock reading keep the previous velocity, which avoids a division
        // by zero. From 20 to 32 points in 0.016 s gives 750 points per second, negative when
        // moving left.
        if (dt > 0) pan_.velocity = (tx - pan_.lastX) / dt;
        pan_.lastX = tx;
        pan_.lastTime = now;
        listViewDidPan(PanPhase::Changed, tx, pan_.velocity, pan_.startInList);
        return true;
    }
    const bool active = pan_.active;
    pan_.tracking = false;
    pan_.active = false;
    // A press and release without a pan is left to the view, so it still works as a click; the
    // release of a pan is consumed.
    if (!active) return false;
    const double dt = now - pan_.lastTime;
    // A release at the position of the last move keeps that move's velocity instead of making it
    // zero, so a flick still ends with its speed.
    if (dt > 0 && tx != pan_.lastX) pan_.velocity = (tx - pan_.lastX) / dt;
    listViewDidPan(PanPhase::Ended, tx, pan_.velocity, pan_.startInList);
    return true;
}

}  // namespace nw::audiolib
