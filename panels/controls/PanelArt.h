// The panels' artwork names (bundle images under the device prefix, drawn
// by the art generator from resources/art/manifest.json) and face colours.
#pragma once

#include <QColor>

namespace nw::panels {

// Gives the panel widgets one shared set of image names and colours, so a change here reaches each
// place that uses them. The names are resolved through app::deviceImage() when a control is built.
inline constexpr const char* kSliderThumbVertical = "nw_slider_thumb_ver.png";
inline constexpr const char* kSliderThumbHorizontal = "nw_slider_thumb_hor.png";
inline constexpr const char* kSliderTrackVertical = "nw_slider_track_ver.png";
inline constexpr const char* kSliderTrackHorizontal = "nw_slider_track_hor.png";
inline constexpr const char* kSliderFillVertical = "nw_slider_fill_ver.png";
inline constexpr const char* kSliderFillHorizontal = "nw_slider_fill_hor.png";
inline constexpr const char* kKnobImage = "nw_knob_panel.png";
// Stretched to the stepper's area below the caption, whatever the image's own size.
inline constexpr const char* kStepperFace = "nw_LCD_02.png";
inline constexpr const char* kPanelButtonOff = "nw_btn_panel_off.png";
inline constexpr const char* kPanelButtonOn = "nw_btn_panel_on.png";
inline constexpr const char* kRibbonImage = "nw_rec_ribbon.png";
inline constexpr const char* kCloseButtonOff = "nw_btn_rec_close_off.png";
inline constexpr const char* kCloseButtonOn = "nw_btn_rec_close_on.png";

inline const QColor kPanelFace{0x2a, 0x2e, 0x38};
inline const QColor kPanelTitleBar{0x1c, 0x1f, 0x26};
inline const QColor kPanelTitleText{0xe8, 0xe8, 0xec};
// Also marks lane chords that lie at or beyond the section's end.
inline const QColor kPanelCaption{0xa8, 0xb0, 0xc0};
inline const QColor kPanelValue{0xf0, 0xf0, 0xf0};
inline const QColor kLaneFace{0x16, 0x18, 0x1e};
// Painted over kLaneFace from the lane's left edge to the section's end, so the two must stay
// distinguishable.
inline const QColor kLaneHighlight{0x2a, 0x4a, 0x70};
inline const QColor kLaneChord{0xf0, 0xc0, 0x40};

}  // namespace nw::panels
