// Compile-time curve helpers for the shared tables: a monotone piecewise-cubic
// (Fritsch-Butland) interpolant through anchor points, so that tables known only
// at a few quoted values pass through every one of them and never overshoot.
#pragma once

#include <cstddef>
#include <cstdint>

namespace keff::up::curves {

struct Anchor {
    double x;
    double y;
};

template <std::size_t N>
constexpr double monotoneAt(const Anchor (&a)[N], double x) {
    static_assert(N >= 2);
    if (x <= a[0].x) return a[0].y;
    if (x >= a[N - 1].x) return a[N - 1].y;
    std::size_t k = 0;
    while (x > a[k + 1].x) ++k;
    auto secant = [&](std::size_t i) { return (a[i + 1].y - a[i].y) / (a[i + 1].x - a[i].x); };
    auto slope = [&](std::size_t i) -> double {
        if (i == 0) return secant(0);
        if (i == N - 1) return secant(N - 2);
        const double d0 = secant(i - 1), d1 = secant(i);
        if (d0 * d1 <= 0.0) return 0.0;
        const double h0 = a[i].x - a[i - 1].x, h1 = a[i + 1].x - a[i].x;
        const double w1 = 2 * h1 + h0, w2 = h1 + 2 * h0;
        return (w1 + w2) / (w1 / d0 + w2 / d1);
    };
    const double h = a[k + 1].x - a[k].x;
    const double t = (x - a[k].x) / h;
    const double t2 = t * t, t3 = t2 * t;
    return (2 * t3 - 3 * t2 + 1) * a[k].y + (t3 - 2 * t2 + t) * h * slope(k) + (-2 * t3 + 3 * t2) * a[k + 1].y +
           (t3 - t2) * h * slope(k + 1);
}

// Straight lines between the anchors (triangles).
template <std::size_t N>
constexpr double linearAt(const Anchor (&a)[N], double x) {
    if (x <= a[0].x) return a[0].y;
    std::size_t k = 0;
    while (k + 2 < N && x > a[k + 1].x) ++k;
    if (x >= a[k + 1].x) return a[k + 1].y;
    return a[k].y + (a[k + 1].y - a[k].y) * (x - a[k].x) / (a[k + 1].x - a[k].x);
}

constexpr double roundHalfAway(double v) { return v >= 0 ? static_cast<double>(static_cast<int64_t>(v + 0.5))
                                                         : static_cast<double>(static_cast<int64_t>(v - 0.5)); }

constexpr int16_t toWord(double v) {
    const double r = roundHalfAway(v);
    return static_cast<int16_t>(r > 32767 ? 32767 : r < -32768 ? -32768 : r);
}

}  // namespace keff::up::curves
