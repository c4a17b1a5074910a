/*
 * Estimates which of twelve bass candidates fits the oldest beat of a sliding window, using the
 * beats after it as well. setBeatPositions must come first, as it sizes the three tables of
 * window_ rows by 12. addBeat then shifts in one beat, extends the forward pass by a row and
 * redoes the backward pass; currentBass combines both at row 0, so its answer lags window_ - 1
 * beats behind the newest.
 */
#include "analysis/decode/BassTracker.h"

#include <algorithm>
#include <cmath>

namespace harva {

BassTracker::BassTracker(int window) : window_(window) {}

// Adding 4 before the second modulo handles negative positions: -1 gives index 3. At 0.5 staying
// and changing weigh the same, so the previous bass has no influence.
float BassTracker::stay(int position) {
    static constexpr float kStay[4] = {0.5f, 0.99f, 0.7f, 0.99f};
    return kStay[((position % 4) + 4) % 4];
}

void BassTracker::setBeatPositions(int positions) {
    positions_ = positions > 0 ? positions : 1;
    const auto size = static_cast<std::size_t>(12 * window_);
    forward_.assign(size, 1.0);
    backward_.assign(size, 1.0);
    evidence_.assign(size, 1.0);
}

void BassTracker::addBeat(const float* x, int /*count*/, int position) {
    const int l = window_;
    // The recursion needs a previous row, so a window below 2 does nothing.
    if (l < 2 || forward_.empty()) return;
    std::copy(forward_.begin() + 12, forward_.end(), forward_.begin());
    std::copy(evidence_.begin() + 12, evidence_.end(), evidence_.begin());
    double* e = row(evidence_, l - 1);
    for (int i = 0; i < 12; ++i)
        e[i] = std::exp(static_cast<double>(x[i]) + 0.1 * x[(i + 11) % 12] + 0.1 * x[(i + 1) % 12]) + 0.5;
    // position belongs to row 0, so the newest row lies l - 1 beats further: with l = 8, position
    // 2 and 4 positions, (7 + 2) % 4 = 1 gives 0.99.
    const double s = stay((l - 1 + position) % positions_);
    const double* previous = row(forward_, l - 2);
    double* current = row(forward_, l - 1);
    double total = 0.0;
    for (int j = 0; j < 12; ++j) {
        double sum = 0.0;
        for (int k = 0; k < 12; ++k) sum += (j == k ? s : 1.0 - s) * previous[k];
        // The small constant keeps total above zero for the division below.
        current[j] = sum * e[j] + 1e-10;
        total += current[j];
    }
    for (int j = 0; j < 12; ++j) current[j] /= total;
    std::fill(backward_.begin(), backward_.end(), 1.0);
    // Row i is built from row i + 1, so the pass runs down from the last row, which stays at 1.
    for (int i = l - 2; i >= 0; --i) {
        const double si = stay((position + i + 1) % positions_);
        const double* next = row(backward_, i + 1);
        const double* ev = row(evidence_, i + 1);
        double* g = row(backward_, i);
        for (int j = 0; j < 12; ++j) {
            double sum = 0.0;
            for (int k = 0; k < 12; ++k) sum += (j == k ? si : 1.0 - si) * ev[k] * next[k];
            g[j] = sum;
        }
    }
}

int BassTracker::currentBass() const {
    if (forward_.empty()) return 0;
    int best = 0;
    // The comparison is strict, so a tie goes to the lowest index.
    for (int j = 1; j < 12; ++j)
        if (forward_[static_cast<std::size_t>(j)] * backward_[static_cast<std::size_t>(j)] >
            forward_[static_cast<std::size_t>(best)] * backward_[static_cast<std::size_t>(best)])
            best = j;
    return best;
}

}  // namespace harva
