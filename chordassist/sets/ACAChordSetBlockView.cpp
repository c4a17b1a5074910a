/*
 * Shows one numbered chord-set block and turns taps, long presses and edit-menu choices into
 * changes of the record its delegate supplies. The block keeps no copy of its chord set: it looks
 * the set up again by index for each use, and ChordSetBlockLogic reads and edits it. What the
 * block does hold is a state, which picks the image, the visible labels, the menu items and the
 * meaning of a tap. Creating and deleting change the record first, then the state, and only then
 * tell the delegate. The edit menu is shared, so a visibility check covers whichever menu is open.
 */
#include "chordassist/sets/ACAChordSetBlockView.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFont>
#include <QPainter>
#include <QPointer>
#include <algorithm>
#include <iterator>

#include "app/controls/ControlImages.h"
#include "app/controls/gestures/LongPressGestureRecognizer.h"
#include "app/controls/gestures/TapGestureRecognizer.h"
#include "app/controls/views/ViewTags.h"
#include "app/shell/ViewHelpers.h"
#include "chordassist/store/AnalyzedData.h"
#include "model/AppUtility.h"
#include "model/store/ClipboardManager.h"

namespace nw::chordassist {

namespace {

// Sizes on a tablet and on a phone.
struct BlockMetrics {
    double numberInset, numberHeight, numberFont;
    double rangeInset, rangeTop, rangeHeight, rangeFont;
    // The length label has no top of its own: it starts where the range label ends, at 25 + 30 =
    // 55 on a tablet and 13 + 16 = 29 on a phone.
    double lengthHeight, lengthFont;
};
constexpr BlockMetrics kTablet{2, 24, 16, 10, 25, 30, 26, 18, 16};
constexpr BlockMetrics kPhone{1, 9, 9, 5, 13, 16, 14, 10, 10};
// The edit menu never points above this height on a tablet.
constexpr double kTabletMenuMinimumY = 70;

// The parent owns the label. The size is set in pixels, and a fraction is cut off.
QLabel* makeLabel(QWidget* parent, const QRect& frame, double pointSize, bool bold, Qt::Alignment alignment) {
    auto* label = new QLabel(parent);
    label->setGeometry(frame);
    QFont font = label->font();
    font.setPixelSize(static_cast<int>(pointSize));
    font.setBold(bold);
    label->setFont(font);
    label->setAlignment(alignment);
    label->setStyleSheet("color: white; background: transparent;");
    // The labels lie over the block, so they must let presses through to the gesture recognizers
    // attached to it.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// The edit menu's actions and what each does.
struct MenuAction {
    const char* action;
    void (ACAChordSetBlockView::*perform)();
};
// menuItems() drops an item whose action has no row here, so a new action needs a row as well as
// an entry from ChordSetBlockLogic.
constexpr MenuAction kMenuActions[] = {
    {kChordSetCutAction, &ACAChordSetBlockView::cutMenuDidSelect},
    {kChordSetCopyAction, &ACAChordSetBlockView::copyMenuDidSelect},
    {kChordSetPasteAction, &ACAChordSetBlockView::pasteMenuDidSelect},
    {kChordSetDeleteAction, &ACAChordSetBlockView::deleteMenuDidSelect},
};

// What assistive technology sees of a block: a button, unavailable while
// empty, selected while the screen has it selected (or plays it).
class ChordSetBlockAccessible : public QAccessibleWidget {
public:
    explicit ChordSetBlockAccessible(ACAChordSetBlockView* block) : QAccessibleWidget(block, QAccessible::Button) {}
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        const ChordSetBlockState blockState = static_cast<const ACAChordSetBlockView*>(widget())->state();
        state.disabled = blockState == kChordSetBlockStateEmpty;
        state.selectable = true;
        // Relies on the order of the enum: a state placed after Selected also reads as selected.
        state.selected = blockState >= kChordSetBlockStateSelected;
        return state;
    }
};

QAccessibleInterface* chordSetBlockAccessibleFactory(const QString&, QObject* object) {
    auto* block = dynamic_cast<ACAChordSetBlockView*>(object);
    // Qt offers objects of other classes here too; null leaves those to other factories.
    return block ? new ChordSetBlockAccessible(block) : nullptr;
}

// Before the first block is asked about: Qt keeps an object's interface once made.
void installChordSetBlockAccessible() {
    // A static initializer runs once, so building more blocks does not install the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(chordSetBlockAccessibleFactory);
        return true;
    }();
    (void)installed;
}

}  // namespace

ACAChordSetBlockView::ACAChordSetBlockView(const QRect& frame, std::int64_t index, QWidget* parent)
    : QWidget(parent),
      index_(index),
      imageDisabled_(app::deviceImage("nw_block_ACA_none.png")),
      imageEnabled_(app::deviceImage("nw_block_ACA_off.png")),
      imageSelected_(app::deviceImage("nw_block_ACA_on_stop.png")),
      imagePlaying_(app::deviceImage("nw_block_ACA_on_play.png")) {
    const bool phone = model::isPhone();
    const BlockMetrics& m = phone ? kPhone : kTablet;
    // As wide as the "none" image.
    const int width = imageDisabled_.isNull() ? frame.width() : imageDisabled_.width();
    // The frame's width counts only when the image is missing; its position and height always
    // apply.
    setGeometry(QRect(frame.topLeft(), QSize(width, frame.height())));
    installChordSetBlockAccessible();
    app::setViewTag(this, static_cast<int>(kChordSetBlockTagBase + index));
    setAttribute(Qt::WA_TranslucentBackground);

    numberLabel_ = makeLabel(this, QRect(static_cast<int>(m.numberInset), 0, width, static_cast<int>(m.numberHeight)),
                             m.numberFont, true, Qt::AlignLeft | Qt::AlignVCenter);
    numberLabel_->setText(QString::fromStdString(ChordSetBlockLogic::numberText(index)));
    // The inset comes off both sides: a block 100 wide leaves 80 for the labels on a tablet and 90
    // on a phone.
    const int labelWidth = width - static_cast<int>(2 * m.rangeInset);
    rangeLabel_ = makeLabel(this, QRect(static_cast<int>(m.rangeInset), static_cast<int>(m.rangeTop), labelWidth,
                                        static_cast<int>(m.rangeHeight)),
                            m.rangeFont, true, Qt::AlignCenter);
    app::setViewTag(rangeLabel_, kChordSetBlockRangeLabelTag);
    lengthLabel_ = makeLabel(this, QRect(static_cast<int>(m.rangeInset), static_cast<int>(m.rangeTop + m.rangeHeight),
                                         labelWidth, static_cast<int>(m.lengthHeight)),
                             m.lengthFont, false, Qt::AlignCenter);
    app::setViewTag(lengthLabel_, kChordSetBlockLengthLabelTag);
    rangeLabel_->hide();
    lengthLabel_->hide();

    tap_ = new app::TapGestureRecognizer([this](app::GestureRecognizer& r) { viewDidTap(r.locationIn(this)); });
    tap_->attach(this);
    longPress_ = new app::LongPressGestureRecognizer([this](app::GestureRecognizer& r) { viewDidTouchAndHold(r); });
    longPress_->attach(this);
    // Setting the accessible name can make Qt create the accessibility interface, so this has to
    // come after the factory is installed.
    updateAccessibilityLabelWithChordSetData(nullptr);
}

ACAChordSetBlockView::~ACAChordSetBlockView() { hideMenu(); }

// Null without a delegate. The const_cast is needed because the delegate takes a non-const block.
plist::Dictionary* ACAChordSetBlockView::record() const {
    return delegate_ ? delegate_->analyzedDataForChordSetBlockView(const_cast<ACAChordSetBlockView&>(*this)) : nullptr;
}

plist::Dictionary* ACAChordSetBlockView::chordSet() const { return ChordSetBlockLogic::chordSetAtIndex(record(), index_); }

const QImage& ACAChordSetBlockView::stateImage() const {
    switch (state_) {
        case kChordSetBlockStateSet: return imageEnabled_;
        case kChordSetBlockStateSelected: return imageSelected_;
        case kChordSetBlockStatePlaying: return imagePlaying_;
        default: return imageDisabled_;
    }
}

// An unchanged state returns at once, so new data under the same state does not reach the labels
// from here; update() refreshes them separately.
void ACAChordSetBlockView::setState(ChordSetBlockState state) {
    if (state == state_) return;
    const bool wasEmpty = state_ == kChordSetBlockStateEmpty;
    // Stored before the event goes out, because the accessibility interface reads state_ to
    // answer.
    state_ = state;
    QAccessible::State changed;
    // These flags name the states that may have changed, not their new values.
    changed.disabled = true;
    changed.selected = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
    if (wasEmpty && state != kChordSetBlockStateEmpty) {
        rangeLabel_->show();
        lengthLabel_->show();
    } else if (state == kChordSetBlockStateEmpty) {
        rangeLabel_->hide();
        lengthLabel_->hide();
    }
    // Null makes the function look the set up itself, or go without one when the block is now
    // empty.
    updateAccessibilityLabelWithChordSetData(nullptr);
    // Qualified because this class's own update() hides Qt's. That one rereads the record and
    // calls setState() again, while only a repaint is wanted here.
    QWidget::update();
}

void ACAChordSetBlockView::update() {
    // The state goes first, as the accessibility label rebuilt by the two calls below depends on
    // it.
    setState(ChordSetBlockLogic::stateOfChordSet(chordSet()));
    updateRangeLabel();
    updateLengthLabel();
}

void ACAChordSetBlockView::updateRangeLabel() {
    const plist::Dictionary* set = chordSet();
    if (!set) return;
    const QString text = QString::fromStdString(ChordSetBlockLogic::rangeText(set));
    rangeLabel_->setText(text);
    // The range's text shrinks to fit the label's width.
    QFont font = rangeLabel_->font();
    // Each fit starts from the full size, 26 on a tablet. Starting from the current font would
    // leave a short range small after a long one had shrunk it.
    font.setPixelSize(static_cast<int>((model::isPhone() ? kPhone : kTablet).rangeFont));
    rangeLabel_->setFont(app::fittedFont(font, text, rangeLabel_->width(), 0));
    updateAccessibilityLabelWithChordSetData(set);
}

void ACAChordSetBlockView::updateLengthLabel() {
    const plist::Dictionary* set = chordSet();
    if (!set) return;
    lengthLabel_->setText(QString::fromStdString(ChordSetBlockLogic::lengthText(set)));
    updateAccessibilityLabelWithChordSetData(set);
}

void ACAChordSetBlockView::updateAccessibilityLabelWithChordSetData(const plist::Dictionary* data) {
    if (!data && state_ != kChordSetBlockStateEmpty) data = chordSet();
    accessibilityLabel_ = ChordSetBlockLogic::accessibilityLabel(state_, data, model::isJapaneseLanguage());
    setAccessibleName(QString::fromStdString(accessibilityLabel_));
}

void ACAChordSetBlockView::resetTouchAndHold() {
    longPress_->setEnabled(false);
    longPress_->setEnabled(true);
}

bool ACAChordSetBlockView::isMenuVisible() const { return app::EditMenu::isVisible(); }

std::vector<app::MenuItem> ACAChordSetBlockView::menuItems() const {
    std::vector<app::MenuItem> items;
    const bool pastable = model::store::ClipboardManager::sharedManager().isChordSetPastable();
    // The shared menu outlives any one block: its items check that theirs is still there.
    QPointer<ACAChordSetBlockView> self(const_cast<ACAChordSetBlockView*>(this));
    for (const ChordSetBlockMenuItem& item : ChordSetBlockLogic::menuItems(state_, pastable)) {
        const auto* entry = std::find_if(std::begin(kMenuActions), std::end(kMenuActions),
                                         [&](const MenuAction& a) { return item.action == a.action; });
        if (entry == std::end(kMenuActions)) continue;
        const auto perform = entry->perform;
        items.push_back({QString::fromStdString(item.title), item.action, [self, perform] {
                             if (self) (self.data()->*perform)();
                         }});
    }
    return items;
}

// Asks the same logic as menuItems() afresh, so the answer follows the current state and
// clipboard.
bool ACAChordSetBlockView::canPerformAction(const std::string& action) const {
    const bool pastable = model::store::ClipboardManager::sharedManager().isChordSetPastable();
    const auto items = ChordSetBlockLogic::menuItems(state_, pastable);
    return std::any_of(items.begin(), items.end(),
                       [&](const ChordSetBlockMenuItem& item) { return item.action == action; });
}

void ACAChordSetBlockView::showMenuAtPoint(QPointF point) {
    if (isMenuVisible()) return;
    // On a tablet a tap at y = 40 gets its menu at y = 70; on a phone it stays at 40.
    if (!model::isPhone() && point.y() < kTabletMenuMinimumY) point.setY(kTabletMenuMinimumY);
    app::EditMenu::setItems(menuItems());
    app::EditMenu::showFrom(this, point);
}

void ACAChordSetBlockView::hideMenu() {
    if (isMenuVisible()) app::EditMenu::hide();
}

void ACAChordSetBlockView::copyMenuDidSelect() { ChordSetBlockLogic::copyChordSet(record(), index_); }

void ACAChordSetBlockView::pasteMenuDidSelect() {
    // The block's state and labels are not touched here; update() is what rereads the record.
    if (ChordSetBlockLogic::pasteChordSet(record(), index_) && delegate_) delegate_->didUpdatedAtIndex(*this, index_);
}

void ACAChordSetBlockView::deleteMenuDidSelect() {
    // When nothing was deleted, the state stays and the delegate hears nothing.
    if (!ChordSetBlockLogic::deleteChordSet(record(), index_)) return;
    setState(kChordSetBlockStateEmpty);
    if (!delegate_) return;
    delegate_->didDeleteAtIndex(*this, index_);
    delegate_->chordSetBlockDidSelect(nullptr);
}

void ACAChordSetBlockView::cutMenuDidSelect() {
    // A set the clipboard could not take stays where it is.
    if (ChordSetBlockLogic::copyChordSet(record(), index_)) deleteMenuDidSelect();
}

// The order of the checks decides what a tap does: an empty block creates a set, the playback zone
// starts playback, a block that is merely set asks to be selected, and one already selected or
// playing toggles the menu.
void ACAChordSetBlockView::viewDidTap(QPointF point) {
    if (!delegate_) return;
    if (state_ == kChordSetBlockStateEmpty) {
        if (!ChordSetBlockLogic::createChordSet(record(), index_, delegate_->measureIndexAtPlaybackPosition())) return;
        // Leaving the empty state shows the labels, which are then filled before the delegate is
        // told.
        setState(kChordSetBlockStateSet);
        updateRangeLabel();
        updateLengthLabel();
        delegate_->didCreateAtIndex(*this, index_);
        delegate_->chordSetBlockDidSelect(this);
        return;
    }
    // Only the height of the tap counts. As this precedes the selection check, a tap in the zone
    // plays an unselected block without asking for its selection here.
    if (ChordSetBlockLogic::isPlaybackTap(point.y(), model::isPhone())) {
        hideMenu();
        delegate_->chordSetBlockDidTapToStartPlayback(*this);
        return;
    }
    if (state_ == kChordSetBlockStateSet) {
        // The block only asks: state_ stays as it is until setState() is called.
        delegate_->chordSetBlockDidSelect(this);
        return;
    }
    // Selected: the edit menu opens and closes here. The block takes the focus
    // first, as the menu's responder.
    setFocus(Qt::OtherFocusReason);
    if (isMenuVisible()) hideMenu();
    else showMenuAtPoint(point);
}

void ACAChordSetBlockView::viewDidTouchAndHold(app::GestureRecognizer& recognizer) {
    if (state_ == kChordSetBlockStateEmpty) return;
    hideMenu();
    // The selection request comes only at the start of the press and ahead of didTouchAndHold(),
    // while the later stages of the gesture are just passed on.
    if (recognizer.state() == app::GestureState::Began && state_ == kChordSetBlockStateSet && delegate_)
        delegate_->chordSetBlockDidSelect(this);
    if (delegate_) delegate_->didTouchAndHold(*this, recognizer);
}

void ACAChordSetBlockView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QImage& image = stateImage();
    // Without an image nothing is painted, but the labels are child widgets and still appear. With
    // one, an image 60 high in a block 90 high is drawn from y = 30.
    if (image.isNull()) return;
    // At the bottom, at the image's point size.
    painter.drawImage(QPointF(0, height() - image.height()), image);
}

}  // namespace nw::chordassist
