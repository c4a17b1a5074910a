// Moving mean and standard deviation of the last 20 onset values; `push`
// returns the new value's z-score. Single-threaded: owned by one tracker.
#pragma once

#include "analysis/QzUtils.h"

namespace Numeric {

class IMovingStats {
public:
    virtual float push(float value) = 0;
    virtual void reset() = 0;
    virtual ~IMovingStats() = default;
};

class MovingAverageSD : public IMovingStats {
public:
    MovingAverageSD() : window_(kLength) {}

    float push(float x) override;
    void reset() override;

    float sum() const { return sum_; }
    float squaredDeviations() const { return squares_; }

private:
    static constexpr int kLength = 20;
    FloatRing window_;
    int length_ = kLength;
    float sum_ = 0.0f;      // running sum S
    float squares_ = 0.0f;  // running sum of squared deviations Q
};

}  // namespace Numeric
