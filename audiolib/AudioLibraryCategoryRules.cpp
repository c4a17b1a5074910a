// The category panel's rules.
#include "audiolib/AudioLibraryCategoryRules.h"

#include <sys/statvfs.h>

#include <cmath>
#include <cstdio>

namespace nw::audiolib::categorypanel {

// Block counts are in units of f_frsize, and the products are formed in double before narrowing to
// float. f_bavail counts the blocks open to unprivileged processes, so free can be less than the
// volume's raw free space.
DiskSpace readDiskSpace(const std::string& path) {
    struct statvfs s {};
    if (statvfs(path.c_str(), &s) != 0) return {};
    DiskSpace d;
    d.total = static_cast<float>(static_cast<double>(s.f_blocks) * static_cast<double>(s.f_frsize));
    d.free = static_cast<float>(static_cast<double>(s.f_bavail) * static_cast<double>(s.f_frsize));
    return d;
}

// 5368709120 bytes (5 GiB) reads "5.37 GB Free".
std::string freeSpaceText(float freeBytes) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f GB Free", static_cast<double>(freeBytes) / 1000000000.0);
    return buf;
}

// The fill shows the free share, not the used one: 16 GB free of 64 GB in a width of 146 gives
// 36.5.
double fillWidth(const DiskSpace& space, double usableWidth) {
    if (!(space.total > 0)) return 0;
    return static_cast<double>(space.free) / static_cast<double>(space.total) * usableWidth;
}

int pulseTargetCategory(std::int64_t selectedCategory) {
    return selectedCategory == 0 || selectedCategory == 1 ? 2 : 1;
}

const char* buttonTitle(int category) {
    static const char* const titles[5] = {"Your Tracks", "Downloaded", "Your Tracks", "Your Favorites", "Global"};
    return category >= 0 && category < 5 ? titles[category] : "";
}

Layout layout(int W, int H, bool pad, bool landscape, bool fourInchPhone) {
    Layout l;
    const bool split = !pad && landscape;
    const int x0 = split ? W / 2 : 0;
    // The button column's height. Two headers of L/12 and five buttons of L/6 add up to L, less
    // what the floors drop: a portrait phone with H = 568 has L = 284, h = 23, b = 47, and the
    // column takes 281.
    const double L = pad ? (landscape ? H / 2.1 : H / 2.5) : (landscape ? H : H / 2.0);
    const int h = static_cast<int>(std::floor(L / 12));
    const int b = static_cast<int>(std::floor(L / 6));
    l.headerFontSize = h / 2;
    l.buttonFontSize = b * (pad ? 0.3 : 0.4);
    const int bw = W - x0;
    l.localHeader = QRect(x0, 0, bw, h);
    l.buttons[0] = QRect(x0, h, bw, b);
    l.buttons[1] = QRect(x0, h + b, bw, b);
    l.soundCloudHeader = QRect(x0, h + 2 * b, bw, h);
    for (int i = 0; i < 3; ++i) l.buttons[2 + i] = QRect(x0, 2 * h + (2 + i) * b, bw, b);

    const int margin = landscape ? 40 : (pad ? 50 : (fourInchPhone ? 24 : 10));
    double g1 = 0.015, g2 = 0.03, g3 = 0.04;
    if (!pad) {
        if (landscape) g1 = 0.02, g2 = 0.05, g3 = 0.06;
        else g1 = 0.01, g2 = 0.02, g3 = 0.03;
    }
    const int cx = split ? W / 4 : W / 2;
    const int avatar = pad ? 150 : 100;
    // The user block is stacked upwards from the bottom edge, each step subtracting a gap and the
    // next item's height, so the order of these steps sets the order on screen. With H = 568 and a
    // margin of 24 the bar is at 534, the label at 512 and the sign-in button at 466.
    int y = H - margin - 10;
    l.bar = QRect(cx - 75, y, 150, 10);
    y -= 22;
    l.freeLabel = QRect(cx - 75, y, 150, 22);
    y -= static_cast<int>(std::lround(H * g3)) + 29;
    l.signIn = QRect(cx - 62, y, 124, 29);
    y -= static_cast<int>(std::lround(H * g2)) + 24;
    l.name = QRect(cx - 75, y, 150, 24);
    y -= static_cast<int>(std::lround(H * g1)) + avatar;
    l.avatar = QRect(cx - avatar / 2, y, avatar, avatar);
    return l;
}

}  // namespace nw::audiolib::categorypanel
