/*
 * Shows the chosen item on the menu and opens a list of all items on a layer over the window's
 * root. Items, their count and their spoken texts come from the delegate, which is asked again
 * whenever the list is loaded. A tap on the menu opens the list; a tap on a row reports it to the
 * delegate and closes the list, and a tap beside the list just closes it. Choosing a row does not
 * change the menu by itself: the value shown is set through setSelectedItemIndex.
 */
#include "app/controls/menus/PulldownMenu.h"

#include <QTransform>
#include <algorithm>

#include "app/controls/ControlImages.h"
#include "app/controls/menus/PulldownListFrame.h"
#include "app/controls/gestures/TapGestureRecognizer.h"
#include "app/shell/Accessibility.h"
#include "app/shell/AppWindow.h"
#include "app/shell/ViewHelpers.h"
#include "model/AppUtility.h"

namespace nw::app {

namespace {
const QColor kSelectedRow = QColor::fromRgbF(0, 0.43f, 0.96f, 1);
const QColor kOddRow = QColor::fromRgbF(0.25f, 0.25f, 0.25f, 1);
}  // namespace

PulldownMenu::PulldownMenu(const QRect& frame, QWidget* parent) : QWidget(parent) {
    setGeometry(frame);
    const bool phone = model::isPhone();
    valueLabel_ = new QLabel(this);
    valueLabel_->setGeometry(rect());
    valueLabel_->setAlignment(Qt::AlignCenter);
    QFont f = valueLabel_->font();
    f.setBold(true);
    f.setPixelSize(phone ? 14 : 20);
    valueLabel_->setFont(f);
    valueLabel_->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
    valueImageView_ = new QLabel(this);
    valueImageView_->setGeometry((width() - height()) / 2, 0, height(), height());
    tap_ = new TapGestureRecognizer([this](GestureRecognizer&) { viewDidTap(); });
    tap_->attach(this);
    setAccessibleName(QStringLiteral("Pull-down Menu"));
}

PulldownMenu::~PulldownMenu() {
    if (backgroundTap_) backgroundTap_->setDelegate(nullptr);
    delete menuBackground_.data();  // it lies on the root, not on the menu
}

// No delegate or a negative count gives 0, so loops over the items don't run and the delegate is
// not asked for a row.
std::int64_t PulldownMenu::itemCount() {
    return delegate_ ? std::max<std::int64_t>(0, delegate_->numberOfItemsOnPulldownMenu(*this)) : 0;
}

// The index is kept even when it is out of range; the menu then reads "(Unknown)". The delegate's
// didSelectItemAtIndex is not called from here, so a delegate can call this from that notice
// without a loop.
void PulldownMenu::setSelectedItemIndex(std::int64_t index) {
    selectedItemIndex_ = index;
    const PulldownItem item = delegate_ && index >= 0 && index < itemCount() ? delegate_->itemAtIndex(*this, index)
                                                                             : PulldownItem{};
    if (std::holds_alternative<std::monostate>(item)) {
        valueLabel_->setText(QStringLiteral("(Unknown)"));
        valueImageView_->clear();
    } else if (const auto* text = std::get_if<QString>(&item)) {
        valueLabel_->setText(*text);
        valueImageView_->clear();
    } else {
        // The menu's picture is asked for separately, so it can differ from the one in the list.
        // It is centred: a 30 x 20 picture on a 200 x 40 menu lands at (85, 10).
        const QImage image = delegate_->valueImageAtIndex(*this, index);
        valueImageView_->setPixmap(QPixmap::fromImage(image));
        const QSizeF s = pointSize(image);
        valueImageView_->setGeometry(static_cast<int>((width() - s.width()) / 2),
                                     static_cast<int>((height() - s.height()) / 2), static_cast<int>(s.width()),
                                     static_cast<int>(s.height()));
        valueLabel_->setText(QString());
    }
    // This comes last because the fallback reads the label's text, which the branches above have
    // just set.
    const auto spoken = delegate_ ? delegate_->voiceOverTextAtIndex(*this, index) : std::nullopt;
    setAccessibleDescription(spoken ? *spoken : valueLabel_->text());
}

void PulldownMenu::setBackgroundColor(const QColor& background, const QColor& text) {
    // A plain child widget does not paint its palette's window colour unless it is told to fill
    // its background.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, background);
    setPalette(p);
    valueLabel_->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(text.name(QColor::HexArgb)));
}

// The colours are just stored. The background is read when the list is built and the text colour
// at each reload, so set the background before the list first opens.
void PulldownMenu::setItemListBackgroundColor(const QColor& background, const QColor& text) {
    listBackground_ = background;
    itemTextColor_ = text;
}

void PulldownMenu::setTextAlignment(Qt::Alignment alignment) { valueLabel_->setAlignment(alignment | Qt::AlignVCenter); }

void PulldownMenu::buildList(QWidget* root) {
    const bool phone = model::isPhone();
    menuBackground_ = new TouchBlockingView(root);
    menuBackground_->hide();
    listTable_ = new QListWidget(menuBackground_);
    listTable_->setFrameShape(QFrame::NoFrame);
    listTable_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listTable_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    listTable_->setStyleSheet(QStringLiteral("QListWidget { background: %1; border: %2px solid rgb(128, 128, 128); }"
                                             "QListWidget::item:selected { background: %3; }")
                                  .arg(listBackground_.name(QColor::HexArgb))
                                  .arg(phone ? 1 : 2)
                                  .arg(kSelectedRow.name()));
    // itemClicked comes from a click, not from setCurrentRow, so marking the selected row on
    // opening does not report a choice.
    QObject::connect(listTable_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const int row = listTable_->row(item);
        if (delegate_) delegate_->didSelectItemAtIndex(*this, row);
        setItemListVisible(false);
    });
    backgroundTap_ = new TapGestureRecognizer([this](GestureRecognizer&) { backgroundDidTap(); });
    backgroundTap_->setDelegate(this);
    backgroundTap_->attach(menuBackground_);
}

// Taps on the list are refused here so that its rows get them; otherwise a tap on a row would also
// count as one on the background.
bool PulldownMenu::shouldReceiveTouch(GestureRecognizer&, const Touch& touch) {
    if (!listTable_ || !menuBackground_) return true;
    return !listTable_->geometry().contains(touch.locationIn(menuBackground_).toPoint());
}

// The list must have been built. Font and alignment are copied from the value label, so a change
// made there reaches the rows at the next reload.
void PulldownMenu::reloadList() {
    listTable_->clear();
    const bool phone = model::isPhone();
    const int rowHeight = static_cast<int>(PulldownListFrame::rowHeight(phone));
    const int side = phone ? 32 : 40;
    const std::int64_t n = itemCount();
    for (std::int64_t i = 0; i < n; ++i) {
        auto* cell = new QListWidgetItem(listTable_);
        cell->setSizeHint(QSize(0, rowHeight));
        cell->setFont(valueLabel_->font());
        cell->setForeground(itemTextColor_);
        cell->setTextAlignment(valueLabel_->alignment());
        // Even rows black, odd rows dark grey.
        cell->setBackground(i % 2 ? kOddRow : QColor(Qt::black));
        const PulldownItem item = delegate_->itemAtIndex(*this, i);
        if (const auto* text = std::get_if<QString>(&item)) {
            cell->setText(*text);
        } else if (const auto* image = std::get_if<QImage>(&item)) {
            cell->setIcon(QIcon(QPixmap::fromImage(*image)));
            if (containsImage_) listTable_->setIconSize(QSize(side, side));
        }
        const auto spoken = delegate_->voiceOverTextAtIndex(*this, i);
        cell->setData(Qt::AccessibleTextRole, spoken ? *spoken : cell->text());
    }
}

// Calling this with true while the list is open is allowed: it places the list again and reloads
// it, which updateMenuPosition relies on. The delegate then hears of the appearance once more.
void PulldownMenu::setItemListVisible(bool visible) {
    AppWindow* window = AppWindow::keyWindow();
    QWidget* root = window ? window->rootView() : nullptr;
    if (!visible) {
        // A list that is already closed sends no second notice to the delegate.
        if (!isItemListVisible()) return;
        if (delegate_) delegate_->pulldownMenuListWillDisappear(*this);
        menuBackground_->hide();
        Accessibility::postScreenChanged(nullptr);
        return;
    }
    if (!root) return;
    // The layer belongs to one root. If the key window's root has changed, the old layer goes, its
    // list with it, and both are built anew on the current root.
    if (!menuBackground_ || menuBackground_->parentWidget() != root) {
        delete menuBackground_.data();
        buildList(root);
    }
    menuBackground_->setGeometry(root->rect());
    const bool phone = model::isPhone();
    PulldownListFrame f;
    // The menu's visible position: scroll views move their content, so the
    // mapping already takes their offsets off.
    f.menuOnScreen = mapTo(root, QPoint(0, 0));
    f.menuWidth = width();
    f.menuHeight = height();
    f.backgroundHeight = root->height();
    // Counted from the delegate now, not from the rows as last loaded, so a
    // menu whose items changed opens at its new height.
    f.rowCount = itemCount();
    f.phone = phone;
    f.pullingDown = pullingDown_;
    // The layer fills the root from its origin, so a frame worked out in the root's coordinates
    // fits the list unchanged.
    listTable_->setGeometry(f.frame().toRect());
    if (delegate_) delegate_->pulldownMenuListWillAppear(*this);
    menuBackground_->show();
    // The rows are loaded after the delegate's notice, so item texts it refreshes there are the
    // ones shown.
    reloadList();
    menuBackground_->raise();
    // A selected index without a row selects nothing.
    if (selectedItemIndex_ >= 0 && selectedItemIndex_ < listTable_->count())
        listTable_->setCurrentRow(static_cast<int>(selectedItemIndex_), QItemSelectionModel::ClearAndSelect);
    else
        listTable_->clearSelection();
}

// Before the first opening there is no list to refill, and opening loads the rows anyway. The
// list's frame is not worked out again here.
void PulldownMenu::updateItemList() {
    if (listTable_) reloadList();
}

void PulldownMenu::updateMenuPosition() {
    if (isItemListVisible()) setItemListVisible(true);
}

void PulldownMenu::viewDidTap() {
    if (isViewVisible(this)) showItemList();
}

void PulldownMenu::backgroundDidTap() { setItemListVisible(false); }

void PulldownMenu::accessibilityIncrement() {
    // The last item has no successor, so nothing happens there. Otherwise the delegate is told of
    // the next index, and selectedItemIndex_ itself is left alone.
    if (delegate_ && selectedItemIndex_ != itemCount() - 1)
        delegate_->didSelectItemAtIndex(*this, selectedItemIndex_ + 1);
}

void PulldownMenu::accessibilityDecrement() {
    if (delegate_ && selectedItemIndex_ != 0) delegate_->didSelectItemAtIndex(*this, selectedItemIndex_ - 1);
}

// ---- The app's styled menu ----

NoteweavePulldownMenu::NoteweavePulldownMenu(const QRect& frame, double iconOffsetY, QWidget* parent)
    : PulldownMenu(frame, parent), iconView_(new QLabel(this)), icon_(deviceImage("nw_LCD_pulldown_on.png")) {
    const bool phone = model::isPhone();
    iconView_->setPixmap(QPixmap::fromImage(icon_));
    // The casts drop fractions: 6.5 becomes 6, and on a phone an offset of 1.5 gives 10 + 1.5 =
    // 11.5, thus 11.
    iconView_->setGeometry(static_cast<int>(phone ? 6.5 : 8), static_cast<int>((phone ? 10 : 17) + iconOffsetY),
                           icon_.width(), icon_.height());
    setItemListBackgroundColor(Qt::black, Qt::white);
    setIconActive(false);
}

// The direction is looked at when the icon is switched on, not in the constructor, so an owner can
// still choose an upward menu after building it, before the first activation.
void NoteweavePulldownMenu::setIconActive(bool active) {
    if (active && !pullingDown() && !iconTurned_) {
        // An upward menu's arrow points up; once turned it stays turned.
        iconView_->setPixmap(QPixmap::fromImage(icon_.transformed(QTransform().rotate(180))));
        iconTurned_ = true;
    }
    iconView_->setVisible(active);
}

}  // namespace nw::app
