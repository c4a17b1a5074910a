// Bar-line voting for the online engine: every bar line the engine reports
// is a vote on the bar phase (its beat index mod 4); at the end of the data
// one regular grid of bar lines on the winning phase is sent on.
//
// Threads: the thread that feeds the engine.
#pragma once

#include "analysis/Harva.h"

#include <array>

namespace harva {

struct BarlineProcessor {
    BarlineCallback callback = nullptr;
    void* userData = nullptr;
    std::array<int, 4> votes{};
    int highest = 0;

    void bind(BarlineCallback cb, void* data) {
        callback = cb;
        userData = data;
    }
    // Installed as the engine's bar-line callback, with the processor as
    // user data; passes nothing on.
    static int onBarlineDelegate(t_barline barline, double weight, void* processor);
    // Bar lines phase + 4k for phase + 4k < highest, numbered k.
    void flush() const;
};

// The online engine's low-pass before the pitch-class analysis: a
// fourth-order direct-form-I filter in single precision whose history
// carries from call to call.
struct InputFilter {
    static constexpr float b[5] = {0.04925561f, -0.04099323f, 0.08214716f, -0.04099323f, 0.04925561f};
    static constexpr float a[5] = {1.0f, -2.567905f, 2.866156f, -1.535439f, 0.3370029f};
    float x[4] = {};
    float y[4] = {};

    void process(const float* in, float* out, int count);
};

}  // namespace harva
