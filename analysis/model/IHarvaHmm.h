// The decoder interface the chord, key and metre model fills: one emission
// density per chord class and the transitions between in-block states
// (class * 12 + root, roots relative to the key) per mode and beat position.
// Implemented by the whole-sequence decoder and the fixed-lag decoder.
//
// Threads: the analysis thread of the engine that owns the model.
#pragma once

#include "analysis/model/JointHpcpPowPdf.h"

#include <memory>

namespace harva {

class IHarvaHmm {
public:
    // 0, or -1 when the decoder checks the class index and it is out of range.
    virtual int setEmission(int chordClass, std::shared_ptr<JointHpcpPowPdf> density) = 0;
    // -1 and ignored for a probability not above 0, else 0.
    virtual int addTransition(int mode, int position, int from, int to, double probability) = 0;
    virtual int reset() = 0;
    virtual ~IHarvaHmm() = default;
};

// Creates the decoder for `classCount` chord classes; `data` is the engine's
// factory data (the fixed-lag decoder's lag, or nothing).
using HarvaHmmFactory = std::shared_ptr<IHarvaHmm> (*)(int classCount, void* data);

}  // namespace harva
