// A bank of feedback comb filters, one per lag (beat period in frames), all
// forgetting with the same half-life, and their normalised resonance.
// Owned by one beat tracker; single-threaded.
#pragma once

#include "analysis/QzUtils.h"

#include <vector>

namespace Bexto {

class CombFilterBank {
public:
    // Throws std::domain_error for a lag count or half-life of 0 or less.
    CombFilterBank(int nPeriod, float halfTime);
    // The constructor's checks alone, without building the n x n table.
    static void validate(int nPeriod, float halfTime);

    void update(float x);                      // once per frame
    void resonance(std::vector<float>& v) const;  // nPeriod values, v[0] = 0

    int periodCount() const { return n_; }

private:
    std::size_t at(int row, int lag) const {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(n_) + static_cast<std::size_t>(lag);
    }
    float& out(int row, int lag) { return outputs_[at(row, lag)]; }
    float out(int row, int lag) const { return outputs_[at(row, lag)]; }

    int n_;
    std::vector<float> outputs_;  // n x n, rows used circularly
    std::vector<float> gain_;     // a_i
    std::vector<float> input_;    // 1 - a_i
    std::vector<float> floor_;    // s_i
    RingCounter row_;
};

}  // namespace Bexto
