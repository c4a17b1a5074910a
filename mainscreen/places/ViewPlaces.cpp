/*
 * Keeps at most one view per numbered place and applies the rules for showing and hiding it.
 * Showing finds or builds the view, then afterShowing refreshes it, notes the content place and
 * tells the transport bar. Hiding keeps the view in its slot and lets afterHiding end held keys
 * and gestures. The slots and visibleDataViewIndex_ are the shared state: showing a content place
 * writes the index, and setMainViewVisible reads it to bring the same place back.
 */
#include "mainscreen/places/ViewPlaces.h"

namespace nw::mainscreen {

ViewPlaces::ViewPlaces(PlaceViewFactory& factory, ViewPlacesHost& host) : factory_(factory), host_(host) {}

PlaceView* ViewPlaces::viewAtIndex(std::int64_t place, bool onlyIfVisible) const {
    if (!isMainViewPlace(place)) return nullptr;
    PlaceView* view = views_[static_cast<std::size_t>(place)].get();
    if (view == nullptr || (onlyIfVisible && view->isHidden())) return nullptr;
    return view;
}

bool ViewPlaces::isEmpty() const {
    for (const auto& v : views_) {
        if (v) return false;
    }
    return true;
}

void ViewPlaces::createViewAtIndex(std::int64_t place) {
    if (!isMainViewPlace(place)) return;
    // The factory finishes building before the assignment destroys the old view, so for a moment
    // both exist. A null result leaves the place empty.
    views_[static_cast<std::size_t>(place)] = factory_.createView(place);
}

void ViewPlaces::removeViewAtIndex(std::int64_t place, bool onlyIfHidden) {
    if (!isMainViewPlace(place)) return;
    auto& slot = views_[static_cast<std::size_t>(place)];
    if (!slot) return;
    // A view without a container skips the on-screen test and is freed even when onlyIfHidden is
    // set.
    if (slot->hasContainer()) {
        if (onlyIfHidden && slot->isShownOnScreen()) return;
        slot->removeFromContainer();
    }
    slot.reset();
}

void ViewPlaces::setViewAtIndex(std::int64_t place, bool visible) {
    if (!isMainViewPlace(place)) return;
    if (visible) {
        if (PlaceView* view = viewAtIndex(place, false)) {
            view->setHidden(false);
        } else {
            createViewAtIndex(place);
        }
        // Looked up again because the slot may have just been filled, or may still be empty if the
        // factory returned null.
        if (PlaceView* view = viewAtIndex(place, false)) afterShowing(place, *view);
    } else if (PlaceView* view = viewAtIndex(place, false)) {
        view->setHidden(true);
        afterHiding(place, *view);
    }
}

void ViewPlaces::setMainViewVisible(bool visible) {
    // The background first: it holds the others.
    for (std::int64_t place : {std::int64_t{kMainViewBackground}, std::int64_t{kMainViewTransportTool},
                               std::int64_t{kMainViewViewSelection}, std::int64_t{kMainViewChordInfo},
                               visibleDataViewIndex_}) {
        // The list copied visibleDataViewIndex_ before the loop began, so a change made by
        // afterShowing along the way does not alter which place comes last.
        setViewAtIndex(place, visible);
    }
}

void ViewPlaces::showSectionPanel(std::int64_t place, PlaceView& panel) {
    // The lane goes into the panel before the refresh, so update() runs with it in place.
    panel.embedChordFlowView();
    panel.update();
    visibleDataViewIndex_ = place;
}

void ViewPlaces::afterShowing(std::int64_t place, PlaceView& view) {
    switch (place) {
    case kMainViewFrameImage:
    case kMainViewFrameBarImage:
    case kMainViewSectionEditFrameBarImage:
        view.bringToFront();
        break;
    case kMainViewTransportTool:
    case kMainViewViewSelection:
    case kMainViewTrack:
    case kMainViewChordInfo:
    case kMainViewSection:
    case kMainViewPianoRoll:
    case kMainViewRec:
    case kMainViewAudioChordAssist:
    case kMainViewProjectConfig:
    case kMainViewAppConfig:
        view.update();
        break;
    case kMainViewPartEdit:
        // The track is set before update(), so the refresh works on the current one.
        view.setTrackModel(host_.currentTrackModel());
        view.update();
        visibleDataViewIndex_ = place;
        break;
    case kMainViewSectionEditChord:
        showSectionPanel(place, view);
        break;
    case kMainViewSectionEditOther:
        // Place 24 borrows its lane once; later showings find it already set and go straight to
        // showSectionPanel.
        if (view.chordFlowView() == nullptr) {
            // The two section panels share one chord lane, made with place 23.
            if (viewAtIndex(kMainViewSectionEditChord, false) == nullptr) {
                createViewAtIndex(kMainViewSectionEditChord);
                // Place 23 is built here just for its lane, so it is hidden at once. Going through
                // createViewAtIndex rather than setViewAtIndex also skips afterShowing, which
                // would have made 23 the visible data place.
                if (PlaceView* chord = viewAtIndex(kMainViewSectionEditChord, false)) chord->setHidden(true);
            }
            if (PlaceView* chord = viewAtIndex(kMainViewSectionEditChord, false)) {
                view.setChordFlowView(chord->chordFlowView());
            }
        }
        showSectionPanel(place, view);
        break;
    default:
        // Covers the content places 13 to 29 that have no case of their own. Places such as 0, 7
        // or 12 fall through with no refresh and leave visibleDataViewIndex_ alone.
        if (place >= kMainViewPhrase && place <= kMainViewEffectVarChoRev) {
            view.update();
            visibleDataViewIndex_ = place;
        }
        break;
    }
    // Runs after the switch for whichever place was shown, and reaches the bar even while it is
    // hidden, so its state is current when it reappears.
    if (PlaceView* bar = viewAtIndex(kMainViewTransportTool, false)) {
        BarUpdate update = barUpdateForShownPlace(place, host_.barUndoSources());
        if (!update.changesNothing()) bar->followShownPlace(update);
    }
}

void ViewPlaces::afterHiding(std::int64_t place, PlaceView& view) {
    switch (place) {
    case kMainViewKeyboard:
        view.reset();  // releases held keys
        break;
    case kMainViewSectionEditChord:
    case kMainViewSectionEditOther:
        if (ChordLane* lane = view.chordFlowView()) lane->resetGestures();
        break;
    case kMainViewPianoRoll:
    case kMainViewRec:
        view.resetGestures();
        break;
    case kMainViewSong:
    case kMainViewPhrase:
        // The song view also has gestures of its own to end; the steps after this are common to
        // both places.
        if (place == kMainViewSong) view.resetGestures();
        // A drag started on the grid must not outlive it.
        if (PlaceView* section = viewAtIndex(kMainViewSection, true)) section->stopTouchAndHold();
        if (PlaceView* track = viewAtIndex(kMainViewTrack, true)) track->stopTouchAndHold();
        host_.resetTouchAndHoldOfSection();
        host_.resetTouchAndHoldOfTrack();
        break;
    default:
        break;
    }
}

}  // namespace nw::mainscreen
