/*
 * Draws the two bars and turns mouse releases and accessibility presses into the same callbacks.
 * The tool bar is driven by one stored state: setState starts or stops the spinner, layOut turns
 * the items into a parallel list of rectangles, and painting, hit testing and itemRect then read
 * items and rectangles by the same index. Hidden-from-view button widgets mirror the painted
 * buttons for assistive technology, so they must be placed again whenever the rectangles change.
 * The navigation bar works from computed rectangles instead of stored ones, and its title strip is
 * clipped and shifted by a scroll offset.
 */
#include "audiolib/views/AudioLibraryToolBar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "app/shell/BundleImage.h"
#include "audiolib/views/AudioLibraryActivityIndicator.h"
#include "model/AppUtility.h"

namespace nw::audiolib {

using Item = AudioLibraryToolBar::Item;

namespace {

constexpr int kGlyphSide = 24;

// A bundle image at the glyph size, scaled once (a null image stays null).
QImage glyphImage(const char* name) {
    const QImage image = app::BundleImage::named(name);
    // The aspect ratio is kept, so a 48 by 24 image becomes 24 by 12. Code that draws a glyph
    // therefore centres it by its real size, not by kGlyphSide.
    return image.isNull() ? image : image.scaled(kGlyphSide, kGlyphSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

}  // namespace

AudioLibraryBarButtonAccessible::AudioLibraryBarButtonAccessible(QWidget* bar) : QAbstractButton(bar) {
    // Mouse events pass to the bar below, whose mouseReleaseEvent does the hit test. Without this
    // the widget would take the mouse itself and the bar would not see the release.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();  // until its button is laid out
}

AudioLibraryToolBar::AudioLibraryToolBar(QWidget* parent) : QWidget(parent) {
    const std::pair<Item, const char*> images[] = {
            {Item::Waveform, "baritem_waveform.png"},       {Item::Upload, "baritem_upload.png"},
            {Item::Download, "baritem_download.png"},       {Item::FavoriteAddition, "baritem_favorite_plus.png"},
            {Item::FavoriteDeletion, "baritem_favorite_minus.png"}};
    // An image that fails to load is stored as null; drawGlyph then paints nothing for the item,
    // but it keeps its place and its taps.
    for (const auto& [item, name] : images) images_[item] = glyphImage(name);
    indicator_ = new AudioLibraryActivityIndicator(AudioLibraryActivityIndicator::Style::Medium, this);
    indicator_->hide();
    // Each item that can be tapped gets its widget once, whether or not the present state holds
    // it; layOut shows and hides them. The bar owns them as their parent, and the map only points
    // at them.
    for (Item item : {Item::Waveform, Item::Play, Item::Pause, Item::Upload, Item::Download, Item::Action,
                      Item::FavoriteAddition, Item::FavoriteDeletion, Item::Trash, Item::Refresh, Item::Info}) {
        auto* button = new AudioLibraryBarButtonAccessible(this);
        // The bar's own tap rule: only an enabled item (the button is disabled with it).
        connect(button, &QAbstractButton::clicked, this, [this, item] {
            if (isItemEnabled(item) && onTap) onTap(item);
        });
        accessible_[item] = button;
    }
    nameAccessibleItems();
}

bool AudioLibraryToolBar::isSpace(Item item) {
    return item == Item::FlexibleSpace || item == Item::FixedSpace || item == Item::EdgeSpace ||
           item == Item::FixedSpaceForAction || item == Item::FixedSpaceForRefresh;
}

// The spinner is switched before layOut because layOut reads isAnimating to decide whether the
// indicator shows. Comparing first keeps a spinner that is already turning from being started
// again by each new state.
void AudioLibraryToolBar::setState(const ToolBarState& state) {
    state_ = state;
    if (state_.indicatorSpinning != indicator_->isAnimating()) {
        if (state_.indicatorSpinning)
            indicator_->startAnimating();
        else
            indicator_->stopAnimating();
    }
    layOut();
    update();
}

QColor AudioLibraryToolBar::infoTint() const {
    // A negative grey stands for no grey at all and gives the standard blue. Otherwise the value
    // is a fraction from 0 to 1 used for all three channels, so 0.5 is a middle grey.
    if (state_.infoTintGrey < 0) return QColor(0, 122, 255);
    const auto g = static_cast<float>(state_.infoTintGrey);
    return QColor::fromRgbF(g, g, g, 1.0f);
}

void AudioLibraryToolBar::setLabelLanguage(bool japanese) {
    japanese_ = japanese;
    nameAccessibleItems();
}

void AudioLibraryToolBar::nameAccessibleItems() {
    for (const auto& [item, button] : accessible_)
        button->setAccessibleName(QString::fromStdString(accessibilityLabel(item)));
}

std::string AudioLibraryToolBar::accessibilityLabel(Item item) const {
    switch (item) {
        case Item::Waveform: return japanese_ ? "波形" : "Waveform";
        case Item::Upload: return "Upload";
        case Item::Download: return "Download";
        case Item::FavoriteAddition: return japanese_ ? "お気に入りに追加" : "Add To Favorites";
        case Item::FavoriteDeletion: return japanese_ ? "お気に入りから削除" : "Remove From Favorites";
        case Item::Info: return "Information";
        case Item::Play: return "Play";
        case Item::Pause: return "Pause";
        case Item::Action: return "Action";
        case Item::Trash: return "Delete";
        case Item::Refresh: return "Refresh";
        // Spaces and the indicator have no label; they have no accessible button to name either.
        default: return "";
    }
}

// Buttons are 30 points wide (the info item's view 10 more than its
// button); the fixed spaces take the state's widths.
int AudioLibraryToolBar::itemWidth(Item item) const {
    // State widths are cut to whole points, so 12.8 becomes 12. A flexible space reports 0 because
    // layOut works out its share, and the indicator takes the default width of 30.
    switch (item) {
        case Item::FixedSpace: return static_cast<int>(state_.fixedSpaceWidth);
        case Item::EdgeSpace: return static_cast<int>(ToolBarState::kEdgeSpaceWidth);
        case Item::FixedSpaceForAction: return static_cast<int>(state_.fixedSpaceForActionWidth);
        case Item::FixedSpaceForRefresh: return static_cast<int>(state_.fixedSpaceForRefreshWidth);
        case Item::FlexibleSpace: return 0;
        case Item::Info: return 32;
        default: return 30;
    }
}

// Buttons and fixed spaces take their widths; flexible spaces share the rest.
void AudioLibraryToolBar::layOut() {
    const auto& items = state_.items;
    // Entry i here belongs to item i of the state, spaces included. The other methods rely on this
    // pairing, so a change of items must be followed by layOut.
    rects_.assign(items.size(), QRect());
    int fixed = 0, flexible = 0;
    for (Item item : items) {
        if (item == Item::FlexibleSpace)
            ++flexible;
        else
            fixed += itemWidth(item);
    }
    // When the buttons and fixed spaces are wider than the bar, the flexible spaces shrink to
    // nothing and the last items run past the right edge.
    const int spare = std::max(0, width() - fixed);
    int x = 0, flexUsed = 0, flexSeen = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Item item = items[i];
        int w = 0;
        if (item == Item::FlexibleSpace) {
            ++flexSeen;
            // Each flexible space ends at a rounded running total, so no point is lost to
            // division. With 100 points spare and three spaces the totals are 33, 66 and 100,
            // giving widths of 33, 33 and 34.
            const int upTo = flexible ? spare * flexSeen / flexible : 0;
            w = upTo - flexUsed;
            flexUsed = upTo;
        } else {
            w = itemWidth(item);
        }
        rects_[i] = QRect(x, 0, w, height());
        x += w;
    }
    const QRect spinner = itemRect(Item::Indicator);
    if (!spinner.isEmpty()) indicator_->move(spinner.center() - QPoint(10, 10));
    indicator_->setVisible(!spinner.isEmpty() && indicator_->isAnimating());
    for (const auto& [item, button] : accessible_) {
        // An item missing from the state gets an empty rectangle, which hides its widget. Enabling
        // is copied here as well, so assistive technology sees the same state as the painted
        // button.
        const QRect r = itemRect(item);
        button->setGeometry(r);
        button->setEnabled(isItemEnabled(item));
        button->setVisible(!r.isEmpty());
    }
}

QRect AudioLibraryToolBar::itemRect(Item item) const {
    const auto& items = state_.items;
    // The first match wins when an item occurs twice. The second bound covers a state whose
    // rectangles have not been laid out yet.
    for (std::size_t i = 0; i < items.size() && i < rects_.size(); ++i)
        if (items[i] == item) return rects_[i];
    return {};
}

void AudioLibraryToolBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOut();
}

void AudioLibraryToolBar::mouseReleaseEvent(QMouseEvent* event) {
    const auto& items = state_.items;
    for (std::size_t i = 0; i < items.size() && i < rects_.size(); ++i) {
        const Item item = items[i];
        // Only the release point is tested. Spaces and the indicator are passed over, so they
        // never report a tap.
        if (isSpace(item) || item == Item::Indicator || !rects_[i].contains(event->position().toPoint())) continue;
        if (isItemEnabled(item) && onTap) onTap(item);
        // The search ends at the button that was hit even when it is disabled, so a tap on a
        // dimmed button does nothing.
        return;
    }
}

// The system items' glyphs, drawn; the app's own items use their images.
void AudioLibraryToolBar::drawGlyph(QPainter& p, Item item, const QRect& r, const QColor& color) const {
    // The shapes below are offsets from this centre, with y growing downwards. Taking it from a
    // QRectF keeps half points, which the integer centre of a QRect would drop.
    const QPointF c = QRectF(r).center();
    p.setPen(QPen(color, 2));
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    switch (item) {
        case Item::Play:
            path.moveTo(c + QPointF(-6, -9));
            path.lineTo(c + QPointF(9, 0));
            path.lineTo(c + QPointF(-6, 9));
            path.closeSubpath();
            p.fillPath(path, color);
            break;
        case Item::Pause:
            p.fillRect(QRectF(c.x() - 7, c.y() - 9, 5, 18), color);
            p.fillRect(QRectF(c.x() + 2, c.y() - 9, 5, 18), color);
            break;
        case Item::Action:
            p.drawRect(QRectF(c.x() - 8, c.y() - 4, 16, 13));
            p.drawLine(c + QPointF(0, -11), c + QPointF(0, 3));
            p.drawLine(c + QPointF(-4, -7), c + QPointF(0, -11));
            p.drawLine(c + QPointF(4, -7), c + QPointF(0, -11));
            break;
        case Item::Trash:
            p.drawRect(QRectF(c.x() - 6, c.y() - 6, 12, 15));
            p.drawLine(c + QPointF(-9, -8), c + QPointF(9, -8));
            p.drawLine(c + QPointF(-2, -11), c + QPointF(2, -11));
            break;
        case Item::Refresh:
            // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock.
            // The arc starts at the top (90) and sweeps 300 degrees to 390, that is 30, leaving a
            // gap at the upper right that the arrowhead points into.
            p.drawArc(QRectF(c.x() - 8, c.y() - 8, 16, 16), 90 * 16, 300 * 16);
            path.moveTo(c + QPointF(0, -12));
            path.lineTo(c + QPointF(5, -8));
            path.lineTo(c + QPointF(0, -4));
            path.closeSubpath();
            p.fillPath(path, color);
            break;
        case Item::Info:
            p.drawEllipse(c, 9, 9);
            p.fillRect(QRectF(c.x() - 1, c.y() - 2, 2, 7), color);
            p.fillRect(QRectF(c.x() - 1, c.y() - 6, 2, 2), color);
            break;
        default: {
            const auto it = images_.find(item);
            if (it == images_.end() || it->second.isNull()) break;
            const QImage& img = it->second;
            // Images keep their own colours and take only the alpha of the given one, so a
            // disabled item is drawn at 160/255, about 63 percent. The opacity is set back
            // afterwards because paintEvent uses the same painter for the next items.
            p.setOpacity(color.alphaF());
            p.drawImage(QPointF(c.x() - img.width() / 2.0, c.y() - img.height() / 2.0), img);
            p.setOpacity(1);
        }
    }
}

void AudioLibraryToolBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(20, 20, 22));
    const auto& items = state_.items;
    for (std::size_t i = 0; i < items.size() && i < rects_.size(); ++i) {
        const Item item = items[i];
        if (isSpace(item) || item == Item::Indicator) continue;
        QColor color = item == Item::Info ? infoTint() : QColor(0, 122, 255);
        // The disabled grey also replaces the info item's own tint.
        if (!isItemEnabled(item)) color = QColor(90, 90, 96, 160);
        drawGlyph(p, item, rects_[i], color);
    }
}

AudioLibraryNavigationBar::AudioLibraryNavigationBar(QWidget* parent) : QWidget(parent) {
    categoryIcon_ = glyphImage("icon_category.png");
    categoryAccessible_ = new AudioLibraryBarButtonAccessible(this);
    connect(categoryAccessible_, &QAbstractButton::clicked, this, [this] {
        if (onCategoryTap) onCategoryTap();
    });
    doneAccessible_ = new AudioLibraryBarButtonAccessible(this);
    doneAccessible_->setAccessibleName(QStringLiteral("Done"));
    connect(doneAccessible_, &QAbstractButton::clicked, this, [this] {
        if (onDoneTap) onDoneTap();
    });
    // This names the category button, so it must come after that button has been made.
    setLabelLanguage(false);
    layOutAccessibleButtons();
}

void AudioLibraryNavigationBar::setLabelLanguage(bool japanese) {
    japanese_ = japanese;
    categoryAccessible_->setAccessibleName(QString::fromStdString(categoryAccessibilityLabel()));
}

void AudioLibraryNavigationBar::setCategoryButtonShown(bool shown) {
    categoryShown_ = shown;
    layOutAccessibleButtons();
    update();
}

void AudioLibraryNavigationBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOutAccessibleButtons();
}

void AudioLibraryNavigationBar::layOutAccessibleButtons() {
    categoryAccessible_->setGeometry(categoryButtonRect());
    categoryAccessible_->setVisible(categoryShown_);
    doneAccessible_->setGeometry(doneButtonRect());
    // The widget's constructor hides it, so even the Done button, which is there at all times, has
    // to be shown explicitly.
    doneAccessible_->setVisible(true);
}

void AudioLibraryNavigationBar::setTitleViewWidth(int width) {
    titleWidth_ = width;
    update();
}

QRect AudioLibraryNavigationBar::titleViewRect() const {
    // Sixty points are kept free at each side. In a bar 375 wide a requested width of 400 is cut
    // to 255 and the strip starts at 60; in a very narrow bar the width falls to 0 rather than
    // below it.
    const int w = std::min(titleWidth_, std::max(0, width() - 2 * 60));
    return QRect((width() - w) / 2, 0, w, height());
}

QFont AudioLibraryNavigationBar::titleFont() const {
    QFont f = font();
    f.setBold(true);
    f.setPixelSize(model::isPhone() ? 16 : 20);
    return f;
}

void AudioLibraryNavigationBar::setTitle(const QString& title, int contentWidth) {
    title_ = title;
    contentWidth_ = contentWidth;
    // A new title starts unscrolled; an offset left from a longer title could push a short one out
    // of the strip.
    offset_ = 0;
    update();
}

void AudioLibraryNavigationBar::setContentOffset(double x) {
    offset_ = x;
    update();
}

QRect AudioLibraryNavigationBar::categoryButtonRect() const {
    // The empty rectangle contains no point, so the tap test needs no check of its own for a
    // hidden button.
    return categoryShown_ ? QRect(6, 4, 40, height() - 8) : QRect();
}

QRect AudioLibraryNavigationBar::doneButtonRect() const { return QRect(width() - 62, 4, 56, height() - 8); }

void AudioLibraryNavigationBar::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (categoryButtonRect().contains(at) && onCategoryTap)
        onCategoryTap();
    else if (doneButtonRect().contains(at) && onDoneTap)
        onDoneTap();
}

void AudioLibraryNavigationBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(20, 20, 22));
    p.setPen(QColor(60, 60, 66));
    p.drawLine(0, height() - 1, width(), height() - 1);
    const QColor tint(0, 122, 255);
    if (categoryShown_) {
        const QRect r = categoryButtonRect();
        if (!categoryIcon_.isNull()) {
            p.drawImage(r.center() - QPoint(categoryIcon_.width() / 2, categoryIcon_.height() / 2), categoryIcon_);
        } else {
            for (int i = 0; i < 3; ++i) p.fillRect(QRect(r.center().x() - 9, r.center().y() - 7 + 6 * i, 18, 2), tint);
        }
    }
    QFont done = font();
    done.setPixelSize(model::isPhone() ? 14 : 17);
    done.setBold(true);
    p.setFont(done);
    p.setPen(tint);
    p.drawText(doneButtonRect(), Qt::AlignCenter, QStringLiteral("Done"));
    // The title strip: the label as wide as its content, scrolled by the offset.
    const QRect strip = titleViewRect();
    // The clip is set after the buttons are drawn; set earlier it would cut them off, and without
    // it a long title would paint over them.
    p.setClipRect(strip);
    p.setFont(titleFont());
    p.setPen(Qt::white);
    // A short title is centred in the strip, while a long one fills a rectangle of its own width
    // and slides left. With a strip of 255 and content of 400, an offset of 145 brings the title's
    // right end to the strip's right edge.
    const int w = std::max(contentWidth_, strip.width());
    p.drawText(QRect(strip.left() - static_cast<int>(offset_), 0, w, height()), Qt::AlignCenter, title_);
}

}  // namespace nw::audiolib
