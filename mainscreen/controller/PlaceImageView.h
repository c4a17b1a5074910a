// The art of places 0-3: a view that draws one bundle image over its whole
// frame. Only place 0 takes touches (it holds the other places); the frame
// images let them through to what lies below. Main thread only.
#pragma once

#include <QImage>
#include <QWidget>

namespace nw::mainscreen {

class PlaceImageView : public QWidget {
public:
    // `image` may be null (the bundle lacks it): the view then draws `fill`
    // when that is valid, else nothing.
    PlaceImageView(const QImage& image, bool takesTouches, QWidget* parent, QColor fill = QColor());
    const QImage& image() const { return image_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
    QColor fill_;
};

}  // namespace nw::mainscreen
