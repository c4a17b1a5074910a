// The floating picture of a dragged section or part cell: the cell's
// snapshot drawn over a background at an opacity, scaled about its centre
// (the song view's drop marker is the picture squeezed to a thin bar).
// Placed by its centre and its unscaled size, as a layer with a transform
// would be: its frame is the one it has or is animating to, its widget
// shows where it is on the way. Main thread only.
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
    // The bounds scaled about the centre (by the scale, not the shown one).
    drag::DragRect frame() const;
    // Places the picture so that its shown frame is `frame` (the scale stays).
    void setFrame(const drag::DragRect& frame);

    // The scale the picture has or is animating to (its frame follows it at
    // once), and the one it shows now, on the way there.
    drag::DropMarkerScale scale() const { return scale_; }
    void setScale(drag::DropMarkerScale scale);  // both
    void setTargetScale(drag::DropMarkerScale scale) { scale_ = scale; }
    drag::DropMarkerScale shownScale() const { return shownScale_; }
    void setShownScale(drag::DropMarkerScale scale);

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
    drag::DropMarkerScale shownScale_;
    double opacity_ = 1.0;
    QColor background_ = Qt::transparent;
};

}  // namespace nw::mainscreen
