/*
 * Switches screens by replaying planned steps, and keeps the scrolling views aligned. A menu
 * choice is turned into a list of steps by the grid planner from the current screen context, and
 * replay carries them out in order on the view states, the places and the bars. Separately,
 * linkScrollView routes a view's offset changes to scrollViewDidScroll, which moves the related
 * views and uses scrollOrigin_ to remember which view began the movement.
 */
#include "mainscreen/controller/ControllerScreens.h"

#include <QApplication>

#include "app/controls/views/ViewTags.h"
#include "mainscreen/bars/BarItems.h"
#include "mainscreen/bars/CurrentScreenContext.h"
#include "mainscreen/controller/ControllerParts.h"
#include "mainscreen/controller/MainViewController.h"
#include "mainscreen/reports/SequencerReports.h"
#include "mainscreen/widgets/TransportToolView.h"
#include "model/AppUtility.h"
#include "model/ViewStates.h"
#include "timeline/SongView.h"

namespace nw::mainscreen {

using Kind = grid::ScreenStepKind;

// Drags are reset before the plan is made and before a place is hidden or shown. The sub-menu path
// below does not reset them.
void ControllerScreens::viewDidSelect(std::int32_t viewType) {
    if (resetDrags) resetDrags();
    replay(grid::screenPlan(viewType, currentScreenContext()));
}

void ControllerScreens::viewDidSelectOnSubMenu(std::uint64_t item, std::int32_t menu) {
    replay(grid::subScreenPlan(menu, static_cast<std::int64_t>(item), currentScreenContext()));
}

void ControllerScreens::viewSelectionViewDidSelect(ViewSelectionView&, std::uint32_t viewType) {
    viewDidSelect(static_cast<std::int32_t>(viewType));
}

void ControllerScreens::subMenuViewDidSelect(SubMenuView& view, std::uint64_t item) {
    viewDidSelectOnSubMenu(item, view.subMenuType());
}

// The order of the steps is kept, and a step whose bar does not exist is skipped. A bar that
// handles BarSelects ends the replay early.
void ControllerScreens::replay(const std::vector<grid::ScreenStep>& steps) {
    auto& states = model::ViewStates::sharedInstance();
    for (const grid::ScreenStep& step : steps) {
        switch (step.kind) {
        case Kind::StoreSelectedView:
            states.setSelectedView(static_cast<std::int32_t>(step.value));
            break;
        case Kind::UpdateEditTarget:
            model::updateCurrentEditTarget();
            break;
        case Kind::UpdateTransportButtons:
            if (auto* bar = parts_.widget<TransportToolView>(kMainViewTransportTool, false))
                bar->updateButtonVisibilities();
            break;
        case Kind::DismissKeyboard:
            dismissKeyboard();
            break;
        case Kind::ForgetTouchedControls:
            // The reports exist only once the engines run, and a screen can be chosen before that.
            if (parts_.reports) parts_.reports->clearTouchedControls();
            break;
        // One call serves both kinds; the flag is true only for ShowPlace.
        case Kind::HidePlace:
        case Kind::ShowPlace:
            parts_.places.setViewAtIndex(step.place, step.kind == Kind::ShowPlace);
            break;
        case Kind::MarkBarForUpdate:
            if (auto* bar = parts_.widget<SubMenuView>(step.place, false)) bar->setShouldUpdateSelectedButton(true);
            break;
        case Kind::BarSelects:
            // The bar's update selects the same item and switches the
            // sub-screen through its delegate, then sets its covers: the
            // plan's remaining steps are what it does.
            if (auto* bar = parts_.widget<SubMenuView>(step.place, false)) {
                // Running the remaining steps after this update would do the bar's work a second
                // time. Without a bar nobody else does it, so the loop carries on.
                bar->update();
                return;
            }
            break;
        case Kind::StoreSubMenu:
            // The place decides which of the three stored sub-menus changes; with a different
            // place nothing is stored.
            if (step.place == kMainViewPhraseSubMenu) states.setPhraseEditSubMenu(step.value);
            if (step.place == kMainViewSectionSubMenu) states.setSectionEditSubMenu(step.value);
            if (step.place == kMainViewEffectSubMenu) states.setEffectSubMenu(step.value);
            break;
        case Kind::ShowCover:
        case Kind::HideCover:
            // The step carries a cover's tag, and subtracting the base gives the button's number:
            // a value of kSubMenuCoverTag + 3 addresses button 3. A shown cover means a disabled
            // button, hence enabled only for HideCover.
            if (auto* bar = parts_.widget<SubMenuView>(step.place, false))
                bar->setButtonOfViewEnabled(step.value - kSubMenuCoverTag, step.kind == Kind::HideCover);
            break;
        }
    }
}

// Clears the focus only if it lies in this screen's root view or below it, so a text field in
// another window keeps it.
void ControllerScreens::dismissKeyboard() {
    QWidget* focus = QApplication::focusWidget();
    QWidget* root = parts_.controller.rootView();
    if (focus && root && (focus == root || root->isAncestorOf(focus))) focus->clearFocus();
}

app::ScrollView* ControllerScreens::scrollViewAt(std::int64_t place) const {
    return parts_.widget<app::ScrollView>(place, false);
}

// Only the four places that scroll together are linked; others return untouched.
void ControllerScreens::linkScrollView(std::int64_t place, QWidget* widget) {
    switch (place) {
    case kMainViewTrack:
    case kMainViewSection:
    case kMainViewPhrase:
    case kMainViewMixer:
        break;
    default:
        return;
    }
    // Linking wraps the callback already set, so a widget linked twice would run
    // scrollViewDidScroll twice for each change.
    auto* scroll = dynamic_cast<app::ScrollView*>(widget);
    if (!scroll) return;
    // After whatever the view itself follows its scrolling with.
    scroll->setContentOffsetChanged([this, own = scroll->contentOffsetChanged()](app::ScrollView& v) {
        if (own) own(v);
        scrollViewDidScroll(v);
    });
}

// Re-enters itself as the moved views report back. If the grid is scrolled to (40, 120), the track
// view goes to (0, 120) and its nested call sets the grid to (40, 120) again, which changes
// nothing; the section strip then goes to (40, 0). The chain can end only if setting an unchanged
// offset reports nothing.
void ControllerScreens::scrollViewDidScroll(app::ScrollView& v) {
    auto& states = model::ViewStates::sharedInstance();
    const QPointF offset = v.contentOffset();
    const int tag = app::viewTag(&v);
    // A view moved here reports its own scrolling in turn, so each follows
    // the others; only the grid's scrolling leaves the mixer where it is.
    const bool outermost = scrollOrigin_ == 0;
    // Zero means that no scrolling is under way, so the views' tags must not be zero.
    if (outermost) scrollOrigin_ = tag;
    switch (tag) {
    case kTrackViewScrollTag:
        // Takes only the vertical offset and keeps the grid's own horizontal one.
        if (auto* grid = scrollViewAt(kMainViewPhrase)) grid->setContentOffset({grid->contentOffset().x(), offset.y()});
        if (auto* song = parts_.widget<timeline::SongView>(kMainViewSong, false))
            song->scrollViewDidScroll(offset.toPoint());
        if (auto* mixer = scrollViewAt(kMainViewMixer); mixer && scrollOrigin_ != kPhraseViewScrollTag)
            mixer->setContentOffset({0, offset.y()});
        states.setTrackViewContentOffsetY(offset.y());
        if (updateTrackPositions) updateTrackPositions(v);
        break;
    case kSectionViewScrollTag:
        if (auto* grid = scrollViewAt(kMainViewPhrase)) grid->setContentOffset({offset.x(), grid->contentOffset().y()});
        states.setSectionViewContentOffsetX(offset.x());
        if (updateSectionPositions) updateSectionPositions(v);
        break;
    case kPhraseViewScrollTag:
        if (auto* track = scrollViewAt(kMainViewTrack)) track->setContentOffset({0, offset.y()});
        if (auto* section = scrollViewAt(kMainViewSection)) section->setContentOffset({offset.x(), 0});
        break;
    case kMixerViewScrollTag:
        if (auto* track = scrollViewAt(kMainViewTrack)) track->setContentOffset({0, offset.y()});
        break;
    default:
        break;
    }
    // Only the outermost call clears the origin. If a nested call did, the mixer test would forget
    // that the grid began the movement.
    if (outermost) scrollOrigin_ = 0;
}

// Except on tablets, the song view's vertical offset drives the track view and the grid. An offset
// of (300, 80) with the grid at x 40 puts the track view at (0, 80) and the grid at (40, 80).
void ControllerScreens::songViewScrollViewDidScroll(timeline::SongView&, QPoint contentOffset) {
    if (model::deviceClass() == model::DeviceClass::Tablet) return;
    const double y = contentOffset.y();
    if (auto* track = scrollViewAt(kMainViewTrack)) track->setContentOffset({0, y});
    if (auto* grid = scrollViewAt(kMainViewPhrase)) grid->setContentOffset({grid->contentOffset().x(), y});
}

}  // namespace nw::mainscreen
