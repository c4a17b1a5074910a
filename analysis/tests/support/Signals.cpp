/*
 * Synthesises a click track from the same list of times that tests can use as the expected beats,
 * so audio and truth cannot drift apart.
 */
#include "Signals.h"

#include <cmath>
#include <numbers>

namespace nw::analysis::testing {

// The end is exclusive: 2 seconds at 120 bpm from 0.25 give 0.25, 0.75, 1.25 and 1.75. bpm must be
// above zero for the times to advance.
std::vector<double> clickTimes(double seconds, double bpm, double offset) {
    std::vector<double> times;
    for (double t = offset; t < seconds; t += 60.0 / bpm) times.push_back(t);
    return times;
}

std::vector<float> clickTrack(double seconds, double bpm, double offset) {
    const int rate = 44100;
    std::vector<float> x(static_cast<std::size_t>(seconds * rate), 0.0f);
    for (double t : clickTimes(seconds, bpm, offset)) {
        const auto start = static_cast<std::size_t>(t * rate);
        // 441 samples are 10 ms; the second condition cuts off a click that would run past the
        // end.
        for (std::size_t i = 0; i < 441 && start + i < x.size(); ++i)
            x[start + i] = static_cast<float>(0.8 * std::exp(-double(i) / 80.0) *
                                              std::sin(2.0 * std::numbers::pi * 1000.0 * double(i) / rate));
    }
    return x;
}

}  // namespace nw::analysis::testing
