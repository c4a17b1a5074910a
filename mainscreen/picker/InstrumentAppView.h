// InstrumentAppView, the full-screen overlay that shows the hosted units as a
// grid of cells, marks the current part's unit and writes a tapped unit into
// the part. Created once by its owner and reused: each show() takes a fresh
// list of units and re-marks the part's one; hide() only takes it off the
// screen. Main thread only.
#pragma once

#include <QRect>
#include <QWidget>
#include <functional>

#include "mainscreen/picker/InstrumentAppChoice.h"

namespace nw::mainscreen::picker {

class InstrumentAppView : public QWidget {
public:
    using TrackSource = std::function<model::TrackModel*()>;
    using UnitSource = std::function<RemoteUnits()>;

    // By default the part is the current one and the units are what
    // arrayOfRemoteInstruement() finds.
    explicit InstrumentAppView(QWidget* parent, TrackSource track = {}, UnitSource units = {});

    // Takes the list anew, raises the overlay and marks the part's unit on
    // the next turn of the main event loop.
    void show();
    void hide();
    void doneButtonDidTap() { hide(); }

    // Marks the part's unit, or clears the mark when none of the list is it.
    void updateSelectionOfCollectionView();

    const RemoteUnits& instrumentNodes() const { return instrumentNodes_; }
    void setInstrumentNodes(RemoteUnits nodes);

    int numberOfItems() const { return static_cast<int>(instrumentNodes_.size()); }
    int selectedItem() const { return selected_; }
    // Cell n's rectangle in this widget's coordinates.
    QRect cellRect(int n) const;
    QRect gridRect() const;
    QRect doneButtonRect() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void didSelectItem(int n);

    TrackSource track_;
    UnitSource units_;
    RemoteUnits instrumentNodes_;
    int selected_ = -1;
};

}  // namespace nw::mainscreen::picker
