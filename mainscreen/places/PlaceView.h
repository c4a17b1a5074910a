// What the place machinery needs of a view in one of the 35 places, and of
// the factory that builds it, so that ViewPlaces runs over widgets in the
// app and over fakes in tests. Main thread only.
#pragma once

#include "mainscreen/places/BarFollowsPlace.h"

#include <cstdint>
#include <memory>

namespace nw::model {
class TrackModel;
}

namespace nw::mainscreen {

// The section panels' chord lane, which places 23 and 24 share.
class ChordLane {
public:
    virtual ~ChordLane() = default;
    virtual void resetGestures() = 0;
};

class PlaceView {
public:
    virtual ~PlaceView() = default;

    // The view's own hidden flag (its containers' flags do not count).
    virtual bool isHidden() const = 0;
    virtual void setHidden(bool hidden) = 0;
    // The view and every container up to the window are shown.
    virtual bool isShownOnScreen() const = 0;
    virtual bool hasContainer() const = 0;
    virtual void removeFromContainer() = 0;
    virtual void update() = 0;

    // Hooks only some places answer; the others ignore them.
    virtual void bringToFront() {}                               // frame images 1-3
    virtual void reset() {}                                      // keyboard: release held keys
    virtual void resetGestures() {}                              // song view, piano roll, recording panel
    virtual void stopTouchAndHold() {}                           // part and section strips
    virtual void setTrackModel(model::TrackModel* /*track*/) {}  // part edit panel
    virtual void followShownPlace(const BarUpdate& /*update*/) {}  // transport bar
    // Section panels: the lane they hold (nullptr when none), a lane handed
    // over from the other panel, and putting the held lane into this panel
    // with the panel as its delegate.
    virtual ChordLane* chordFlowView() { return nullptr; }
    virtual void setChordFlowView(ChordLane* /*lane*/) {}
    virtual void embedChordFlowView() {}
};

// Builds the view of a place and puts it into its container (placeContainer).
class PlaceViewFactory {
public:
    virtual ~PlaceViewFactory() = default;
    virtual std::unique_ptr<PlaceView> createView(std::int64_t place) = 0;
};

// What the controller around the places answers.
class ViewPlacesHost {
public:
    virtual ~ViewPlacesHost() = default;
    virtual model::TrackModel* currentTrackModel() = 0;
    // The undo counts the transport bar follows.
    virtual BarUndoSources barUndoSources() = 0;
    // The controller's own section and part drags end with the phrase grid.
    virtual void resetTouchAndHoldOfSection() = 0;
    virtual void resetTouchAndHoldOfTrack() = 0;
};

}  // namespace nw::mainscreen
