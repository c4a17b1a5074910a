/*
 * A stepper whose middle third opens a list of the values, grouped in categories that a delegate
 * supplies. Side presses use the base's repeat; a lift in the middle leads to showParameterList(),
 * which builds the list widget once, refills it at each opening and shows it over the root view on
 * a phone or as a pop-up otherwise. The value is one index across the categories, and index()
 * supplies the conversion to and from a category and row. A clicked row comes back through
 * rowChosen() and reaches action_ by way of the base.
 */
#include "app/controls/steppers/ParameterIncDecListView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/controls/ControlImages.h"
#include "app/controls/steppers/ParameterIncDecLogic.h"
#include "app/controls/gestures/SlideGestureRecognizer.h"
#include "app/shell/Accessibility.h"
#include "app/shell/AppWindow.h"
#include "app/shell/ViewHelpers.h"
#include "model/AppUtility.h"

namespace nw::app {

namespace {
constexpr int kRowHeight = 40;
constexpr int kTitleBarHeight = 44;
constexpr int kIndexBarWidth = 24;
// Value rows carry their category here and their row in Qt::UserRole. Header rows carry neither,
// which is how rowChosen() tells them apart.
constexpr int kCategoryRole = Qt::UserRole + 1;
}  // namespace

ParameterIncDecListView::ParameterIncDecListView(const QRect& frame, QWidget* parent)
    : ParameterIncDecBase(frame, parent, kLabelTag, kIncrementTag, kDecrementTag, 20, 10) {
    setAccessibleName(QStringLiteral("List Stepper"));
}

ParameterIncDecListView::~ParameterIncDecListView() {
    // The list lives as long as the control; a tablet's pop-up is a window of
    // its own and goes with it.
    delete controller_.data();
}

void ParameterIncDecListView::tellTarget() {
    if (action_) action_(*this);
}

void ParameterIncDecListView::viewDidSlide() {
    if (slide_->allTouches().empty()) return;
    const QPointF at = slide_->allTouches().front()->locationIn(this);
    switch (slide_->state()) {
    case GestureState::Began:
        touchedPoint_ = at;
        // A press in the middle third starts no repeat, so count_ stays 0 and the lift can open
        // the list.
        if (touchedAreaOfPoint(at) != 1) beginRepeat(at);
        break;
    case GestureState::Changed: {
        const double threshold = stepper::slideThreshold(model::isPhone());
        // Moving off the press stops the repeat; the list stepper has no slide.
        if (count_ >= 1 &&
            (std::abs(at.x() - touchedPoint_.x()) > threshold || std::abs(at.y() - touchedPoint_.y()) > threshold))
            stopRepeat();
        break;
    }
    case GestureState::Ended:
    case GestureState::Cancelled: {
        // Asked before stopRepeat(), which zeroes the count that decides whether this was a tap.
        if (liftsAsTap()) stepFromTouchedSide(1);
        panel_.showSide(1);
        // Goes by where the finger lifts. A side press whose repeat is still running when it ends
        // in the middle has a count above 0 and opens nothing.
        const bool opens = touchedAreaOfPoint(at) == 1 && count_ == 0;
        stopRepeat();
        if (opens) showParameterList();
        break;
    }
    default:
        break;
    }
}

// The phone's list is a child widget, so its hidden state is enough; the pop-up is tracked by
// popoverLive_, which hideEvent() clears when it closes by itself.
bool ParameterIncDecListView::isListShowing() const {
    return controller_ && (model::isPhone() ? !controller_->isHidden() : popoverLive_);
}

QWidget* ParameterIncDecListView::popover() const { return popoverLive_ ? controller_.data() : nullptr; }

// Built anew from the delegate at each call, so it follows changes in the data. Negative row
// counts are taken as 0, and without a delegate the index has no categories.
ValueListIndex ParameterIncDecListView::index() const {
    ValueListIndex index;
    if (!delegate_) return index;
    auto& self = const_cast<ParameterIncDecListView&>(*this);
    const std::int64_t categories = delegate_->numberOfCategoriesInParameterIncDecListView(self);
    for (std::int64_t c = 0; c < categories; ++c)
        index.rowCounts.push_back(std::max<std::int64_t>(0, delegate_->numberOfItemsInCategory(self, c)));
    return index;
}

void ParameterIncDecListView::showParameterList() {
    if (isListShowing() || !isViewVisible(this)) return;
    const bool phone = model::isPhone();
    AppWindow* window = AppWindow::keyWindow();
    // The phone's list needs a root view to lie on; the pop-up does without a key window.
    if (phone && !window) return;
    // Whether the list is a pop-up is fixed here, at the first opening, and the same widget is
    // reused afterwards.
    if (!controller_) {
        controller_ = new ParameterIncDecListViewController(*this, !phone, phone ? window->rootView() : nullptr);
    }
    updateList();
    if (delegate_) delegate_->parameterIncDecListViewListWillAppear(*this);
    if (phone) {
        // Done at each opening, as the key window may be another one by now. Changing the parent
        // hides a widget, so show() has to come after it.
        controller_->setParent(window->rootView());
        controller_->setGeometry(window->rootView()->rect());
        controller_->show();
        controller_->raise();
        // Gives the list the keyboard, so that Escape arrives at its keyPressEvent().
        controller_->setFocus();
    } else {
        // Below the control for an upward arrow, else above it.
        const int arrows = delegate_ ? delegate_->popoverArrowDirectionOfParameterIncDecListView(*this) : 1;
        const QPoint below = mapToGlobal(QPoint(0, height()));
        // Raised by the list's own height, so that its lower edge meets the top of the control.
        const QPoint above = mapToGlobal(QPoint(0, -controller_->height()));
        controller_->move((arrows & 1) ? below : above);
        popoverLive_ = true;
        controller_->show();
    }
    // Comes last because it measures the table's viewport, whose size is settled only once the
    // list has been laid out and shown.
    updateListItemSelection();
}

void ParameterIncDecListView::setListVisible(bool visible) {
    if (visible)
        showParameterList();
    else
        doneButtonDidTap();
}

// Only hides the list, keeping it for the next opening. Does nothing if it has not been built yet.
void ParameterIncDecListView::doneButtonDidTap() {
    if (!controller_) return;
    popoverLive_ = false;
    controller_->hide();
    Accessibility::postScreenChanged(nullptr);
}

void ParameterIncDecListView::presentationControllerDidDismiss() { popoverLive_ = false; }

// Before the first opening there is nothing to refill, and showParameterList() does it then.
// Refilling drops the selection, so updateListItemSelection() has to follow where the current
// value should stay marked.
void ParameterIncDecListView::updateList() {
    if (!controller_) return;
    controller_->reload();
}

void ParameterIncDecListView::updateListItemSelection() {
    if (!controller_) return;
    QListWidget* table = controller_->tableView();
    const auto path = index().pathForAbsoluteIndex(currentValue());
    // A value that matches no row, or a missing delegate, leaves nothing selected.
    if (!path) {
        table->clearSelection();
        table->setCurrentRow(-1);
        return;
    }
    const int row = controller_->listRowForPath(*path);
    QListWidgetItem* item = table->item(row);
    if (!item) return;
    // Both rectangles are taken before setCurrentRow(), which can scroll the table by itself. Only
    // a row wholly outside the view is then aligned: at the top if it was above, at the bottom if
    // it was below.
    const QRect visible = table->viewport()->rect();
    const QRect at = table->visualItemRect(item);
    table->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    if (at.bottom() < visible.top())
        table->scrollToItem(item, QAbstractItemView::PositionAtTop);
    else if (at.top() > visible.bottom())
        table->scrollToItem(item, QAbstractItemView::PositionAtBottom);
}

void ParameterIncDecListView::rowChosen(int listRow) {
    QListWidgetItem* item = controller_ ? controller_->tableView()->item(listRow) : nullptr;
    // Headers can be clicked too, but they have no category stored and are ignored here.
    if (!item || !item->data(kCategoryRole).isValid()) return;
    const auto path = ValueListIndex::Path{item->data(kCategoryRole).toLongLong(), item->data(Qt::UserRole).toLongLong()};
    // The target is told even when the current row is chosen again, and the list stays open.
    updateCurrentValueWithValue(index().absoluteIndex(path));
}

// ---- The list ----

ParameterIncDecListViewController::ParameterIncDecListViewController(ParameterIncDecListView& owner, bool popup,
                                                                     QWidget* parent)
    : QWidget(parent, popup ? Qt::Popup : Qt::Widget), owner_(owner), popup_(popup) {
    if (popup) resize(300, 550);
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QWidget(this);
    bar->setFixedHeight(kTitleBarHeight);
    bar->setStyleSheet(QStringLiteral("background: #f4f4f6;"));
    auto* barRow = new QHBoxLayout(bar);
    title_ = new QLabel(bar);
    QFont tf = title_->font();
    tf.setBold(true);
    tf.setPixelSize(17);
    title_->setFont(tf);
    title_->setAlignment(Qt::AlignCenter);
    auto* done = new QPushButton(QStringLiteral("Done"), bar);
    done->setFlat(true);
    QFont df = done->font();
    df.setBold(true);
    done->setFont(df);
    done_ = done;
    barRow->addSpacing(60);
    barRow->addWidget(title_, 1);
    barRow->addWidget(done);
    // The list refers back to its owner, which therefore has to outlive it; the owner's destructor
    // deletes the list.
    QObject::connect(done, &QPushButton::clicked, this, [this] { owner_.doneButtonDidTap(); });
    column->addWidget(bar);
    auto* body = new QWidget(this);
    auto* bodyRow = new QHBoxLayout(body);
    bodyRow->setContentsMargins(0, 0, 0, 0);
    bodyRow->setSpacing(0);
    table_ = new QListWidget(body);
    table_->setStyleSheet(QStringLiteral(
        "QListWidget { background: white; color: black; border: none; }"
        "QListWidget::item:selected { background: rgb(0, 110, 245); color: white; }"));
    QFont rf = table_->font();
    rf.setBold(true);
    rf.setPixelSize(model::isPhone() ? 12 : 16);
    table_->setFont(rf);
    table_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    bodyRow->addWidget(table_, 1);
    indexBar_ = new QWidget(body);
    indexBar_->setFixedWidth(kIndexBarWidth);
    new QVBoxLayout(indexBar_);
    indexBar_->layout()->setContentsMargins(0, 2, 0, 2);
    indexBar_->layout()->setSpacing(0);
    bodyRow->addWidget(indexBar_);
    column->addWidget(body, 1);
    // Listens to clicks and not to changes of the current row, so that updateListItemSelection()
    // moving the selection is not taken for a choice and sent to the target.
    QObject::connect(table_, &QListWidget::itemClicked, this,
                     [this](QListWidgetItem* item) { owner_.rowChosen(table_->row(item)); });
}

// Headers take up table rows as well. With categories of 3 and 4 rows the headers stand at 0 and
// 4, so category 1, row 2 is at 4 + 1 + 2 = 7. An unknown category gives -1, for which the table
// has no item.
int ParameterIncDecListViewController::listRowForPath(ValueListIndex::Path path) const {
    if (path.first < 0 || path.first >= static_cast<std::int64_t>(headerRows_.size())) return -1;
    return headerRows_[static_cast<std::size_t>(path.first)] + 1 + static_cast<int>(path.second);
}

void ParameterIncDecListViewController::reload() {
    ParameterIncDecListViewDelegate* d = owner_.delegate();
    table_->clear();
    headerRows_.clear();
    QLayout* bar = indexBar_->layout();
    // takeAt() hands the layout item over to the caller, and the item does not own its button, so
    // both are deleted.
    while (QLayoutItem* item = bar->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (!d) return;
    title_->setText(d->titleOfParameterIncDecListView(owner_));
    const std::int64_t categories = d->numberOfCategoriesInParameterIncDecListView(owner_);
    for (std::int64_t c = 0; c < categories; ++c) {
        // Read before the header is added, when the count equals the row the header is about to
        // get.
        headerRows_.push_back(table_->count());
        // Passing the table to the constructor appends the item, so the order of creation is the
        // order of the rows.
        auto* header = new QListWidgetItem(d->categoryNameAtIndex(owner_, c), table_);
        // Enabled but not selectable, so a header cannot take the highlight of the current value.
        header->setFlags(Qt::ItemIsEnabled);
        header->setBackground(QColor(230, 230, 235));
        header->setSizeHint(QSize(0, 28));
        const std::int64_t rows = d->numberOfItemsInCategory(owner_, c);
        for (std::int64_t r = 0; r < rows; ++r) {
            auto* item = new QListWidgetItem(d->itemAtIndex(owner_, r, c), table_);
            item->setData(Qt::UserRole, static_cast<qlonglong>(r));
            item->setData(kCategoryRole, static_cast<qlonglong>(c));
            item->setSizeHint(QSize(0, kRowHeight));
        }
    }
    const auto names = d->allCategoryIndexNamesInParameterIncDecListView(owner_);
    for (std::size_t i = 0; i < names.size(); ++i) {
        auto* key = new QPushButton(names[i], indexBar_);
        key->setFlat(true);
        key->setStyleSheet(QStringLiteral("color: rgb(0, 110, 245); font-size: 11px; border: none;"));
        const std::size_t category = i;
        QObject::connect(key, &QPushButton::clicked, this, [this, category] {
            // Checked at the click, against the headers as they are then: an index name beyond the
            // last category scrolls nowhere.
            if (category < headerRows_.size())
                table_->scrollToItem(table_->item(headerRows_[category]), QAbstractItemView::PositionAtTop);
        });
        bar->addWidget(key);
    }
}

// The pop-up answers false and stays open; the phone's list closes the same way as with Done.
bool ParameterIncDecListViewController::accessibilityPerformEscape() {
    if (popup_) return false;
    owner_.doneButtonDidTap();
    return true;
}

void ParameterIncDecListViewController::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // The tablet's pop-up refuses escape as well (a Qt pop-up would close).
        accessibilityPerformEscape();
        // Accepted whether or not the list closed, so that the key goes no further.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ParameterIncDecListViewController::hideEvent(QHideEvent* event) {
    // A pop-up closed by a click outside it: the presentation is forgotten.
    if (popup_) owner_.presentationControllerDidDismiss();
    QWidget::hideEvent(event);
}

void ParameterIncDecListViewController::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (popup_) {
        p.setPen(QPen(QColor(128, 128, 128), 1));
        // A one-pixel pen draws the right and bottom lines just past the rectangle given, so it is
        // made one smaller to keep them inside the widget.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

}  // namespace nw::app
