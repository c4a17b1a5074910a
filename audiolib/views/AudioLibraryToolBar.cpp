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

AudioLibraryToolBar::AudioLibraryToolBar(QWidget* parent) : QWidget(parent) {
    const std::pair<Item, const char*> images[] = {
            {Item::Waveform, "baritem_waveform.png"},       {Item::Upload, "baritem_upload.png"},
            {Item::Download, "baritem_download.png"},       {Item::FavoriteAddition, "baritem_favorite_plus.png"},
            {Item::FavoriteDeletion, "baritem_favorite_minus.png"}};
    for (const auto& [item, name] : images) images_[item] = app::BundleImage::named(name);
    indicator_ = new AudioLibraryActivityIndicator(AudioLibraryActivityIndicator::Style::Medium, this);
    indicator_->hide();
}

bool AudioLibraryToolBar::isSpace(Item item) {
    return item == Item::FlexibleSpace || item == Item::FixedSpace || item == Item::EdgeSpace ||
           item == Item::FixedSpaceForAction || item == Item::FixedSpaceForRefresh;
}

void AudioLibraryToolBar::setItems(std::vector<Item> items) {
    items_ = std::move(items);
    layOut();
    update();
}

bool AudioLibraryToolBar::contains(Item item) const {
    return std::find(items_.begin(), items_.end(), item) != items_.end();
}

bool AudioLibraryToolBar::replace(std::initializer_list<Item> from, Item to) {
    for (auto& current : items_)
        if (std::find(from.begin(), from.end(), current) != from.end()) {
            if (current != to) {
                current = to;
                layOut();
                update();
            }
            return true;
        }
    return false;
}

void AudioLibraryToolBar::setItemEnabled(Item item, bool enabled) {
    enabled_[item] = enabled;
    update();
}

bool AudioLibraryToolBar::isItemEnabled(Item item) const {
    const auto it = enabled_.find(item);
    return it == enabled_.end() || it->second;
}

void AudioLibraryToolBar::setSpaceWidth(Item space, int width) {
    spaceWidths_[space] = width;
    layOut();
    update();
}

int AudioLibraryToolBar::spaceWidth(Item space) const {
    const auto it = spaceWidths_.find(space);
    return it == spaceWidths_.end() ? 0 : it->second;
}

void AudioLibraryToolBar::setInfoDimmed(bool dimmed) {
    infoDimmed_ = dimmed;
    update();
}

QColor AudioLibraryToolBar::infoTint() const {
    return infoDimmed_ ? QColor::fromRgbF(0.2f, 0.2f, 0.2f, 1.0f) : QColor(0, 122, 255);
}

void AudioLibraryToolBar::setIndicatorAnimating(bool animating) {
    if (animating == indicator_->isAnimating()) return;
    if (animating)
        indicator_->startAnimating();
    else
        indicator_->stopAnimating();
}

bool AudioLibraryToolBar::indicatorAnimating() const { return indicator_->isAnimating(); }

void AudioLibraryToolBar::setLabelLanguage(bool japanese, bool systemTitles) {
    japanese_ = japanese;
    systemTitles_ = systemTitles;
}

std::string AudioLibraryToolBar::accessibilityLabel(Item item) const {
    switch (item) {
        case Item::Waveform: return japanese_ ? "波形" : "Waveform";
        case Item::Upload: return "Upload";
        case Item::Download: return "Download";
        case Item::FavoriteAddition: return japanese_ ? "お気に入りに追加" : "Add To Favorites";
        case Item::FavoriteDeletion: return japanese_ ? "お気に入りから削除" : "Remove From Favorites";
        case Item::Info: return "Information";
        case Item::Play: return systemTitles_ ? "" : "Play";
        case Item::Pause: return systemTitles_ ? "" : "Pause";
        case Item::Action: return systemTitles_ ? "" : "Action";
        case Item::Trash: return systemTitles_ ? "" : "Delete";
        case Item::Refresh: return systemTitles_ ? "" : "Refresh";
        default: return "";
    }
}

int AudioLibraryToolBar::buttonWidth(Item item) const {
    // The info item's view is 10 points wider than its button.
    return item == Item::Info ? 32 : 30;
}

// Buttons and fixed spaces take their widths; flexible spaces share the rest.
void AudioLibraryToolBar::layOut() {
    rects_.assign(items_.size(), QRect());
    int fixed = 0, flexible = 0;
    for (Item item : items_) {
        if (item == Item::FlexibleSpace)
            ++flexible;
        else
            fixed += isSpace(item) ? spaceWidth(item) : buttonWidth(item);
    }
    const int spare = std::max(0, width() - fixed);
    int x = 0, flexUsed = 0, flexSeen = 0;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const Item item = items_[i];
        int w = 0;
        if (item == Item::FlexibleSpace) {
            ++flexSeen;
            const int upTo = flexible ? spare * flexSeen / flexible : 0;
            w = upTo - flexUsed;
            flexUsed = upTo;
        } else {
            w = isSpace(item) ? spaceWidth(item) : buttonWidth(item);
        }
        rects_[i] = QRect(x, 0, w, height());
        x += w;
    }
    const QRect spinner = itemRect(Item::Indicator);
    if (!spinner.isEmpty()) indicator_->move(spinner.center() - QPoint(10, 10));
    indicator_->setVisible(!spinner.isEmpty() && indicator_->isAnimating());
}

QRect AudioLibraryToolBar::itemRect(Item item) const {
    for (std::size_t i = 0; i < items_.size() && i < rects_.size(); ++i)
        if (items_[i] == item) return rects_[i];
    return {};
}

void AudioLibraryToolBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOut();
}

void AudioLibraryToolBar::mouseReleaseEvent(QMouseEvent* event) {
    for (std::size_t i = 0; i < items_.size() && i < rects_.size(); ++i) {
        const Item item = items_[i];
        if (isSpace(item) || item == Item::Indicator || !rects_[i].contains(event->position().toPoint())) continue;
        if (isItemEnabled(item) && onTap) onTap(item);
        return;
    }
}

// The system items' glyphs, drawn; the app's own items use their images.
void AudioLibraryToolBar::drawGlyph(QPainter& p, Item item, const QRect& r, const QColor& color) const {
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
            QImage img = it->second.scaled(24, 24, Qt::KeepAspectRatio, Qt::SmoothTransformation);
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
    for (std::size_t i = 0; i < items_.size() && i < rects_.size(); ++i) {
        const Item item = items_[i];
        if (isSpace(item) || item == Item::Indicator) continue;
        QColor color = item == Item::Info ? infoTint() : QColor(0, 122, 255);
        if (!isItemEnabled(item)) color = QColor(90, 90, 96, 160);
        drawGlyph(p, item, rects_[i], color);
    }
}

AudioLibraryNavigationBar::AudioLibraryNavigationBar(QWidget* parent) : QWidget(parent) {
    categoryIcon_ = app::BundleImage::named("icon_category.png");
}

void AudioLibraryNavigationBar::setCategoryButtonShown(bool shown) {
    categoryShown_ = shown;
    update();
}

void AudioLibraryNavigationBar::setTitleViewWidth(int width) {
    titleWidth_ = width;
    update();
}

QRect AudioLibraryNavigationBar::titleViewRect() const {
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
    offset_ = 0;
    update();
}

void AudioLibraryNavigationBar::setContentOffset(double x) {
    offset_ = x;
    update();
}

QRect AudioLibraryNavigationBar::categoryButtonRect() const {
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
            const QImage img = categoryIcon_.scaled(24, 24, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            p.drawImage(r.center() - QPoint(img.width() / 2, img.height() / 2), img);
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
    p.setClipRect(strip);
    p.setFont(titleFont());
    p.setPen(Qt::white);
    const int w = std::max(contentWidth_, strip.width());
    p.drawText(QRect(strip.left() - static_cast<int>(offset_), 0, w, height()), Qt::AlignCenter, title_);
}

}  // namespace nw::audiolib
