// Cuts a stream fed in arbitrary lengths into blocks of N samples: samples
// of an unfinished block wait in a carry buffer until the next call fills
// it. The callback learns whether a block came whole from the caller's
// buffer or was completed from the carry.
//
// Threads: the thread that feeds the engine.
#pragma once

#include <algorithm>
#include <array>

namespace harva {

template <int N>
class BlockCutter {
public:
    // onBlock(const float* block, bool fromInput).
    template <typename OnBlock>
    void cut(const float* samples, int count, OnBlock&& onBlock) {
        if (count <= 0) return;
        int used = 0;
        if (carryCount_ >= 1) {
            if (carryCount_ + count < N) {
                std::copy(samples, samples + count, carry_.begin() + carryCount_);
                carryCount_ += count;
                return;
            }
            used = N - carryCount_;
            std::copy(samples, samples + used, carry_.begin() + carryCount_);
            carryCount_ = 0;
            onBlock(static_cast<const float*>(carry_.data()), false);
        }
        for (; count - used >= N; used += N) onBlock(samples + used, true);
        std::copy(samples + used, samples + count, carry_.begin() + carryCount_);
        carryCount_ += count - used;
    }
    void clear() {
        carry_.fill(0.0f);
        carryCount_ = 0;
    }
    int carried() const { return carryCount_; }

private:
    std::array<float, N> carry_{};
    int carryCount_ = 0;
};

}  // namespace harva
