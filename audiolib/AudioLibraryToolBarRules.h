// The audio library screen's frame rules without widgets: which items the
// bottom tool bar holds (the full set of 14 or the compact set of 10), what
// fills its four changing slots and which items are enabled, the widths of the
// state-dependent spacers, the panel's slide and pan thresholds, the layout
// per device class and orientation, and the title's width and scroll.
// Pure functions; callers are on the main thread.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace nw::audiolib {

enum class DeviceClass { Phone, Pad };
enum class InterfaceOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };
inline bool isLandscape(InterfaceOrientation o) {
    return o == InterfaceOrientation::LandscapeLeft || o == InterfaceOrientation::LandscapeRight;
}
// A pad in landscape shows the panel beside the list: no category button, no pan.
inline bool isSideBySide(DeviceClass d, InterfaceOrientation o) { return d == DeviceClass::Pad && isLandscape(o); }
// The compact set is a phone's in portrait (either way up).
inline bool usesCompactSet(DeviceClass d, InterfaceOrientation o) { return d == DeviceClass::Phone && !isLandscape(o); }

enum class ToolBarItem {
    EdgeSpace, Waveform, FlexibleSpace, Play, Pause, FixedSpace, Upload, Download, FixedSpaceForAction,
    Action, FavoriteAddition, FavoriteDeletion, Trash, FixedSpaceForRefresh, Refresh, Indicator, Info,
};

// What the rules read.
struct ToolBarInputs {
    DeviceClass device = DeviceClass::Phone;
    InterfaceOrientation orientation = InterfaceOrientation::Portrait;
    std::int64_t category = 0;
    bool internet = false;          // canAccessInternet
    bool service = false;           // canAccessSoundCloud (internet and signed in)
    bool selected = false;          // the list has a selected record
    bool selectionPlayable = false;
    bool selectionDownloadable = false;
    bool selectionPublic = false;
    std::int64_t activeTrackDuration = 0;  // the file database's active track, ms
    bool requestingTracks = false;
    bool pauseInPlaySlot = false;   // the play slot held the pause item
};

struct ToolBarState {
    std::vector<ToolBarItem> items;  // left to right
    bool compact = false;            // false: _allBarButtonsOut
    // Enabled flags of the items that can be disabled.
    bool waveformEnabled = false, playEnabled = false, pauseEnabled = true, uploadEnabled = false,
         downloadEnabled = false, favoriteAdditionEnabled = false, favoriteDeletionEnabled = false,
         actionEnabled = false, trashEnabled = false, infoEnabled = false;
    double infoTintGrey = 0.2;       // < 0: the default tint (a selection); else grey at this level, alpha 1
    bool indicatorSpinning = false;
    double fixedSpaceForActionWidth = 20, fixedSpaceForRefreshWidth = 24, fixedSpaceWidth = 20;
    static constexpr double kEdgeSpaceWidth = 10;

    bool contains(ToolBarItem item) const;
    bool isEnabled(ToolBarItem item) const;  // spacers and the indicator answer true
};

// The whole tool bar for these inputs: the set for the device and
// orientation, the play slot keeping the pause item when it held it, the
// transfer, action and refresh slots filled by the rules, every enabling.
ToolBarState toolBarState(const ToolBarInputs& in);

// The navigation bar's title view width: 600 / 300 (pad / phone) in landscape, 400 / 180 in portrait.
double titleViewWidth(DeviceClass d, InterfaceOrientation o);
// The title label's width: the measured text width, raised to the view's.
double titleContentWidth(double measuredTextWidth, double viewWidth);
// The scroll of a title once playback starts: none when the content fits;
// else a move to the end over (content − view) / 30 s, then back.
struct TitleScroll {
    double seconds = 0;   // duration of the move to the end
    double endX = 0;      // content x made visible at the end (content − view)
};
std::optional<TitleScroll> titleScroll(double contentWidth, double viewWidth);

// Layout of panel and list: the panel's width fraction (0.4 / 0.6 portrait,
// 0.25 / 0.9 landscape, pad / phone) and the list's frame.
struct ScreenLayout {
    double panelWidth = 0, panelHeight = 0;
    double listX = 0, listWidth = 0, listHeight = 0;
    bool categoryButtonShown = true;  // also: both pan recognisers enabled
};
ScreenLayout screenLayout(DeviceClass d, InterfaceOrientation o, double width, double height, bool categoryViewVisible);

// The pan gesture of the panel slide. listWidth W, panelWidth P, translation
// tx and velocity vx (points, points per second).
struct PanInputs {
    bool panelVisible = false;
    double listWidth = 0, panelWidth = 0, tx = 0, vx = 0;
};
// While the gesture changes: the list's x that follows the finger, none when outside the panel's range.
std::optional<double> panFollowX(const PanInputs& in);
// When it ends or is cancelled: true shows the panel, false covers it.
bool panEndShowsPanel(const PanInputs& in);
inline constexpr double kPanFlickVelocity = 1000;  // pt/s
inline constexpr double kPanDistanceFraction = 0.3;

}  // namespace nw::audiolib
