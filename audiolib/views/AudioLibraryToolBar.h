// The audio library's bottom tool bar and navigation bar, drawn with
// QPainter. The tool bar lays out the items of a ToolBarState from the left
// (buttons, fixed spaces of the state's widths, flexible spaces sharing what
// is left), draws each button's glyph enabled or dimmed and reports taps on
// enabled buttons; which items it holds and enables is the rules' choice
// (AudioLibraryToolBarRules.h). The
// navigation bar holds the category button at the left, the Done button at
// the right and the title in a horizontally scrollable strip between.
// Assistive technology finds each painted button of both bars as a button
// named by its label over the button's place; its press is a tap.
// Main thread only.
#pragma once

#include <QAbstractButton>
#include <QImage>
#include <QWidget>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "audiolib/AudioLibraryToolBarRules.h"

namespace nw::audiolib {

class AudioLibraryActivityIndicator;

// A painted bar button as assistive technology sees it: named by its label,
// at the button's place in the bar, disabled with it. It draws nothing and
// lets the mouse through to the bar, which draws the button and takes its
// taps; assistive technology's press clicks it.
class AudioLibraryBarButtonAccessible final : public QAbstractButton {
public:
    explicit AudioLibraryBarButtonAccessible(QWidget* bar);

protected:
    void paintEvent(QPaintEvent*) override {}
};

class AudioLibraryToolBar : public QWidget {
public:
    using Item = ToolBarItem;
    static constexpr int kHeight = 40;

    explicit AudioLibraryToolBar(QWidget* parent);

    // The items, their enabling, the spacers' widths, the info item's tint
    // and the spinner, as the rules give them.
    void setState(const ToolBarState& state);
    const ToolBarState& state() const { return state_; }
    const std::vector<Item>& items() const { return state_.items; }
    bool contains(Item item) const { return state_.contains(item); }
    bool isItemEnabled(Item item) const { return state_.isEnabled(item); }
    QColor infoTint() const;

    // English or Japanese accessibility labels. Every glyph is drawn here,
    // so the play, pause, action, trash and refresh items have ours too.
    void setLabelLanguage(bool japanese);
    std::string accessibilityLabel(Item item) const;

    // Where the item sits (an empty rectangle when it is not in the bar).
    QRect itemRect(Item item) const;
    std::function<void(Item)> onTap;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    static bool isSpace(Item item);
    int itemWidth(Item item) const;
    void layOut();
    void nameAccessibleItems();
    void drawGlyph(QPainter& p, Item item, const QRect& r, const QColor& color) const;

    ToolBarState state_;
    std::vector<QRect> rects_;
    std::map<Item, QImage> images_;  // scaled to the 24-point glyph size
    std::map<Item, AudioLibraryBarButtonAccessible*> accessible_;  // every button item
    bool japanese_ = false;
    AudioLibraryActivityIndicator* indicator_ = nullptr;
};

class AudioLibraryNavigationBar : public QWidget {
public:
    static constexpr int kHeight = 40;

    explicit AudioLibraryNavigationBar(QWidget* parent);

    // The left item; hidden side by side.
    void setCategoryButtonShown(bool shown);
    bool categoryButtonShown() const { return categoryShown_; }
    // The title strip's frame within the bar is centred; its width is given.
    void setTitleViewWidth(int width);
    QRect titleViewRect() const;
    // The title as the label holds it, the label's width (the content width)
    // and the strip's scroll offset.
    void setTitle(const QString& title, int contentWidth);
    const QString& title() const { return title_; }
    int contentWidth() const { return contentWidth_; }
    QFont titleFont() const;
    void setContentOffset(double x);
    double contentOffset() const { return offset_; }

    QRect categoryButtonRect() const;
    QRect doneButtonRect() const;
    std::function<void()> onCategoryTap;
    std::function<void()> onDoneTap;
    void setLabelLanguage(bool japanese);
    std::string categoryAccessibilityLabel() const { return japanese_ ? "カテゴリー" : "Category"; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layOutAccessibleButtons();

    bool categoryShown_ = true;
    bool japanese_ = false;
    int titleWidth_ = 400;
    QString title_;
    int contentWidth_ = 0;
    double offset_ = 0;
    QImage categoryIcon_;  // scaled to the 24-point glyph size
    AudioLibraryBarButtonAccessible* categoryAccessible_ = nullptr;
    AudioLibraryBarButtonAccessible* doneAccessible_ = nullptr;
};

}  // namespace nw::audiolib
