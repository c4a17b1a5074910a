// Screen switching and scroll linking: the main screen as the delegate of
// the view selector and the sub-menu bars, replaying the screen plan's
// ordered steps through the places (a switch also forgets the touched
// controls and ends the section and part drags), and keeping the part
// strip (tag 1000), the section strip (1001), the phrase grid (1002), the
// mixer (1003) and the song view scrolled in step, the offsets remembered
// in ViewStates. Main thread only.
#pragma once

#include <QPoint>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

#include "app/controls/gestures/ScrollView.h"
#include "mainscreen/bars/SubMenuView.h"
#include "mainscreen/bars/ViewSelectionView.h"
#include "mainscreen/grid/ScreenPlan.h"

namespace nw::timeline {
class SongView;
}

namespace nw::mainscreen {

class ControllerParts;

// The view tags the scroll views are told apart by.
inline constexpr int kTrackViewScrollTag = 1000;
inline constexpr int kSectionViewScrollTag = 1001;
inline constexpr int kPhraseViewScrollTag = 1002;
inline constexpr int kMixerViewScrollTag = 1003;

class ControllerScreens : public ViewSelectionViewDelegate, public SubMenuViewDelegate {
public:
    explicit ControllerScreens(ControllerParts& parts) : parts_(parts) {}

    // Switches the shown screen (MainViewType 0-8); another value only hides
    // places 13 to 29.
    void viewDidSelect(std::int32_t viewType);
    // Switches the sub-screen `item` of bar `menu` (0 phrase edit, 1 section
    // edit, 2 effect); another menu only ends text editing.
    void viewDidSelectOnSubMenu(std::uint64_t item, std::int32_t menu);
    // One of the linked scroll views moved (by its tag; other tags: nothing).
    // The views moved report in turn, so all stay in step, except that the
    // mixer does not follow the grid.
    void scrollViewDidScroll(app::ScrollView& view);
    // The song view scrolled: on phones the part strip and the grid follow
    // its vertical offset.
    void songViewScrollViewDidScroll(timeline::SongView& song, QPoint contentOffset);
    // Ends text editing anywhere in the root view.
    void dismissKeyboard();

    // Called by the factory for every place it builds: places 6, 11, 13 and
    // 27 whose widget is a scroll view report their scrolling here, after
    // the report the widget had set for itself.
    void linkScrollView(std::int64_t place, QWidget* widget);

    // Hooks the drags fill: end both drags (every screen switch), and the
    // drag previews after the part or section strip scrolled. Empty: nothing.
    std::function<void()> resetDrags;
    std::function<void(app::ScrollView& trackView)> updateTrackPositions;
    std::function<void(app::ScrollView& sectionView)> updateSectionPositions;

    // ViewSelectionViewDelegate, SubMenuViewDelegate
    void viewSelectionViewDidSelect(ViewSelectionView& view, std::uint32_t viewType) override;
    void subMenuViewDidSelect(SubMenuView& view, std::uint64_t item) override;

private:
    void replay(const std::vector<grid::ScreenStep>& steps);
    app::ScrollView* scrollViewAt(std::int64_t place) const;

    ControllerParts& parts_;
    int scrollOrigin_ = 0;  // the tag of the view whose scrolling is being followed, 0 none
};

}  // namespace nw::mainscreen
