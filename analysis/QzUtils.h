// A circular counter and a ring of floats over it, used by the beat trackers
// and the moving statistics. Single-threaded: owned by one tracker.
#pragma once

#include <vector>

class RingCounter {
public:
    explicit RingCounter(int length) : ctr(0), len(length) {}

    // The position `offset` steps from the current one (-1 is the previous).
    int operator()(int offset) const;
    void advance() {
        if (++ctr >= len) ctr = 0;
    }
    int next() {
        const int c = ctr;
        advance();
        return c;
    }
    int length() const { return len; }
    int position() const { return ctr; }

private:
    int ctr;
    int len;
};

class FloatRing {
public:
    explicit FloatRing(int length) : values_(static_cast<std::size_t>(length), 0.0f), counter_(length) {}

    // Replaces the oldest value by `value` (which becomes the newest) and
    // returns the oldest.
    float pushPop(float value);
    // The value `offset` steps from the newest (0 the newest, -1 the one before).
    float at(int offset) const { return values_[static_cast<std::size_t>(counter_(offset))]; }
    int length() const { return counter_.length(); }

private:
    std::vector<float> values_;
    RingCounter counter_;
};
