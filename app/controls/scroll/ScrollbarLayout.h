// The scroll bar's thumb: position and length from the target's offset, frame
// and content, the five pieces laid end to end (never shorter than the fixed
// pieces together), and the content offset a finger at t asks for. An empty
// target gives a full thumb and no scrolling. Any thread (pure).
#pragma once

#include <array>

namespace nw::app {

struct ScrollbarLayout {
    // Lengths along the axis of the fixed pieces.
    double firstEdge = 0, centre = 0, secondEdge = 0;

    struct Thumb {
        double position = 0, size = 0;
        // Start and length of edge, stretch, centre, stretch, edge.
        std::array<double, 5> start{}, length{};
    };

    double minimumLength() const { return firstEdge + centre + secondEdge; }
    static double barPosition(double background, double contentOffset, double contentLength);
    static double barSize(double background, double frameLength, double contentLength);
    Thumb layout(double position, double size, double background) const;
    // (t - barOffset) / background x content, clamped to 0 .. content - frame.
    static double offsetForTouch(double t, double barOffset, double background, double contentLength,
                                 double frameLength);
};

}  // namespace nw::app
