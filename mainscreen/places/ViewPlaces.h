// The 35 view places of the main screen: which view each holds (an empty
// place is an explicit null), and showing, hiding, creating and removing
// them by the places' rules. Views come from a PlaceViewFactory; the
// controller around answers through ViewPlacesHost. Main thread only.
#pragma once

#include "mainscreen/places/MainViewIndex.h"
#include "mainscreen/places/PlaceView.h"

#include <array>
#include <cstdint>
#include <memory>

namespace nw::mainscreen {

class ViewPlaces {
public:
    ViewPlaces(PlaceViewFactory& factory, ViewPlacesHost& host);

    // The view of a place, or nullptr outside 0..34, for an empty place, or
    // when onlyIfVisible and the view's own hidden flag is set.
    PlaceView* viewAtIndex(std::int64_t place, bool onlyIfVisible) const;
    // Shows a place (building its view on first use) or hides it.
    void setViewAtIndex(std::int64_t place, bool visible);
    // Builds a place's view, replacing whatever the place held.
    void createViewAtIndex(std::int64_t place);
    // Drops a place's view; with onlyIfHidden a view on screen stays.
    void removeViewAtIndex(std::int64_t place, bool onlyIfHidden);
    // Places 0, 4, 5, 10 and the shown data place, in that order.
    void setMainViewVisible(bool visible);

    // The screen or panel now shown in the content area (13 at first).
    std::int64_t visibleDataViewIndex() const { return visibleDataViewIndex_; }
    // Names the data place the next setMainViewVisible shows (no view changes now).
    void setVisibleDataViewIndex(std::int64_t place) { visibleDataViewIndex_ = place; }
    bool isEmpty() const;

private:
    void afterShowing(std::int64_t place, PlaceView& view);
    void afterHiding(std::int64_t place, PlaceView& view);
    void showSectionPanel(std::int64_t place, PlaceView& panel);

    PlaceViewFactory& factory_;
    ViewPlacesHost& host_;
    std::array<std::unique_ptr<PlaceView>, kMainViewPlaceCount> views_{};
    std::int64_t visibleDataViewIndex_ = kMainViewPhrase;
};

}  // namespace nw::mainscreen
