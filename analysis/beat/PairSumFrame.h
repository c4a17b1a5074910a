// The framing both beat detectors use: samples are summed in pairs (halving
// the rate), the last f pair sums form the frame, and every h new pair sums
// complete a hop, after which the frame is processed and shifted on by h.
// Pair sums of an unfinished hop wait in the frame's tail ("pending").
//
// Threads: the caller's (one detector's analysis thread).
#pragma once

#include <algorithm>

namespace Bexto {

// Appends the n pair sums of samples[0 .. 2n) to a frame of f values that
// holds `pending` pair sums of an unfinished hop of h; calls process() for
// every hop completed. Returns the pair sums left pending.
template <typename ProcessFrame>
int appendPairSums(float* frame, int f, int h, int pending, const float* samples, int n, ProcessFrame&& process) {
    int next = 0;  // next pair sum to take
    auto write = [&](int at, int howMany) {
        for (int i = 0; i < howMany; ++i, ++next) frame[at + i] = samples[2 * next] + samples[2 * next + 1];
    };
    auto shift = [&] { std::copy(frame + h, frame + f, frame); };
    int d = pending + n;
    if (d < h) {
        write(pending + f - h, n);
        return d;
    }
    write(pending + f - h, h - pending);
    process();
    shift();
    d -= h;
    while (d >= h) {
        write(f - h, h);
        process();
        shift();
        d -= h;
    }
    write(f - h, d);
    return d;
}

}  // namespace Bexto
