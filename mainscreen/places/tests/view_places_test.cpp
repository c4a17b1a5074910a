// The place machinery over fake views: bounds, creation on first show,
// the shared chord lane, removal by visibility, the per-place duties of
// showing and hiding, and the memory warning.
#include "mainscreen/places/MemoryWarning.h"
#include "mainscreen/places/ViewPlaces.h"
#include "mainscreen/places/tests/FakePlaceViews.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace nw::mainscreen {
namespace {

using testing::FakeFactory;
using testing::FakeHost;
using testing::FakeLane;
using testing::FakeView;
using testing::Log;

// Fixture shared by the place tests. Declaration order matters: the log is built before the two
// fakes that receive it, and those before the places built from them, with destruction in reverse.
// Each test gets a new fixture, so its counters and call list start empty.
struct Places : ::testing::Test {
    Log log;
    FakeFactory factory{log};
    FakeHost host{log};
    ViewPlaces places{factory, host};

    // Compares whole entries, so an argument suffix makes a different call:
    // "21:setTrackModel(null)" does not answer to "21:setTrackModel". The part edit test relies on
    // this to tell a real part from a null one.
    bool called(const std::string& call) const {
        return std::find(log.calls.begin(), log.calls.end(), call) != log.calls.end();
    }
    // Looks places up with false, so hidden views count as well as shown ones.
    int filled() const {
        int n = 0;
        for (std::int64_t p = 0; p < kMainViewPlaceCount; ++p) n += places.viewAtIndex(p, false) != nullptr;
        return n;
    }
};

// Place 13 is shown first so that there is a view and a data place to disturb. The bad indexes
// include both neighbours of the valid range, -1 and 35.
TEST_F(Places, OutOfRangePlacesGiveNothingAndChangeNothing) {
    places.setViewAtIndex(13, true);
    for (std::int64_t place : {-1, 35, 1000, -35}) {
        EXPECT_EQ(places.viewAtIndex(place, false), nullptr) << place;
        EXPECT_EQ(places.viewAtIndex(place, true), nullptr) << place;
        places.setViewAtIndex(place, true);
        places.setViewAtIndex(place, false);
        places.createViewAtIndex(place);
        places.removeViewAtIndex(place, false);
    }
    // The one view left is 13, and none of the bad shows became the data place.
    EXPECT_EQ(filled(), 1);
    EXPECT_EQ(log.created.size(), 1u);
    EXPECT_TRUE(log.freed.empty());
    EXPECT_EQ(places.visibleDataViewIndex(), 13);
}

TEST_F(Places, EveryPlaceStartsAsAnExplicitNullAndHidingOneCreatesNothing) {
    EXPECT_TRUE(places.isEmpty());
    // Hiding an empty place must not go through creation. The call list stays empty too, so even
    // the controller calls that hiding 13 or 26 normally brings are left out when no view is
    // there.
    for (std::int64_t p = 0; p < kMainViewPlaceCount; ++p) places.setViewAtIndex(p, false);
    EXPECT_TRUE(places.isEmpty());
    EXPECT_TRUE(log.created.empty());
    EXPECT_TRUE(log.calls.empty());
}

TEST_F(Places, ShowingCreatesOnceThenReusesAndHidingKeepsTheShownDataPlace) {
    places.setViewAtIndex(27, true);
    PlaceView* mixer = places.viewAtIndex(27, true);
    ASSERT_NE(mixer, nullptr);
    places.setViewAtIndex(27, false);
    EXPECT_EQ(places.viewAtIndex(27, true), nullptr);   // own flag set
    EXPECT_EQ(places.viewAtIndex(27, false), mixer);    // still held
    EXPECT_EQ(places.visibleDataViewIndex(), 27);       // hiding never moves it
    // The second show must clear the hidden flag on the same object, so the pointer matches and
    // the creation count stays at 1.
    places.setViewAtIndex(27, true);
    EXPECT_EQ(places.viewAtIndex(27, true), mixer);
    EXPECT_EQ(log.created[27], 1);
}

// Places 23 and 24 use one chord lane, which belongs to the view of 23. Showing 24 alone therefore
// has to build 23 too, keep it hidden, and move the lane under 24.
TEST_F(Places, ShowingSectionOtherFirstBorrowsTheLaneOfAHiddenSectionChord) {
    places.setViewAtIndex(24, true);
    PlaceView* chord = places.viewAtIndex(23, false);
    PlaceView* other = places.viewAtIndex(24, true);
    ASSERT_NE(chord, nullptr);
    ASSERT_NE(other, nullptr);
    // The chord view was made only for its lane, so a lookup of shown views must not find it and
    // the data place must be 24, not 23.
    EXPECT_TRUE(chord->isHidden());
    EXPECT_EQ(places.viewAtIndex(23, true), nullptr);
    auto* lane = static_cast<FakeLane*>(chord->chordFlowView());
    ASSERT_NE(lane, nullptr);
    EXPECT_EQ(other->chordFlowView(), lane);
    EXPECT_EQ(lane->parent, other);
    EXPECT_EQ(places.visibleDataViewIndex(), 24);

    // Hiding 24 resets the lane once, and the next show of 23 takes it back under its own view.
    places.setViewAtIndex(24, false);
    EXPECT_EQ(lane->resets, 1);
    places.setViewAtIndex(23, true);
    EXPECT_EQ(lane->parent, chord);
    EXPECT_EQ(places.visibleDataViewIndex(), 23);
    places.setViewAtIndex(24, true);  // already holds the lane: nothing new made
    EXPECT_EQ(lane->parent, other);
    EXPECT_EQ(log.created[23], 1);
    EXPECT_EQ(log.created[24], 1);
}

// The two calls judge visibility differently: a lookup reads the view's own flag, while removal
// with true also counts a view as hidden when its container is.
TEST_F(Places, AViewInAHiddenContainerIsFoundButRemovedAsHidden) {
    places.setViewAtIndex(26, true);
    PlaceView* song = places.viewAtIndex(26, true);
    ASSERT_NE(song, nullptr);
    places.removeViewAtIndex(26, true);  // on screen: stays
    EXPECT_EQ(places.viewAtIndex(26, true), song);
    EXPECT_FALSE(called("26:removeFromContainer"));

    factory.container.hidden = true;
    EXPECT_EQ(places.viewAtIndex(26, true), song);  // only its own flag counts
    places.removeViewAtIndex(26, true);
    EXPECT_EQ(places.viewAtIndex(26, false), nullptr);
    EXPECT_TRUE(called("26:removeFromContainer"));
    EXPECT_EQ(log.freed[26], 1);
    places.removeViewAtIndex(26, true);  // empty: nothing
    EXPECT_EQ(log.freed[26], 1);

    // Removal leaves the place empty rather than barred, so showing it again raises the creation
    // count from 1 to 2.
    places.setViewAtIndex(26, true);  // the next show builds a fresh view
    EXPECT_EQ(log.created[26], 2);
}

// What showing and hiding each kind of place asks of its view (and of the
// strips and the controller when the phrase grid or song view goes).
TEST_F(Places, ShowAndHideDutiesPerPlace) {
    // One row of the table: the exact call sequence expected on show and on hide, and whether
    // showing the place makes it the data place.
    struct Case {
        std::int64_t place;
        std::vector<std::string> onShow;
        std::vector<std::string> onHide;
        bool setsDataPlace;
    };
    // Entries start with the place number. Those with -1 are calls on the controller rather than
    // on a view. The order is part of the expectation, because whole lists are compared.
    const std::string stopDrags[] = {"11:stopTouchAndHold", "6:stopTouchAndHold", "-1:resetTouchAndHoldOfSection",
                                     "-1:resetTouchAndHoldOfTrack"};
    std::vector<std::string> gridHide(std::begin(stopDrags), std::end(stopDrags));
    std::vector<std::string> songHide{"26:resetGestures"};
    songHide.insert(songHide.end(), gridHide.begin(), gridHide.end());
    const Case cases[] = {
        {0, {}, {}, false},
        {1, {"1:bringToFront"}, {}, false},
        {3, {"3:bringToFront"}, {}, false},
        {5, {"5:update"}, {}, false},
        {8, {}, {}, false},
        {12, {}, {"12:reset"}, false},
        {13, {"13:update"}, gridHide, true},
        {19, {"19:update"}, {}, true},
        {21, {"21:setTrackModel(null)", "21:update"}, {}, true},
        {26, {"26:update"}, songHide, true},
        {29, {"29:update"}, {}, true},
        {30, {"30:update"}, {"30:resetGestures"}, false},
        {31, {"31:update"}, {"31:resetGestures"}, false},
        {34, {"34:update"}, {}, false},
    };
    // Both strips must be on screen for the whole loop, since the rows for 13 and 26 expect them
    // to be asked to stop.
    places.setViewAtIndex(6, true);
    places.setViewAtIndex(11, true);
    for (const Case& c : cases) {
        // Gives every row the same start. A row that sets the data place must move it away from
        // 14, as 19 does, and the others must leave 14, as 30 does. The calls made by this show
        // are cleared before the row is checked.
        places.setViewAtIndex(14, true);  // some other data place first
        log.calls.clear();
        places.setViewAtIndex(c.place, true);
        EXPECT_EQ(log.calls, c.onShow) << c.place;
        EXPECT_EQ(places.visibleDataViewIndex(), c.setsDataPlace ? c.place : 14) << c.place;
        log.calls.clear();
        places.setViewAtIndex(c.place, false);
        EXPECT_EQ(log.calls, c.onHide) << c.place;
    }
    // Strips that are hidden are not asked to stop.
    places.setViewAtIndex(6, false);
    places.setViewAtIndex(11, false);
    places.setViewAtIndex(13, true);
    log.calls.clear();
    places.setViewAtIndex(13, false);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"-1:resetTouchAndHoldOfSection", "-1:resetTouchAndHoldOfTrack"}));
}

TEST_F(Places, PartEditGetsTheCurrentPart) {
    // The pointer serves just as a non-null value and must never be dereferenced, as no track
    // model lives at that address.
    host.track = reinterpret_cast<model::TrackModel*>(&host);  // any non-null identity
    places.setViewAtIndex(21, true);
    EXPECT_TRUE(called("21:setTrackModel"));
}

TEST_F(Places, TheBarFollowsTheShownPlaceShownOrNot) {
    places.setViewAtIndex(4, true);
    places.setViewAtIndex(4, false);  // hidden bars follow too
    // Different counts for the model and the pattern show which source a place reads: 21 can undo
    // through the model's 1, while 30 cannot undo with the pattern's 0 but can redo with its 3.
    host.sources.modelUndoCount = 1;
    host.sources.editTarget = 2;
    host.sources.patternUndoCount = 0;
    host.sources.patternRedoCount = 3;
    const std::int64_t shown[] = {26, 23, 16, 21, 30, 12};
    for (std::int64_t p : shown) places.setViewAtIndex(p, true);
    // Six shows give five updates, in the order shown, so index 3 is place 21 and index 4 is place
    // 30. The assertion stops the test before a shorter list could be indexed.
    ASSERT_EQ(log.barUpdates.size(), 5u);  // the keyboard changes nothing
    EXPECT_EQ(log.barUpdates[0].selectionTargetCode, 0);
    EXPECT_EQ(log.barUpdates[1].selectionTargetCode, 4);
    EXPECT_EQ(log.barUpdates[2].selectionTargetCode, 5);
    EXPECT_EQ(log.barUpdates[2].undoEnabled, false);
    EXPECT_EQ(log.barUpdates[3].undoEnabled, true);
    EXPECT_EQ(log.barUpdates[4].selectionTargetCode, std::nullopt);
    EXPECT_EQ(log.barUpdates[4].undoEnabled, false);
    EXPECT_EQ(log.barUpdates[4].redoEnabled, true);
}

TEST_F(Places, MainViewShowsBackgroundFirstThenTheBarsAndTheDataPlace) {
    // With no data place shown before, 13 is used. Place 0 logs nothing when shown, so four calls
    // stand for five views.
    places.setMainViewVisible(true);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"4:update", "5:update", "10:update", "13:update"}));
    EXPECT_EQ(filled(), 5);
    places.setMainViewVisible(false);
    for (std::int64_t p : {0, 4, 5, 10, 13}) EXPECT_EQ(places.viewAtIndex(p, true), nullptr) << p;
}

// Records the calls in order and starts in the ordinary state: launched, with the root view on the
// window. Each test flips just the flag it is about.
struct FakeMemoryHost : MemoryWarningHost {
    bool launching = false;
    bool onWindow = true;
    std::vector<std::string> calls;
    bool isLaunching() const override { return launching; }
    bool isRootViewOnWindow() const override { return onWindow; }
    void saveAppModelProject() override { calls.push_back("saveAppModelProject"); }
    void overwriteActiveProject() override { calls.push_back("overwriteActiveProject"); }
    void stopScreenTimer() override { calls.push_back("stopScreenTimer"); }
    void dropRootView() override { calls.push_back("dropRootView"); }
};

// Leaves eight views held: 0, 4, 5, 10 and 27 shown, and 13, 26 and 30 hidden.
struct MemoryWarning : Places {
    FakeMemoryHost memory;
    void SetUp() override {
        places.setMainViewVisible(true);     // 0, 4, 5, 10, 13
        // The order counts: 27 comes after 26 and so replaces it as the data place, and 30 does
        // not take that role.
        for (std::int64_t p : {26, 27, 30}) places.setViewAtIndex(p, true);
        places.setViewAtIndex(13, false);    // 27 is now the shown data place
        places.setViewAtIndex(26, false);
        places.setViewAtIndex(30, false);
        // Showing the main view again goes back to the remembered 27, not to the initial 13, which
        // stays hidden.
        places.setMainViewVisible(true);
    }
};

TEST_F(MemoryWarning, OnTheWindowKeepsWhatIsShownAndFreesHiddenPlaces) {
    ASSERT_EQ(places.visibleDataViewIndex(), 27);
    handleMemoryWarning(places, memory);
    EXPECT_EQ(memory.calls, (std::vector<std::string>{"saveAppModelProject", "overwriteActiveProject"}));
    // Five of the eight views survive and the three hidden ones are freed once each. The project
    // is still saved first, but the timer and root view are left alone.
    for (std::int64_t p = 0; p < kMainViewPlaceCount; ++p) {
        const bool kept = p == 0 || p == 4 || p == 5 || p == 10 || p == 27;
        EXPECT_EQ(places.viewAtIndex(p, false) != nullptr, kept) << p;
    }
    for (std::int64_t p : {13, 26, 30}) EXPECT_EQ(log.freed[p], 1) << p;
}

// Without a window even views whose own flag says shown are freed. Both saves come before the
// teardown calls.
TEST_F(MemoryWarning, OffTheWindowFreesEveryPlaceAndStopsTheTimer) {
    memory.onWindow = false;
    handleMemoryWarning(places, memory);
    EXPECT_TRUE(places.isEmpty());
    EXPECT_EQ(memory.calls, (std::vector<std::string>{"saveAppModelProject", "overwriteActiveProject",
                                                      "stopScreenTimer", "dropRootView"}));
    EXPECT_EQ(log.freed[0], 1);
    EXPECT_EQ(log.freed[27], 1);
}

TEST_F(MemoryWarning, WhileLaunchingNothingHappens) {
    memory.launching = true;
    // Off the window would normally free everything, so this proves that launching is decided
    // first and that not even the saves run.
    memory.onWindow = false;
    const int before = filled();
    handleMemoryWarning(places, memory);
    EXPECT_TRUE(memory.calls.empty());
    EXPECT_EQ(filled(), before);
    EXPECT_TRUE(log.freed.empty());
}

}  // namespace
}  // namespace nw::mainscreen
