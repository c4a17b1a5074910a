/*
 * Paints each widget by filling its rect with one image or colour, so whatever geometry the widget
 * is given sets the scale. The constructors size the widgets to their images, and a cover takes
 * the frame passed in.
 */
#include "mainscreen/bars/BarWidgets.h"

#include <QPainter>

#include "app/controls/ControlImages.h"
#include "app/controls/views/ViewTags.h"

namespace nw::mainscreen {

QRect barRect(const BarFrame& f) {
    // The casts drop any fraction, they do not round: 7.9 becomes 7.
    return QRect(static_cast<int>(f.x), static_cast<int>(f.y), static_cast<int>(f.width), static_cast<int>(f.height));
}

PlainImageButton::PlainImageButton(const std::string& stem, QWidget* parent)
    : QAbstractButton(parent),
      normalImage_(app::deviceImage(stem + "_off.png")),
      selectedImage_(app::deviceImage(stem + "_on.png")) {
    setAttribute(Qt::WA_NoSystemBackground);
    resize(normalImage_.size());
}

void PlainImageButton::setSelected(bool selected) {
    selected_ = selected;
    // The image is chosen in paintEvent, so the change shows only once a repaint is requested.
    update();
}

void PlainImageButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(rect(), shownImage());
}

BarImageView::BarImageView(const QImage& image, QWidget* parent) : QWidget(parent), image_(image) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(image_.size());
}

void BarImageView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(rect(), image_);
}

namespace {

class DisabledCover : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(0, 0, 0, 128));
    }
};

}  // namespace

QWidget* makeDisabledCover(QWidget* button, const QRect& frame, int tag) {
    // As a child of the button the cover is placed in the button's coordinates, moves with it and
    // is deleted with it.
    auto* cover = new DisabledCover(button);
    cover->setGeometry(frame);
    cover->setAttribute(Qt::WA_TransparentForMouseEvents);
    app::setViewTag(cover, tag);
    cover->hide();
    return cover;
}

}  // namespace nw::mainscreen
