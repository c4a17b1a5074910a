// The small widgets the bars are made of: a plain image button (its normal
// image, its selected image when selected, the normal one when disabled),
// an image view, and the black half-transparent cover laid over a disabled
// button. Main thread only.
#pragma once

#include <QAbstractButton>
#include <QImage>
#include <QWidget>
#include <string>

#include "mainscreen/bars/BarLayout.h"

namespace nw::mainscreen {

// A layout frame in whole points.
QRect barRect(const BarFrame& frame);

class PlainImageButton : public QAbstractButton {
public:
    // Sized to the normal image ("stem_off.png" / "stem_on.png" from the bundle).
    PlainImageButton(const std::string& stem, QWidget* parent);
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    // The image the button shows now.
    const QImage& shownImage() const { return selected_ && isEnabled() ? selectedImage_ : normalImage_; }
    const QImage& normalImage() const { return normalImage_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QImage normalImage_, selectedImage_;
    bool selected_ = false;
};

class BarImageView : public QWidget {
public:
    BarImageView(const QImage& image, QWidget* parent);
    const QImage& image() const { return image_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QImage image_;
};

// A black view of alpha 0.5 at `frame` in `button`, tagged `tag`, hidden
// until the button is disabled; it lets touches through to the button.
QWidget* makeDisabledCover(QWidget* button, const QRect& frame, int tag);

}  // namespace nw::mainscreen
