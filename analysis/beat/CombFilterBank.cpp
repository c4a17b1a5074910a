/*
 * Feeds each input value into one recursive filter per lag and compares the energy they build up.
 * update writes one row of a ring of n rows, in which filter i finds its own output of i frames
 * ago; resonance reads the same ring back over one full period per lag.
 */
#include "analysis/beat/CombFilterBank.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Bexto {
void CombFilterBank::validate(int nPeriod, float halfTime) {
    if (nPeriod <= 0) throw std::domain_error("nPeriod must be positive.");
    if (!(halfTime > 0.0f)) throw std::domain_error("half_time must be positive.");
}

// The checks run inside the first member's initialiser, so bad values throw before any table is
// sized.
CombFilterBank::CombFilterBank(int nPeriod, float halfTime) : n_((validate(nPeriod, halfTime), nPeriod)), row_(n_) {
    const auto n = static_cast<std::size_t>(n_);
    outputs_.assign(n * n, 0.0f);
    gain_.assign(n, 1.0f);
    input_.assign(n, 0.0f);
    floor_.assign(n, 0.0f);
    for (std::size_t i = 1; i < n; ++i) {
        const float a = std::pow(2.0f, -static_cast<float>(i) / halfTime);
        gain_[i] = a;
        input_[i] = 1.0f - a;
        // Output power of the filter for uncorrelated input of power 1. With half-life 100, lag 50
        // has a = 0.707 and a floor of 0.172.
        floor_[i] = (1.0f - a) * (1.0f - a) / (1.0f - a * a);
    }
}

void CombFilterBank::update(float x) {
    row_.advance();
    if (n_ < 2) return;
    // Lag i reads row current - i of the ring: rows current - 1 down to 0
    // first, then from the last row down, so no index wraps in the loops
    // (this runs every frame for every period).
    const auto n = static_cast<std::size_t>(n_);
    const auto current = static_cast<std::size_t>(row_(0));
    float* rows = outputs_.data();
    float* now = rows + current * n;
    const float* gain = gain_.data();
    const float* input = input_.data();
    // With n = 5 and current = 2, lags 1 and 2 read rows 1 and 0, and lags 3 and 4 read rows 4 and
    // 3.
    const std::size_t split = std::min(current, n - 1);
    for (std::size_t i = 1; i <= split; ++i) now[i] = gain[i] * rows[(current - i) * n + i] + input[i] * x;
    for (std::size_t i = split + 1; i < n; ++i) now[i] = gain[i] * rows[(current + n - i) * n + i] + input[i] * x;
}

void CombFilterBank::resonance(std::vector<float>& v) const {
    v.assign(static_cast<std::size_t>(n_), 0.0f);
    if (n_ < 2) return;
    const float first = out(row_(0), 1);
    // Keeps the division finite when the lag 1 output is 0, as in silence.
    const float c = std::max(first * first, 1.0e-30f);
    for (int j = 1; j < n_; ++j) {
        float s = 0.0f;
        for (int m = 0; m < j; ++m) {
            const float o = out(row_(-m), j);
            s += o * o;
        }
        const auto jj = static_cast<std::size_t>(j);
        // Maps the floor to 0 and a ratio of 1 to 1; ratios under the floor come out negative.
        v[jj] = ((s / static_cast<float>(j) / c) - floor_[jj]) / (1.0f - floor_[jj]);
    }
    v[0] = 0.0f;
}

}  // namespace Bexto
