// A layer that takes every mouse press and touch that lands on it, so nothing
// behind it can be used: the dimmed ground of the overlays and the boxes on
// them. It paints a rounded fill with an optional border. Main thread only.
#pragma once

#include <QColor>
#include <QWidget>

namespace nw::app {

class TouchBlockingView : public QWidget {
public:
    explicit TouchBlockingView(QWidget* parent, QColor fill = Qt::transparent, double radius = 0,
                               QColor border = {}, double borderWidth = 0);
    void setFill(QColor fill) {
        fill_ = fill;
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QColor fill_;
    double radius_;
    QColor border_;
    double borderWidth_;
};

}  // namespace nw::app
