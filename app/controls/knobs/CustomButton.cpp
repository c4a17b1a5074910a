/*
 * Draws a button from per-state images, with each array indexed by the State value: 0 normal, 1
 * selected, 2 disabled. The setters store a picture, colour or flag and ask for a repaint;
 * paintEvent then picks the state through shownState and paints background, image and title in
 * that order. Clicks arrive through the signals of QAbstractButton and are passed on to the stored
 * action.
 */
#include "app/controls/knobs/CustomButton.h"

#include <QPainter>

#include "app/shell/BundleImage.h"

namespace nw::app {

CustomButton::CustomButton(QWidget* parent) : QAbstractButton(parent) {
    setAttribute(Qt::WA_NoSystemBackground);  // a clear background
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (action_) action_(*this);
    });
    // Pressed and released repaint, so the swapped look follows the finger.
    connect(this, &QAbstractButton::pressed, this, [this] { update(); });
    connect(this, &QAbstractButton::released, this, [this] { update(); });
}

// With a parent, Qt deletes the button along with it; without one, the caller owns it.
CustomButton* CustomButton::buttonWithType(int, QWidget* parent) { return new CustomButton(parent); }

void CustomButton::setNormalImage(const QImage& normal, const QImage& selected) {
    if (normal.isNull()) return;
    images_[0] = normal;
    // The clear image is not null, so paintEvent draws it rather than falling back to the normal
    // image. A null image stored through setImage does fall back.
    images_[1] = selected.isNull() ? BundleImage::unprefixed("common_nw_btn_clear.png") : selected;
    update();
}

void CustomButton::setBackgroundNormalImage(const QImage& normal, const QImage& selected) {
    if (normal.isNull()) return;
    backgrounds_[0] = normal;
    backgrounds_[1] = selected.isNull() ? BundleImage::unprefixed("common_nw_btn_clear.png") : selected;
    update();
}

void CustomButton::setImage(const QImage& image, State state) {
    images_[static_cast<int>(state)] = image;
    update();
}

void CustomButton::setBackgroundImage(const QImage& image, State state) {
    backgrounds_[static_cast<int>(state)] = image;
    update();
}

QImage CustomButton::image(State state) const { return images_[static_cast<int>(state)]; }

void CustomButton::setSelected(bool selected) {
    selected_ = selected;
    update();
}

void CustomButton::setTitleColor(const QColor& color, State state) {
    titleColors_[static_cast<int>(state)] = color;
    update();
}

CustomButton::State CustomButton::shownState() const {
    // Without a disabled image, a disabled button keeps its normal or selected images, while
    // paintEvent still gives the title its disabled colour.
    if (!isEnabled() && !images_[2].isNull()) return State::Disabled;
    // Held, the button shows the look of the other state.
    return (selected_ != isDown()) ? State::Selected : State::Normal;
}

QSize CustomButton::sizeHint() const {
    // The normal background takes precedence over the normal image; with neither, the hint is 44
    // by 44.
    const QImage& i = !backgrounds_[0].isNull() ? backgrounds_[0] : images_[0];
    return i.isNull() ? QSize(44, 44) : i.size();
}

void CustomButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int s = static_cast<int>(shownState());
    const QImage& background = !backgrounds_[s].isNull() ? backgrounds_[s] : backgrounds_[0];
    if (!background.isNull()) p.drawImage(rect(), background);
    const QImage& image = !images_[s].isNull() ? images_[s] : images_[0];
    if (!image.isNull()) p.drawImage(rect(), image);
    if (!text().isEmpty()) {
        const int titleState = isEnabled() ? (shownState() == State::Selected ? 1 : 0) : 2;
        p.setPen(titleColors_[titleState]);
        p.setFont(font());
        p.drawText(rect(), Qt::AlignCenter, text());
    }
}

}  // namespace nw::app
