// Parameter stores: the defaults, ranges and control parameter of one
// algorithm, built on the stack from constant tables whenever a block needs
// them. Any thread; nothing allocates.
#pragma once

#include <cstdint>

namespace keff::vx30 {

struct PrmRange {
    int16_t min;
    int16_t max;
};

class CUpPrm {
public:
    // defaults: 16 values; ranges: 16 pairs or null ({0, 0} marks a parameter
    // the algorithm lacks); control: the modulated index or 255.
    CUpPrm(const uint16_t* defaults, const PrmRange* ranges, uint8_t control)
        : defaults_(defaults), ranges_(ranges), hasControl_(control != 255 ? 1 : 0), controlIndex_(control) {}
    virtual ~CUpPrm() = default;

    virtual uint16_t GetDefault(unsigned index) const { return index > 15 ? 0 : defaults_[index]; }
    virtual void CopyDefaults(int16_t* out) const {
        for (int i = 0; i < 16; ++i) out[i] = static_cast<int16_t>(defaults_[i]);
    }
    virtual int GetControlParameter(uint8_t* index) const {
        if (!hasControl_) return 0;
        *index = controlIndex_;
        return 1;
    }
    // 1 and the clamped value in `value`, or 0 (value untouched) for a
    // parameter the algorithm lacks. A modulation moves the control parameter
    // by modulation × (max − min + 1) / 128.
    virtual int Clamp(unsigned index, int16_t* value, int16_t modulation) const;

private:
    const uint16_t* defaults_;
    const PrmRange* ranges_;
    uint8_t hasControl_;
    uint8_t controlIndex_;
};

}  // namespace keff::vx30
