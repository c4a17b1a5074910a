// The list stepper: the stepper's LCD face whose side thirds step (tap and
// accelerating hold) and whose middle third opens a list of named values in
// categories. Values are absolute row numbers across the categories. On a
// tablet the list is a 300 x 550 pop-up window by the control, closed by an
// outside click; on a phone an overlay the size of the key window's root.
// Choosing a row tells the target and leaves the list open. Main thread only.
#pragma once

#include <QPointF>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/controls/steppers/ParameterIncDecBase.h"
#include "app/controls/steppers/ValueListIndex.h"

class QListWidget;
class QLabel;

namespace nw::app {

class ParameterIncDecListView;
class ParameterIncDecListViewController;

class ParameterIncDecListViewDelegate {
public:
    virtual ~ParameterIncDecListViewDelegate() = default;
    virtual QString titleOfParameterIncDecListView(ParameterIncDecListView&) = 0;
    virtual std::int64_t numberOfCategoriesInParameterIncDecListView(ParameterIncDecListView&) = 0;
    virtual std::int64_t numberOfItemsInCategory(ParameterIncDecListView&, std::int64_t category) = 0;
    virtual QString categoryNameAtIndex(ParameterIncDecListView&, std::int64_t category) = 0;
    virtual std::vector<QString> allCategoryIndexNamesInParameterIncDecListView(ParameterIncDecListView&) = 0;
    virtual QString itemAtIndex(ParameterIncDecListView&, std::int64_t row, std::int64_t category) = 0;
    // Optional: the pop-up's permitted arrow directions (1 up: the list opens
    // below the control), and a word before the list appears.
    virtual int popoverArrowDirectionOfParameterIncDecListView(ParameterIncDecListView&) { return 1; }
    virtual void parameterIncDecListViewListWillAppear(ParameterIncDecListView&) {}
};

class ParameterIncDecListView : public ParameterIncDecBase {
public:
    static constexpr int kLabelTag = 10400, kIncrementTag = 10401, kDecrementTag = 10402;

    explicit ParameterIncDecListView(const QRect& frame, QWidget* parent = nullptr);
    ~ParameterIncDecListView() override;

    void setTarget(std::function<void(ParameterIncDecListView&)> action) { action_ = std::move(action); }
    void setDelegate(ParameterIncDecListViewDelegate* delegate) { delegate_ = delegate; }
    ParameterIncDecListViewDelegate* delegate() const { return delegate_; }

    void showParameterList();
    void setListVisible(bool visible);
    void doneButtonDidTap();
    void updateList();
    void updateListItemSelection();
    bool isListShowing() const;
    // The pop-up window of a tablet while it is live, else nullptr.
    QWidget* popover() const;
    ParameterIncDecListViewController* listViewController() const { return controller_; }
    // The delegate's row counts as the list holds them.
    ValueListIndex index() const;

    // The user closed the pop-up by clicking outside it.
    void presentationControllerDidDismiss();

protected:
    void tellTarget() override;
    void viewDidSlide() override;

private:
    friend class ParameterIncDecListViewController;
    void rowChosen(int listRow);

    ParameterIncDecListViewDelegate* delegate_ = nullptr;
    std::function<void(ParameterIncDecListView&)> action_;
    QPointer<ParameterIncDecListViewController> controller_;
    bool popoverLive_ = false;
};

// The list's frame: a title bar with "Done", the rows under category headers,
// and an index bar of the categories' short names. A Qt::Popup window on a
// tablet, an overlay on the key window's root on a phone.
class ParameterIncDecListViewController : public QWidget {
public:
    ParameterIncDecListViewController(ParameterIncDecListView& owner, bool popup, QWidget* parent);

    QListWidget* tableView() const { return table_; }
    QLabel* titleLabel() const { return title_; }
    QWidget* doneButton() const { return done_; }
    QWidget* indexBar() const { return indexBar_; }
    // The list row of each absolute index (headers take rows of their own).
    int listRowForPath(ValueListIndex::Path path) const;
    void reload();
    // Escape: closes the phone list (YES), refused on a tablet (NO).
    bool accessibilityPerformEscape();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    ParameterIncDecListView& owner_;
    bool popup_;
    QLabel* title_;
    QWidget* done_;
    QListWidget* table_;
    QWidget* indexBar_;
    std::vector<int> headerRows_;  // list row of each category's header
};

}  // namespace nw::app
