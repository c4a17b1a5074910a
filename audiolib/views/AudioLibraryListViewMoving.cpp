// The track list's cell moving animation: after an upload or a download the
// selected row's picture, laid over the list's parent, shrinks to 0.3 while
// its top-left corner moves to the category button the track went to.
#include <QEasingCurve>
#include <QPointF>
#include <QPointer>
#include <cmath>

#include "audiolib/views/AudioLibraryAnimation.h"
#include "audiolib/views/AudioLibraryImageView.h"
#include "audiolib/views/AudioLibraryListView.h"
#include "model/AppUtility.h"

namespace nw::audiolib {

namespace {

// Ease-out as the system's curve: the cubic Bézier with control points
// (0, 0) and (0.58, 1), the progress for a time fraction.
double easeOut(double t) {
    static const QEasingCurve curve = [] {
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
        return c;
    }();
    return curve.valueForProgress(t);
}

}  // namespace

DeviceClass libraryDeviceClass() { return model::isPhone() ? DeviceClass::Phone : DeviceClass::Pad; }

QPoint cellMovingTargetPoint(DeviceClass device, bool fourInchPhone, InterfaceOrientation orientation,
                             bool fromLocalCategory) {
    const bool portrait = !isLandscape(orientation);
    const bool pad = device == DeviceClass::Pad;
    const int x = pad && portrait ? 40 : 20;
    int y;
    if (!portrait)
        y = fromLocalCategory ? 200 : 110;
    else if (pad)
        y = fromLocalCategory ? 230 : 126;
    else if (fourInchPhone)
        y = fromLocalCategory ? 160 : 86;
    else
        y = fromLocalCategory ? 134 : 72;
    return {x, y};
}

QWidget* AudioLibraryListView::movingCellView() const { return movingCell_.data(); }

void AudioLibraryListView::startCellMovingAnimationWithOrientation(InterfaceOrientation orientation) {
    if (!delegate_ || !delegate_->categoryViewVisible() || !parentWidget()) return;
    const std::int64_t row = tableSelectedRow_;
    if (row < 0 || list_.rowKind(row) != RowKind::Track) return;
    const QRect cell = rowRect(row);
    if (!cell.intersects(tableRect())) return;
    QWidget* host = parentWidget();
    const QImage picture = grab(cell).toImage();
    const QPoint start = mapTo(host, cell.topLeft());
    const QPoint target = cellMovingTargetPoint(libraryDeviceClass(),
                                                model::deviceClass() == model::DeviceClass::Phone, orientation,
                                                isLocalCategory(category()));
    delete movingCell_.data();  // a picture still moving stops where it is
    // The row's picture, drawn into whatever size the animation gives it.
    auto* moving = new AudioLibraryImageView(host, picture);
    moving->setAttribute(Qt::WA_TransparentForMouseEvents);
    moving->setGeometry(QRect(start, cell.size()));
    moving->show();
    moving->raise();
    movingCell_ = moving;
    QPointer<AudioLibraryListView> self = this;
    QPointer<QWidget> flyer = moving;
    const QSize size = cell.size();
    animateView(
            moving, kCellMovingSeconds,
            [flyer, start, target, size](double t) {
                if (!flyer) return;
                const double k = easeOut(t);
                const double scale = 1 + (kCellMovingEndScale - 1) * k;
                const QPoint at(static_cast<int>(std::lround(start.x() + (target.x() - start.x()) * k)),
                                static_cast<int>(std::lround(start.y() + (target.y() - start.y()) * k)));
                flyer->setGeometry(QRect(at, QSize(static_cast<int>(std::lround(size.width() * scale)),
                                                   static_cast<int>(std::lround(size.height() * scale)))));
            },
            [self, flyer] {
                if (flyer) flyer->deleteLater();
                if (!self) return;
                if (self->movingCell_ == flyer) self->movingCell_ = nullptr;
                if (self->delegate_) self->delegate_->cellMovingAnimationDidFinishInAudioLibraryListView(*self);
            });
}

}  // namespace nw::audiolib
