// The drop-down selector: a closed view showing the selected item (a text or
// an image) that opens a list of all items over the key window's root, below
// the menu or above it; a tapped row goes to the delegate and closes the
// list, a tap anywhere else just closes it. The menu never changes its own
// selection: its owner sets the index. NoteweavePulldownMenu is the app's
// styled kind (black list, white text, a small arrow icon). Main thread only.
#pragma once

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <variant>

#include "app/controls/views/TouchBlockingView.h"
#include "app/controls/gestures/GestureRecognizer.h"
#include "app/shell/Accessibility.h"

namespace nw::app {

class PulldownMenu;
class TapGestureRecognizer;

// An item: none (the delegate has nothing for that index), a text or an image.
using PulldownItem = std::variant<std::monostate, QString, QImage>;

class PulldownMenuDelegate {
public:
    virtual ~PulldownMenuDelegate() = default;
    virtual std::int64_t numberOfItemsOnPulldownMenu(PulldownMenu&) = 0;
    virtual PulldownItem itemAtIndex(PulldownMenu&, std::int64_t index) = 0;
    virtual void didSelectItemAtIndex(PulldownMenu&, std::int64_t index) = 0;
    // Optional.
    virtual QImage valueImageAtIndex(PulldownMenu&, std::int64_t) { return {}; }
    virtual std::optional<QString> voiceOverTextAtIndex(PulldownMenu&, std::int64_t) { return std::nullopt; }
    virtual void pulldownMenuListWillAppear(PulldownMenu&) {}
    virtual void pulldownMenuListWillDisappear(PulldownMenu&) {}
};

class PulldownMenu : public QWidget, public AccessibilityAdjustable, protected GestureRecognizerDelegate {
public:
    explicit PulldownMenu(const QRect& frame, QWidget* parent = nullptr);
    ~PulldownMenu() override;

    void setDelegate(PulldownMenuDelegate* delegate) { delegate_ = delegate; }
    PulldownMenuDelegate* delegate() const { return delegate_; }
    void setSelectedItemIndex(std::int64_t index);
    std::int64_t selectedItemIndex() const { return selectedItemIndex_; }
    void setBackgroundColor(const QColor& background, const QColor& text);
    void setItemListBackgroundColor(const QColor& background, const QColor& text);
    void setTextAlignment(Qt::Alignment alignment);
    bool pullingDown() const { return pullingDown_; }
    void setPullingDown(bool down) { pullingDown_ = down; }
    bool containsImage() const { return containsImage_; }
    void setContainsImage(bool contains) { containsImage_ = contains; }

    void showItemList() { setItemListVisible(true); }
    void setItemListVisible(bool visible);
    bool isItemListVisible() const { return menuBackground_ && !menuBackground_->isHidden(); }
    void updateItemList();
    void updateMenuPosition();
    void viewDidTap();
    void backgroundDidTap();
    void accessibilityIncrement() override;
    void accessibilityDecrement() override;

    QLabel* valueLabel() const { return valueLabel_; }
    QLabel* valueImageView() const { return valueImageView_; }
    QWidget* menuBackground() const { return menuBackground_; }
    QListWidget* listTable() const { return listTable_; }
    // The list's frame in the root's coordinates, as last opened.
    QRect listFrame() const { return listTable_ ? listTable_->geometry() : QRect(); }

protected:
    bool shouldReceiveTouch(GestureRecognizer& recognizer, const Touch& touch) override;

private:
    void buildList(QWidget* root);
    void reloadList();
    std::int64_t itemCount();

    PulldownMenuDelegate* delegate_ = nullptr;
    QLabel* valueLabel_;
    QLabel* valueImageView_;
    QPointer<TouchBlockingView> menuBackground_;
    QPointer<QListWidget> listTable_;
    TapGestureRecognizer* tap_;
    TapGestureRecognizer* backgroundTap_ = nullptr;
    std::int64_t selectedItemIndex_ = 0;
    QColor itemTextColor_ = Qt::black;
    QColor listBackground_ = Qt::white;
    bool pullingDown_ = true;
    bool containsImage_ = false;
};

class NoteweavePulldownMenu : public PulldownMenu {
public:
    NoteweavePulldownMenu(const QRect& frame, double iconOffsetY, QWidget* parent = nullptr);
    void setIconActive(bool active);
    QLabel* iconView() const { return iconView_; }
    bool iconTurned() const { return iconTurned_; }

private:
    QLabel* iconView_;
    QImage icon_;
    bool iconTurned_ = false;
};

}  // namespace nw::app
