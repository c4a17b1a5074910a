// The category panel's rules, without widgets: the free-space text and fill,
// the button that pulses after a move, which buttons draw a bottom line, and
// the layout of the headers, buttons and user block. Any thread.
#pragma once

#include <QRect>
#include <cstdint>
#include <string>

namespace nw::audiolib::categorypanel {

inline constexpr int kLocalHeaderTag = 100100;
inline constexpr int kSoundCloudHeaderTag = 100101;
inline constexpr int kFirstButtonTag = 100102;

// Sizes in bytes, read in single precision; zero when they cannot be read.
struct DiskSpace {
    float total = 0;
    float free = 0;
};
// The file system that holds `path`, through statvfs.
DiskSpace readDiskSpace(const std::string& path);
// "%.2f GB Free" in decimal gigabytes.
std::string freeSpaceText(float freeBytes);
// The fill's width inside the border of a bar `usableWidth` wide; 0 when the
// total is 0.
double fillWidth(const DiskSpace& space, double usableWidth);

// After a move from a local category the service's "Your Tracks" (2) pulses;
// after one from a service category, "Downloaded" (1).
int pulseTargetCategory(std::int64_t selectedCategory);
// Every button but "Downloaded" (1), the last of the "Local" group.
inline bool drawsBottomLine(int category) { return category != 1; }
const char* buttonTitle(int category);

struct Layout {
    QRect localHeader, soundCloudHeader;
    QRect buttons[5];
    QRect avatar, name, signIn, freeLabel, bar;
    int headerFontSize = 0;
    double buttonFontSize = 0;
};
Layout layout(int width, int height, bool pad, bool landscape, bool fourInchPhone);

}  // namespace nw::audiolib::categorypanel
