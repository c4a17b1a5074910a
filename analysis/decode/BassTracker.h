// Follows the bass pitch class beat by beat while audio streams in: a
// 12-state model over the low-register profile of each beat, whose stay
// probability depends on the beat position, smoothed by a forward-backward
// pass over the last L beats; the result is the bass of the oldest beat in
// the window.
//
// Threads: the analysis thread of the online engine.
#pragma once

#include <vector>

namespace harva {

class BassTracker {
public:
    explicit BassTracker(int window);

    // Sizes the matrices to L x 12, all 1.0.
    void setBeatPositions(int positions);
    // x: at least 12 values, the low-register profile.
    void addBeat(const float* x, int count, int position);
    int currentBass() const;

    // Stay probability of a position (0.5, 0.99, 0.7, 0.99), single precision.
    static float stay(int position);
    const std::vector<double>& forward() const { return forward_; }

private:
    double* row(std::vector<double>& m, int i) { return m.data() + 12 * i; }

    int window_;
    int positions_ = 4;
    std::vector<double> forward_, backward_, evidence_;
};

}  // namespace harva
