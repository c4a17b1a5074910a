/*
 * Maps drawing coordinates to panel coordinates by scaling and rounding edges, never sizes.
 */
#include "panels/logic/PanelFit.h"

#include <cmath>

namespace nw::panels {

int PanelFit::fitX(double x) const {
    return designWidth <= 0 ? 0 : static_cast<int>(std::lround(x * width / designWidth));
}

// Two straight scales meet at the title's lower edge. With a drawing 100 high and title 20, shown
// 60 high with title 10, y 60 becomes 10 + 40 * 50 / 80 = 35.
int PanelFit::fitY(double y) const {
    if (y <= designTitle) return designTitle <= 0 ? 0 : static_cast<int>(std::lround(y * title / designTitle));
    const double designContent = designHeight - designTitle;
    if (designContent <= 0) return static_cast<int>(std::lround(title));
    return static_cast<int>(std::lround(title + (y - designTitle) * (height - title) / designContent));
}

FitRect PanelFit::place(const FitRect& design) const {
    const int left = fitX(design.x), right = fitX(design.x + design.width);
    const int top = fitY(design.y), bottom = fitY(design.y + design.height);
    return {left, top, right - left, bottom - top};
}

}  // namespace nw::panels
