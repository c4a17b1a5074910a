/*
 * Computes the library screen's tool bar, title scrolling, panel layout and pan gestures from
 * plain inputs, without touching widgets. toolBarState picks the items first, then the enabled
 * flags, then the spacing that depends on those items. titleContentWidth yields the width that
 * titleScroll compares with the view, while the two pan functions cover the drag and its release.
 * Nothing is stored between calls.
 */
#include "audiolib/AudioLibraryToolBarRules.h"

#include <algorithm>

namespace nw::audiolib {

bool ToolBarState::contains(ToolBarItem item) const {
    return std::find(items.begin(), items.end(), item) != items.end();
}

bool ToolBarState::isEnabled(ToolBarItem item) const {
    switch (item) {
    case ToolBarItem::Waveform: return waveformEnabled;
    case ToolBarItem::Play: return playEnabled;
    case ToolBarItem::Pause: return pauseEnabled;
    case ToolBarItem::Upload: return uploadEnabled;
    case ToolBarItem::Download: return downloadEnabled;
    case ToolBarItem::FavoriteAddition: return favoriteAdditionEnabled;
    case ToolBarItem::FavoriteDeletion: return favoriteDeletionEnabled;
    case ToolBarItem::Action: return actionEnabled;
    case ToolBarItem::Trash: return trashEnabled;
    case ToolBarItem::Info: return infoEnabled;
    // Items without a flag of their own, such as spaces, Refresh and Indicator, count as enabled.
    default: return true;
    }
}

ToolBarState toolBarState(const ToolBarInputs& in) {
    using I = ToolBarItem;
    ToolBarState s;
    const bool pad = in.device == DeviceClass::Pad;
    s.compact = usesCompactSet(in.device, in.orientation);
    // Categories below 2 get the upload slot; the others get download and depend on the network
    // flags.
    const bool local = in.category < 2;
    const I play = in.pauseInPlaySlot ? I::Pause : I::Play;
    const I transfer = local ? I::Upload : I::Download;
    I action = I::Action;
    // Only the full set swaps Action for a favorite button: category 3 offers deletion, the other
    // non-local ones addition. The compact set keeps Action everywhere.
    if (!local && !s.compact) action = in.category == 3 ? I::FavoriteDeletion : I::FavoriteAddition;
    const I refresh = in.requestingTracks ? I::Indicator : I::Refresh;
    if (s.compact) {
        s.items = {I::EdgeSpace, play, I::FlexibleSpace, transfer, I::FlexibleSpace, I::Action,
                   I::FlexibleSpace, I::Trash, I::FlexibleSpace, I::Info};
    } else {
        s.items = {I::EdgeSpace, I::Waveform, I::FlexibleSpace, play, I::FixedSpace, transfer,
                   I::FixedSpaceForAction, action, I::FixedSpace, I::Trash, I::FixedSpaceForRefresh,
                   refresh, I::FixedSpace, I::Info};
    }

    const bool favoriteOK = in.selected && in.selectionPublic;
    s.favoriteAdditionEnabled = favoriteOK;
    s.favoriteDeletionEnabled = favoriteOK;
    // Category 2 is not local, so it also needs the service: the block below clears this flag
    // without it.
    s.trashEnabled = in.selected && in.category >= 0 && in.category <= 2;
    s.waveformEnabled = in.selected;
    s.actionEnabled = in.selected;
    s.infoEnabled = in.selected;
    s.pauseEnabled = true;
    if (local) {
        s.playEnabled = in.selectionPlayable;
        s.uploadEnabled = in.category == 0 && in.service && in.activeTrackDuration > 0;
    } else {
        // Category 4 needs only the internet to play. With internet but no service, Play can be
        // enabled while download, both favorite flags and trash are off.
        const bool reachable = in.category == 4 ? in.internet : in.service;
        s.playEnabled = in.selectionPlayable && reachable;
        s.downloadEnabled = in.service && in.selectionDownloadable;
        if (!in.service) {
            s.favoriteAdditionEnabled = false;
            s.favoriteDeletionEnabled = false;
            s.trashEnabled = false;
        }
    }
    s.infoTintGrey = in.selected ? -1.0 : 0.2;
    s.fixedSpaceWidth = pad ? 40 : 20;
    // The wider 46 applies only when the full set on a pad really shows Action; a favorite button
    // there gets 40.
    if (pad) s.fixedSpaceForActionWidth = (action == I::Action && !s.compact) ? 46 : 40;
    else s.fixedSpaceForActionWidth = 20;
    // The compact set has no indicator slot, so nothing spins there even during a request.
    s.indicatorSpinning = !s.compact && in.requestingTracks;
    if (refresh == I::Refresh) s.fixedSpaceForRefreshWidth = pad ? 42 : 24;
    else s.fixedSpaceForRefreshWidth = pad ? 40 : 20;
    return s;
}

double titleViewWidth(DeviceClass d, InterfaceOrientation o) {
    const bool pad = d == DeviceClass::Pad;
    if (isLandscape(o)) return pad ? 600 : 300;
    return pad ? 400 : 180;
}

double titleContentWidth(double measuredTextWidth, double viewWidth) {
    // The cap comes first, the view width last, so the result never falls below the view: in a 180
    // view, text of 2500 gives 2000 and text of 100 gives 180.
    return std::max(std::min(measuredTextWidth, 2000.0), viewWidth);
}

std::optional<TitleScroll> titleScroll(double contentWidth, double viewWidth) {
    // Text that fits was widened to exactly the view width, so equality means no scrolling.
    // Content of 500 in a view of 300 gives a distance of 200 and 200 / 30, about 6.67, as the
    // first value.
    if (contentWidth <= viewWidth) return std::nullopt;
    return TitleScroll{(contentWidth - viewWidth) / 30.0, contentWidth - viewWidth};
}

ScreenLayout screenLayout(DeviceClass d, InterfaceOrientation o, double width, double height, bool categoryViewVisible) {
    const bool pad = d == DeviceClass::Pad;
    const float f = isLandscape(o) ? (pad ? 0.25f : 0.9f) : (pad ? 0.4f : 0.6f);
    ScreenLayout l;
    l.panelWidth = width * static_cast<double>(f);
    l.panelHeight = height;
    l.listHeight = height;
    if (isSideBySide(d, o)) {
        l.listX = l.panelWidth;
        // Complements a panel share of 0.25: a width of 1024 splits into 256 and 768.
        l.listWidth = 0.75 * width;
        l.categoryButtonShown = false;
    } else {
        // The list keeps its full width here and is shifted right by the panel, not shrunk.
        l.listX = categoryViewVisible ? l.panelWidth : 0;
        l.listWidth = width;
        l.categoryButtonShown = true;
    }
    return l;
}

std::optional<double> panFollowX(const PanInputs& in) {
    if (!in.panelVisible) {
        // Both bounds are exclusive, and outside them there is no new position. With a panel of
        // 200, a hidden one dragged by 50 gives 50, a visible one dragged by -50 gives 150.
        if (in.tx > 0 && in.tx < in.panelWidth) return in.tx;
        return std::nullopt;
    }
    if (in.tx > -in.panelWidth && in.tx < 0) return in.panelWidth + in.tx;
    return std::nullopt;
}

bool panEndShowsPanel(const PanInputs& in) {
    const double t = kPanDistanceFraction * in.listWidth;
    // A fast enough flick or a long enough drag opens the panel; either one suffices.
    if (!in.panelVisible) return in.vx >= kPanFlickVelocity || in.tx > t;
    if (in.vx <= -kPanFlickVelocity) return false;
    // A drag of exactly the threshold changes nothing in either direction: a visible panel stays
    // and a hidden one remains hidden, unless a flick decides first.
    return in.tx >= -t;
}

}  // namespace nw::audiolib
