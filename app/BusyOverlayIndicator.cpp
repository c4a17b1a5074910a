#include "app/BusyOverlayIndicator.h"

#include "app/controls/views/FullScreenIndicatorView.h"
#include "model/AppUtility.h"

namespace nw::app {

void BusyOverlayIndicator::showWithProgress(double progress) {
    FullScreenIndicatorView::sharedView().setProgress(static_cast<float>(progress));
}

void BusyOverlayIndicator::hide() { FullScreenIndicatorView::sharedView().hide(); }

// The overlay is shown on the splash so that its spinner turns, then the
// spinner alone moves onto the splash and the dimmed layer stays out of sight.
void BusyOverlayIndicator::showOnSplash(QWidget* splash) {
    FullScreenIndicatorView& view = FullScreenIndicatorView::sharedView();
    if (!splash || view.shown()) return;
    view.showOnView(splash);
    QWidget* spinner = view.spinner();
    homeGeometry_ = spinner->geometry();
    const QSize size = spinner->size();
    const double divisor = model::isPhone() ? 1.4 : 1.5;
    spinner->setParent(splash);
    spinner->move((splash->width() - size.width()) / 2,
                  static_cast<int>((splash->height() - size.height()) / divisor));
    spinner->show();
    spinner->raise();
    view.overlay()->hide();
    lentTo_ = splash;
}

void BusyOverlayIndicator::removeFromSplash() {
    if (!lentTo_) return;
    FullScreenIndicatorView& view = FullScreenIndicatorView::sharedView();
    if (QWidget* spinner = view.spinner()) {
        spinner->setParent(view.box());
        spinner->setGeometry(homeGeometry_);
        spinner->show();
    }
    // The overlay lies on the splash, which goes next: hide() stops the
    // spinner, and the overlay is made again on its next show.
    view.hide();
    lentTo_ = nullptr;
}

}  // namespace nw::app
