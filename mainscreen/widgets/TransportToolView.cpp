/*
 * Connects the transport bar's buttons to two helpers and draws what they decide. Playback,
 * recording, undo and exit taps go to actions_, pop-up taps to balloons_; both report back to this
 * view, which passes the reports on to delegate_. Which controls show follows from
 * transportVisibility, fed with the bar type, the edit target, the device and the last recState_.
 * Each call that changes balloons_ is followed by applyBalloonButtons, which copies its flags to
 * the buttons. The constructor makes both balloons and registers two observers, and the destructor
 * undoes all of this.
 */
#include "mainscreen/widgets/TransportToolView.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include "app/controls/ControlImages.h"
#include "app/controls/knobs/CustomButton.h"
#include "app/controls/lamps/MidiIndicatorView.h"
#include "app/controls/views/ViewTags.h"
#include "mainscreen/widgets/PortMidiLamps.h"
#include "model/AppModel.h"
#include "model/AppUtility.h"
#include "model/ModelManager.h"
#include "model/UndoRedoManager.h"
#include "platform/foundation/NotificationCenter.h"

namespace nw::mainscreen {

using app::CustomButton;

namespace {

// Whoever posts this name makes the bar close its config balloon, without needing a pointer to the
// bar.
constexpr const char* kDismissConfigBalloonNotification = "dismiss_config_balloon";

// True for the two targets with recorded content; the result goes into the TransportContext beside
// the target itself.
bool holdsMidiData(std::int32_t editTarget) {
    return editTarget == model::kEditTargetMidiData || editTarget == model::kEditTargetSongBlock;
}

// Rewind and fast forward act on the press itself, not on the button's
// pressed signal, which a drag back onto the button sends again.
class SeekPressFilter : public QObject {
public:
    SeekPressFilter(QObject* parent, std::function<void()> pressed) : QObject(parent), pressed_(std::move(pressed)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Qt reports the second press of a quick pair as a double click, so both types count;
        // otherwise every other fast tap would be lost. A filter sees the event before the widget
        // does, even on a disabled widget, hence the test of isEnabled.
        if ((event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
            static_cast<QWidget*>(watched)->isEnabled())
            pressed_();
        // The event is never consumed, so the button still handles the press itself and later
        // sends the released signal that ends the hold.
        return false;
    }

private:
    std::function<void()> pressed_;
};

}  // namespace

// `links` is moved away by the first initialiser, so those after it read links_. Members are set
// up in the order of their declaration, so links_ must be declared before actions_, and phone_
// before balloons_.
TransportToolView::TransportToolView(TransportToolViewLinks links, QWidget* parent)
    : QWidget(parent),
      links_(std::move(links)),
      phone_(model::isPhone()),
      actions_(links_.sequencer, links_.models, *this, links_.editTarget),
      balloons_(*this, phone_) {
    // Must come first: everything below uses the buttons and lamps_ that it makes.
    build();

    const QPointF selectionOrigin = phone_ ? QPointF(model::isShortPhoneScreen() ? 74 : 115, 24) : QPointF(398, 28);
    selectionView_ =
        new SelectionSettingsView(selectionOrigin, app::deviceImage("nw_bg_popup_select.png"), links_.viewStates);
    // balloonViewWillDisappear recognises the selection balloon by this tag.
    app::setViewTag(selectionView_, kTransportSelectionBalloonTag);
    selectionView_->setDelegate(this);
    configBalloon_ = new app::ConfigBalloonView();
    configBalloon_->setDelegate(this);

    PortMidiLamps::forPort(links_.midiPort).follow(lamps_);

    // The buttons' actions.
    auto tap = [](CustomButton* b, std::function<void()> f) {
        b->setAction([f = std::move(f)](CustomButton&) { f(); });
    };
    for (CustomButton* play : {longPlay_, shortPlay_}) {
        tap(play, [this, play] {
            // Set before playTapped, because the report that playback is starting hands this
            // button to the delegate.
            tappedPlay_ = play;
            actions_.playTapped();
            // The look is read back from the actions rather than flipped, so it stays right when a
            // tap starts nothing.
            updatePlayButtonState();
        });
    }
    tap(rec_, [this] { actions_.recordTapped(); });
    // The standby button does the same as the record button; which of the two the user sees
    // depends on the record state.
    tap(recReady_, [this] { actions_.recordTapped(); });
    tap(recKeyboard_, [this] {
        if (delegate_) delegate_->transportToolViewRecKeyboardButtonDidTap(*this, *recKeyboard_);
    });
    tap(buttonWithTag(kTransportTopTag), [this] { actions_.topTapped(); });
    for (auto [tag, direction] : {std::pair{kTransportRewindTag, kSeekingRewind},
                                  std::pair{kTransportFastForwardTag, kSeekingForward}}) {
        CustomButton* b = buttonWithTag(tag);
        // The filter is a child of its button and is deleted with it.
        b->installEventFilter(new SeekPressFilter(b, [this, direction] { actions_.seekPressed(direction); }));
        // Drag exit and touch up inside both end the hold; a second end finds it idle.
        QObject::connect(b, &QAbstractButton::released, this, [this] {
            if (actions_.seekRepeat().seekingState() != kSeekingIdle) actions_.seekReleased();
        });
    }
    tap(undo_, [this] { actions_.undoTapped(); });
    tap(redo_, [this] { actions_.redoTapped(); });
    tap(buttonWithTag(kTransportSelectionTag), [this] {
        balloons_.selectionButtonTapped();
        applyBalloonButtons();
    });
    tap(buttonWithTag(kTransportProjectTag), [this] {
        balloons_.projectButtonTapped();
        applyBalloonButtons();
    });
    tap(buttonWithTag(kTransportAppSettingsTag), [this] {
        balloons_.appButtonTapped();
        applyBalloonButtons();
    });
    for (auto [tag, overdub] : {std::pair{kTransportReplaceTag, false}, std::pair{kTransportOverdubTag, true}}) {
        // The record mode changes on the press, through the signal, not through setAction like the
        // other taps.
        QObject::connect(buttonWithTag(tag), &QAbstractButton::pressed, this, [this, overdub] {
            actions_.recModeTapped(overdub);
        });
    }
    tap(buttonWithTag(kTransportExitTag), [this] { actions_.exitTapped(); });
    // The chord and tool buttons are looked up with a null check, here and in the methods below.
    // The other tags are used unchecked, so every layout must contain them.
    if (CustomButton* chord = buttonWithTag(kTransportChordTag)) {
        tap(chord, [this, chord] {
            if (phone_ && delegate_) delegate_->transportToolViewChordButtonDidTap(*this, *chord);
        });
    }
    if (CustomButton* tool = buttonWithTag(kTransportToolTag)) {
        tap(tool, [this] {
            balloons_.toolButtonTapped();
            applyBalloonButtons();
        });
    }

    auto& center = foundation::NotificationCenter::defaultCenter();
    undoObserver_ = center.addObserver(model::kChangedUndoRedoCountNotification,
                                       [this](const foundation::Notification&) { undoRedoCountDidChange(); });
    dismissObserver_ = center.addObserver(kDismissConfigBalloonNotification, [this](const foundation::Notification&) {
        balloons_.dismissConfigBalloon();
        applyBalloonButtons();
    });

    // Undo and redo start disabled and follow the manager's counts once a count notification
    // arrives.
    setUndoButtonEnabled(false);
    setRedoButtonEnabled(false);
    applyBalloonButtons();
    updateButtonVisibilities();
}

// Everything that could call back into the bar is detached before its members go: first the
// observers, whose lambdas capture this view, then a running seek, the lamps and the balloons.
TransportToolView::~TransportToolView() {
    auto& center = foundation::NotificationCenter::defaultCenter();
    center.removeObserver(undoObserver_);
    center.removeObserver(dismissObserver_);
    actions_.cancelSeek();
    // Only the view is detached; the lamp set stays registered with the port, whose threads may go
    // on using it.
    PortMidiLamps::forPort(links_.midiPort).unfollow(lamps_);
    if (selectionView_) {
        // Cleared before the delete, so that a balloon closing while it is destroyed cannot report
        // to a bar that is itself being destroyed.
        selectionView_->setDelegate(nullptr);
        delete selectionView_.data();
    }
    if (configBalloon_) {
        configBalloon_->setDelegate(nullptr);
        delete configBalloon_.data();
    }
}

void TransportToolView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(34, 36, 42));
    // A lighter line one pixel high along the bottom edge.
    p.fillRect(QRect(0, height() - 1, width(), 1), QColor(70, 74, 82));
}

// The cast is needed because the tag search is given a non-const view. A tag that belongs to no
// CustomButton gives null.
CustomButton* TransportToolView::buttonWithTag(int tag) const {
    return dynamic_cast<CustomButton*>(app::viewWithTag(const_cast<TransportToolView*>(this), tag));
}

// Only the visibilities are refreshed here; the play, record and time looks wait for update().
void TransportToolView::setType(std::int32_t type) {
    actions_.setType(type);
    updateButtonVisibilities();
}

void TransportToolView::setSequencerUndoable(bool on) {
    // When the actions answer false, the current images stay.
    if (!actions_.setSequencerUndoable(on)) return;
    setStem(undo_, on ? seqUndo_ : modelUndo_);
    setStem(redo_, on ? seqRedo_ : modelRedo_);
}

// Hides QWidget::update, so a plain update() on this class refreshes the controls instead of
// scheduling a repaint. The record state is set to off before updateButtonVisibilities runs,
// because that method reads recState_ to decide on the standby button.
void TransportToolView::update() {
    updatePlayButtonState();
    updateWithRecState(sequencer::kRecStateOff);
    updateRecMode();
    updateButtonVisibilities();
    updateTimeLabel();
}

// The count-in already shows as playing. Both play buttons are set, so switching between the wide
// and the narrow one keeps the look.
void TransportToolView::updatePlayButtonState() {
    const bool on = actions_.isPlayingOrCountingIn();
    longPlay_->setSelected(on);
    shortPlay_->setSelected(on);
}

void TransportToolView::updateWithRecState(std::int32_t recState) {
    // Kept for updateButtonVisibilities, which runs at other times and has no state passed to it.
    // In standby, state 1, the look shows recReady_, disables the locate buttons and shows the
    // mask.
    recState_ = recState;
    const RecStateLook look = recStateLook(recState);
    recReady_->setVisible(look.standbyShown);
    rec_->setSelected(look.recordSelected);
    for (int tag : {kTransportTopTag, kTransportRewindTag, kTransportFastForwardTag, kTransportChordTag})
        if (CustomButton* b = buttonWithTag(tag)) b->setEnabled(look.locateEnabled);
    recModeMask_->setVisible(look.modeMaskShown);
}

// One flag drives both buttons, so exactly one of them is selected.
void TransportToolView::updateRecMode() {
    const bool replace = actions_.replaceSelected();
    buttonWithTag(kTransportReplaceTag)->setSelected(replace);
    buttonWithTag(kTransportOverdubTag)->setSelected(!replace);
}

void TransportToolView::updateButtonVisibilities() {
    // The target is asked for anew on each call, so after a change of target the bar is right only
    // once this method has run. On a phone, type 2 with target 2 gives the record button with
    // phrase images, the narrow play button, the two modes, chord and exit.
    const std::int32_t target = links_.editTarget();
    const TransportVisibility v = transportVisibility(TransportContext{type(), target, holdsMidiData(target), phone_, recState_});
    recKeyboard_->setVisible(v.recKeyboard);
    setStem(recKeyboard_, v.recKeyboardUsesRecPair ? recKeyboardPair_ : keyboard_);
    rec_->setVisible(v.record);
    // With None the button keeps the images it had.
    if (v.recordImages != RecordImages::None)
        setStem(rec_, v.recordImages == RecordImages::Phrase ? phraseRec_ : songRec_);
    recReady_->setVisible(v.recordStandby);
    longPlay_->setVisible(v.widePlay);
    shortPlay_->setVisible(v.narrowPlay);
    lamps_->setVisible(v.midiLamps);
    buttonWithTag(kTransportSelectionTag)->setVisible(v.selection);
    buttonWithTag(kTransportProjectTag)->setVisible(v.projectSettings);
    CustomButton* appSettings = buttonWithTag(kTransportAppSettingsTag);
    appSettings->setVisible(v.appSettings);
    appSettings->setEnabled(v.appSettingsEnabled);
    buttonWithTag(kTransportReplaceTag)->setVisible(v.recordModes);
    buttonWithTag(kTransportOverdubTag)->setVisible(v.recordModes);
    if (CustomButton* chord = buttonWithTag(kTransportChordTag)) chord->setVisible(v.chord);
    buttonWithTag(kTransportExitTag)->setVisible(v.exit);
}

void TransportToolView::updateTimeLabel() { timeLabel_->setText(QString::fromStdString(actions_.timeLabel())); }

// No value blanks the label. Whatever is set here lasts until the next updateTimeLabel.
void TransportToolView::setTimeLabelValue(const std::optional<std::string>& text) {
    timeLabel_->setText(text ? QString::fromStdString(*text) : QString());
}

void TransportToolView::setUndoButtonEnabled(bool enabled) { undo_->setEnabled(enabled); }
void TransportToolView::setRedoButtonEnabled(bool enabled) { redo_->setEnabled(enabled); }
// This look and the one set below hold only until the next applyBalloonButtons, which sets both
// again from the balloons' flags.
void TransportToolView::setProjectConfigButtonOn(bool on) { buttonWithTag(kTransportProjectTag)->setSelected(on); }
void TransportToolView::setAppConfigButtonOn(bool on) { buttonWithTag(kTransportAppSettingsTag)->setSelected(on); }

void TransportToolView::setChordButtonEnabled(bool enabled) {
    if (CustomButton* chord = buttonWithTag(kTransportChordTag)) chord->setEnabled(enabled);
}
void TransportToolView::setChordButtonOn(bool on) {
    if (CustomButton* chord = buttonWithTag(kTransportChordTag)) chord->setSelected(on);
}

void TransportToolView::updateSelectionConfigButtonForView(std::int32_t code) {
    // The balloon applies the rule to its own actions, and its answer decides whether the button
    // that opens it can be used.
    buttonWithTag(kTransportSelectionTag)->setEnabled(selectionView_->applySelectionTarget(code));
}

void TransportToolView::showAppConfigView() {
    CustomButton* appSettings = buttonWithTag(kTransportAppSettingsTag);
    // isHidden tells whether the button itself was hidden; isVisible would also be false while a
    // parent is not on screen.
    balloons_.showAppConfigView(appSettings != nullptr && !appSettings->isHidden());
    applyBalloonButtons();
}

// The seek is stopped first, since a detached bar may get no release to end the hold. Taking the
// parent away hides the widget but does not delete it, so its owner must still do that.
void TransportToolView::removeFromSuperview() {
    actions_.cancelSeek();
    setParent(nullptr);
}

// Sets every look from the flags each time, so it can be called again without harm. The tool flags
// also switch between the transport area and the tool area.
void TransportToolView::applyBalloonButtons() {
    const TransportBalloonButtons& b = balloons_.buttons();
    buttonWithTag(kTransportSelectionTag)->setSelected(b.selectionSelected);
    buttonWithTag(kTransportProjectTag)->setSelected(b.projectSelected);
    buttonWithTag(kTransportAppSettingsTag)->setSelected(b.appSelected);
    if (CustomButton* tool = buttonWithTag(kTransportToolTag)) tool->setSelected(b.toolSelected);
    transportView_->setVisible(b.transportAreaShown);
    toolView_->setVisible(b.toolAreaShown);
}

void TransportToolView::undoRedoCountDidChange() {
    // The counts come from the manager, not from the notification, so the buttons match its
    // present state.
    const model::UndoRedoManager& undo = model::UndoRedoManager::sharedManager();
    setUndoButtonEnabled(undo.undoCount() > 0);
    setRedoButtonEnabled(undo.redoCount() > 0);
}

// ---- What the flows and the balloons report ----

void TransportToolView::playbackLocationDidChange() {
    if (delegate_) delegate_->transportToolViewDidChangePlaybackLocation(*this);
}

void TransportToolView::playbackWillStartWithPlayButton() {
    // Before the first tap on a play button tappedPlay_ is null; the narrow button then stands in,
    // because the delegate takes a reference.
    if (delegate_) delegate_->transportToolViewDidStartPlaybackWithPlayButton(*this, tappedPlay_ ? *tappedPlay_ : *shortPlay_);
}

void TransportToolView::exitDidTap() {
    if (delegate_) delegate_->transportToolViewExitButtonDidTap(*this, *buttonWithTag(kTransportExitTag));
}

// Without a balloon the answer is false, which tells balloons_ that nothing opened.
bool TransportToolView::showSelectionBalloon() { return selectionView_ && selectionView_->show(); }
bool TransportToolView::showConfigBalloon(bool projectSettings) {
    return configBalloon_ && configBalloon_->showForProjectSettings(projectSettings);
}
void TransportToolView::hideSelectionBalloon() {
    if (selectionView_) selectionView_->hide();
}
void TransportToolView::hideConfigBalloon() {
    if (configBalloon_) configBalloon_->hide();
}
void TransportToolView::configBalloonDidAppear(bool projectSettings) {
    if (delegate_) delegate_->transportToolViewConfigBalloonDidAppear(*this, projectSettings);
}
void TransportToolView::configBalloonDidDisappear() {
    if (delegate_) delegate_->configBalloonDidDissapearOnTransportToolView(*this);
}

// This method and the six after it turn the balloon's reports into the bar's own: the delegate
// gets the bar in place of the balloon, with the tapped button unchanged.
void TransportToolView::selectionSettingsViewToStartButtonDidTap(SelectionSettingsView&, CustomButton& b) {
    if (delegate_) delegate_->transportToolViewSelectionToStartButtonDidTap(*this, b);
}
void TransportToolView::selectionSettingsViewToEndButtonDidTap(SelectionSettingsView&, CustomButton& b) {
    if (delegate_) delegate_->transportToolViewSelectionToEndButtonDidTap(*this, b);
}
void TransportToolView::selectionSettingsViewPartButtonDidTap(SelectionSettingsView&, CustomButton& b) {
    if (delegate_) delegate_->transportToolViewSelectionPartButtonDidTap(*this, b);
}
void TransportToolView::selectionSettingsViewNoteButtonDidTap(SelectionSettingsView&, CustomButton& b) {
    if (delegate_) delegate_->transportToolViewSelectionNoteButtonDidTap(*this, b);
}
void TransportToolView::selectionSettingsViewInvertButtonDidTap(SelectionSettingsView&, CustomButton& b) {
    if (delegate_) delegate_->transportToolViewSelectionInvertButtonDidTap(*this, b);
}
void TransportToolView::selectionSettingsViewAllButtonDidTap(SelectionSettingsView&, CustomButton& b) {
    if (delegate_) delegate_->transportToolViewSelectionAllButtonDidTap(*this, b);
}
void TransportToolView::selectionSettingsViewNoneButtonDidTap(SelectionSettingsView&, CustomButton& b) {
    if (delegate_) delegate_->transportToolViewSelectionNoneButtonDidTap(*this, b);
}

void TransportToolView::balloonViewWillDisappear(app::BalloonView& balloon) {
    // Balloons with another tag are ignored; the config balloon reports its closing through the
    // method below.
    if (app::viewTag(&balloon) != kTransportSelectionBalloonTag) return;
    balloons_.selectionBalloonWillDisappear();
    applyBalloonButtons();
}

void TransportToolView::configBalloonViewWillDisappear(app::ConfigBalloonView&) {
    // Keeps the buttons in step when the balloon closes by other means than a tap on its button.
    balloons_.configBalloonWillDisappear();
    applyBalloonButtons();
}

}  // namespace nw::mainscreen
