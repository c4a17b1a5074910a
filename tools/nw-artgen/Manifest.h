// The art manifest: resources/art/manifest.json, a JSON array written one
// entry per line, so that additions on two branches merge line by line. Each
// entry names one image:
//   {"name": "nw_bg_popup_notice.png", "size": [200, 200], "kind": "panel",
//    "color": "#202020", "label": "", "state": "off"},
//   name   file name without the device prefix, ending in ".png"
//   size   width and height in tablet points (1 to 4096)
//   kind   what to draw (see ArtPainter.h)
//   color  the main colour, "#rrggbb" or "#aarrggbb" (default: the kind's)
//   label  text drawn on the image (optional; an arrow's direction)
//   state  off, on, dis or sel (optional, default off)
//   phone  width and height of the "iphone_" image, for art whose phone
//          size is not half the tablet's (optional, default half)
//   phone5 width and height of an "iphone5_" image, the taller phones' own
//          (optional; without it those phones take the "iphone_" image)
// The lines "[" and "]" open and close the array; an entry's trailing comma is
// optional, so a merge that leaves one out or in still reads. The last entry,
// common_nw_btn_clear.png, stays last, so new entries go above it.
#pragma once

#include <QColor>
#include <QSize>
#include <optional>
#include <string>
#include <vector>

namespace nw::artgen {

enum class Kind { Panel, Button, Knob, Thumb, Track, Icon, Arrow, Fill, Clear };
enum class State { Off, On, Disabled, Selected };

struct ArtEntry {
    std::string name;
    QSize size;  // tablet points
    Kind kind = Kind::Panel;
    QColor color;
    std::string label;
    State state = State::Off;
    std::optional<QSize> phoneSize;   // the "iphone_" image; none: half the tablet's
    std::optional<QSize> phone5Size;  // an "iphone5_" image as well
    // "common_" images are shared by every device: written once, unprefixed.
    bool shared() const { return name.rfind("common_", 0) == 0; }
};

// The entries of the manifest text, or nullopt with "LINE: reason" in `error`.
std::optional<std::vector<ArtEntry>> parseManifest(const std::string& text, std::string* error);

}  // namespace nw::artgen
