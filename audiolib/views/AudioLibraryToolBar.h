// The audio library's bottom tool bar and navigation bar, drawn with
// QPainter. The tool bar lays out a list of items from the left (buttons,
// fixed spaces of a given width, flexible spaces sharing what is left),
// draws each button's glyph enabled or dimmed and reports taps on enabled
// buttons; the screen decides which items it holds and enables them. The
// navigation bar holds the category button at the left, the Done button at
// the right and the title in a horizontally scrollable strip between.
// Main thread only.
#pragma once

#include <QImage>
#include <QWidget>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace nw::audiolib {

class AudioLibraryActivityIndicator;

class AudioLibraryToolBar : public QWidget {
public:
    enum class Item {
        Waveform,
        Play,
        Pause,
        Upload,
        Download,
        FavoriteAddition,
        FavoriteDeletion,
        Action,
        Trash,
        Refresh,
        Indicator,
        Info,
        FlexibleSpace,
        FixedSpace,
        EdgeSpace,
        FixedSpaceForAction,
        FixedSpaceForRefresh,
    };
    static constexpr int kHeight = 40;

    explicit AudioLibraryToolBar(QWidget* parent);

    void setItems(std::vector<Item> items);
    const std::vector<Item>& items() const { return items_; }
    bool contains(Item item) const;
    // Replaces the first of `from` in the items by `to`; false when none is there.
    bool replace(std::initializer_list<Item> from, Item to);

    void setItemEnabled(Item item, bool enabled);
    bool isItemEnabled(Item item) const;
    void setSpaceWidth(Item space, int width);
    int spaceWidth(Item space) const;
    // The info item's look without a selection: its tint grey 0.2.
    void setInfoDimmed(bool dimmed);
    bool infoDimmed() const { return infoDimmed_; }
    QColor infoTint() const;
    void setIndicatorAnimating(bool animating);
    bool indicatorAnimating() const;

    // English or Japanese accessibility labels; `systemTitles` leaves the
    // system items' labels to the platform (none of ours).
    void setLabelLanguage(bool japanese, bool systemTitles);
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
    int buttonWidth(Item item) const;
    void layOut();
    void drawGlyph(QPainter& p, Item item, const QRect& r, const QColor& color) const;

    std::vector<Item> items_;
    std::vector<QRect> rects_;
    std::map<Item, bool> enabled_;
    std::map<Item, int> spaceWidths_;
    std::map<Item, QImage> images_;
    bool infoDimmed_ = false;
    bool japanese_ = false;
    bool systemTitles_ = true;
    AudioLibraryActivityIndicator* indicator_ = nullptr;
};

class AudioLibraryNavigationBar : public QWidget {
public:
    static constexpr int kTitleScrollTag = 100000;
    static constexpr int kTitleLabelTag = 100001;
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
    void setLabelLanguage(bool japanese) { japanese_ = japanese; }
    std::string categoryAccessibilityLabel() const { return japanese_ ? "カテゴリー" : "Category"; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool categoryShown_ = true;
    bool japanese_ = false;
    int titleWidth_ = 400;
    QString title_;
    int contentWidth_ = 0;
    double offset_ = 0;
    QImage categoryIcon_;
};

}  // namespace nw::audiolib
