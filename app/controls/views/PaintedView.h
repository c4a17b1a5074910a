// The painted view base: a widget whose subclass draws its content with
// QPainter into a QImage backing (origin top left, units of points, cleared
// to transparent before each draw), shown by paintEvent. It draws nothing
// while the application is in the background (Qt's application state hidden
// or suspended, or its window minimized, which is how a desktop session puts
// the app away) and redraws itself when the application comes back. Subclasses keep their line
// buffers in plain vectors and their textures as QImages. Main thread only.
#pragma once

#include <QImage>
#include <QWidget>

class QPainter;

namespace nw::app {

class PaintedView : public QWidget {
public:
    explicit PaintedView(QWidget* parent = nullptr);
    ~PaintedView() override;

    // When drawable: sizes the backing to the view, clears it to transparent,
    // calls drawMain and schedules the widget's repaint. Otherwise nothing.
    void draw();
    // NO while the application is hidden or suspended or the view's window
    // is minimized.
    bool isDrawable() const;
    // The last drawn content (null before the first draw).
    const QImage& backing() const { return backing_; }
    // How many times drawMain ran (for tests).
    int numberOfDraws() const { return numberOfDraws_; }

protected:
    virtual void drawMain(QPainter& painter) = 0;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applicationStateDidChange(Qt::ApplicationState state);
    void watchWindow();

    QImage backing_;
    Qt::ApplicationState applicationState_;
    QWidget* watchedWindow_ = nullptr;
    int numberOfDraws_ = 0;
};

}  // namespace nw::app
