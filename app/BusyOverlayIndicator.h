// The start-up's busy overlay: the controls' FullScreenIndicatorView behind
// the application delegate's indicator service, and its spinner lent to the
// launch splash (white, centred across, its top at (splash height - spinner
// height) / 1.5 on a tablet, / 1.4 on a phone) until step 9 takes it back.
// Main thread only.
#pragma once

#include <QPointer>
#include <QRect>

#include "app/shell/AppServices.h"

namespace nw::app {

class BusyOverlayIndicator final : public IndicatorService {
public:
    void showWithProgress(double progress) override;
    void hide() override;
    void showOnSplash(QWidget* splash) override;
    void removeFromSplash() override;

private:
    QPointer<QWidget> lentTo_;  // the splash holding the spinner
    QRect homeGeometry_;        // the spinner's place in the overlay's box
};

}  // namespace nw::app
