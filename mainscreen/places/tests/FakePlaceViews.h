// Fake views for the place machinery: each records what was asked of it
// into a shared log, and sits in a fake container whose hidden flag the
// test sets.
#pragma once

#include "mainscreen/places/PlaceView.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace nw::mainscreen::testing {

// The factory's views share one container, so setting hidden takes them all off screen without
// touching their own hidden flags.
struct FakeContainer {
    bool hidden = false;
};

// Resets are counted here rather than written to the log. parent holds the address of the last
// panel that embedded the lane, for comparison only.
struct FakeLane : ChordLane {
    const void* parent = nullptr;  // the panel it sits in
    int resets = 0;
    void resetGestures() override { ++resets; }
};

// Entries in calls read "place:what", such as "13:update", in the order they happened; host calls
// use -1 as the place. The log must outlive the views, because their destructors write to freed.
struct Log {
    std::vector<std::string> calls;
    std::map<std::int64_t, int> created;
    std::map<std::int64_t, int> freed;
    std::vector<BarUpdate> barUpdates;
    void add(std::int64_t place, const std::string& what) { calls.push_back(std::to_string(place) + ":" + what); }
};

class FakeView : public PlaceView {
public:
    FakeView(std::int64_t place, Log& log, FakeContainer* container) : place_(place), log_(log), container_(container) {
        // Only place 23 makes a lane. Every other view starts with none, so place 24 has to be
        // handed one through setChordFlowView.
        if (place == 23) ownLane_ = std::make_unique<FakeLane>();
        lane_ = ownLane_.get();
    }
    ~FakeView() override { ++log_.freed[place_]; }

    bool isHidden() const override { return hidden_; }
    void setHidden(bool hidden) override { hidden_ = hidden; }
    // Needs all three: the view not hidden, a container present, and that container not hidden. A
    // view can therefore be off screen while isHidden() is false.
    bool isShownOnScreen() const override { return !hidden_ && container_ != nullptr && !container_->hidden; }
    bool hasContainer() const override { return container_ != nullptr; }
    void removeFromContainer() override {
        container_ = nullptr;
        log_.add(place_, "removeFromContainer");
    }
    void update() override { log_.add(place_, "update"); }
    void bringToFront() override { log_.add(place_, "bringToFront"); }
    void reset() override { log_.add(place_, "reset"); }
    void resetGestures() override { log_.add(place_, "resetGestures"); }
    void stopTouchAndHold() override { log_.add(place_, "stopTouchAndHold"); }
    void setTrackModel(model::TrackModel* track) override {
        // A null track gets its own entry, so a test can tell it from a real one.
        log_.add(place_, track ? "setTrackModel" : "setTrackModel(null)");
    }
    void followShownPlace(const BarUpdate& update) override { log_.barUpdates.push_back(update); }
    ChordLane* chordFlowView() override { return lane_; }
    void setChordFlowView(ChordLane* lane) override { lane_ = lane; }
    void embedChordFlowView() override {
        // The cast holds because the lanes in these fakes are FakeLane objects.
        if (lane_) static_cast<FakeLane*>(lane_)->parent = this;
    }

    // Lets a test move a view out of its container by hand.
    void setContainer(FakeContainer* c) { container_ = c; }

private:
    std::int64_t place_;
    Log& log_;
    FakeContainer* container_;
    bool hidden_ = false;
    // Owns the lane of place 23; lane_ is a plain pointer that may refer to another view's lane.
    std::unique_ptr<FakeLane> ownLane_;
    ChordLane* lane_ = nullptr;
};

// Views point at the container member, so the factory has to stay alive while they use it. created
// counts builds per place, which shows whether a view was reused or built again.
class FakeFactory : public PlaceViewFactory {
public:
    explicit FakeFactory(Log& log) : log_(log) {}
    std::unique_ptr<PlaceView> createView(std::int64_t place) override {
        ++log_.created[place];
        return std::make_unique<FakeView>(place, log_, &container);
    }
    FakeContainer container;

private:
    Log& log_;
};

// Tests set track and sources directly, and the next call returns the new values.
class FakeHost : public ViewPlacesHost {
public:
    explicit FakeHost(Log& log) : log_(log) {}
    model::TrackModel* currentTrackModel() override { return track; }
    BarUndoSources barUndoSources() override { return sources; }
    void resetTouchAndHoldOfSection() override { log_.add(-1, "resetTouchAndHoldOfSection"); }
    void resetTouchAndHoldOfTrack() override { log_.add(-1, "resetTouchAndHoldOfTrack"); }
    model::TrackModel* track = nullptr;
    BarUndoSources sources;

private:
    Log& log_;
};

}  // namespace nw::mainscreen::testing
