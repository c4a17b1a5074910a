// The floating picture of a dragged section or part cell: the cell's
// snapshot drawn over a background at an opacity, scaled about its centre
// (the song view's drop marker is the picture squeezed to a thin bar).
// Placed by its centre and its unscaled size, as a layer with a transform
// would be. Main thread only.
#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QSizeF>
#include <QWidget>

#include "mainscreen/drag/DragPicture.h"

namespace nw::mainscreen {

class DragPictureView : public QWidget {
public:
    // A picture of `image` at the size `bounds`, not yet placed.
    DragPictureView(const QImage& image, QSizeF bounds, QWidget* parent);

    const QImage& image() const { return image_; }
    void setImage(const QImage& image);  // a null image shows none
    bool showsImage() const { return !image_.isNull(); }

    QSizeF bounds() const { return bounds_; }
    QPointF center() const { return center_; }
    void setCenter(QPointF center);
    // The frame as shown: the bounds scaled about the centre.
    drag::DragRect frame() const;
    // Places the picture so that its shown frame is `frame` (the scale stays).
    void setFrame(const drag::DragRect& frame);

    drag::DropMarkerScale scale() const { return scale_; }
    void setScale(drag::DropMarkerScale scale);

    double opacity() const { return opacity_; }
    void setOpacity(double opacity);
    QColor background() const { return background_; }
    void setBackground(QColor background);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void place();

    QImage image_;
    QSizeF bounds_;
    QPointF center_;
    drag::DropMarkerScale scale_;
    double opacity_ = 1.0;
    QColor background_ = Qt::transparent;
};

}  // namespace nw::mainscreen
