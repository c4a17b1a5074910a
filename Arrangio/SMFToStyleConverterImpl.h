// Internal state of SMFToStyleConverter, shared with its queued jobs so that a
// job still finds it after the caller let the converter go.
#pragma once

#include <mutex>

#include "Arrangio/SMFToStyleConverter.h"
#include "Arrangio/styleconv/WorkQueue.h"

namespace Arrangio {

// The converter's parameters, copied under the lock for each build.
struct StyleImageParams {
    std::uint8_t timeSignatureNumerator = 0;
    std::uint8_t timeSignatureDenominatorExponent = 0;
    bool isRetriggerOn = false;
    std::uint8_t highestKey = 0, lowLimit = 0, highLimit = 0;
    std::uint16_t division = 0;
    std::int32_t sourceChordRoot = 0, sourceChordType = 0;
    std::int32_t patternType = 0;
    Data sourcePatternSMF;
};

// The image and its chunks from one set of parameters.
Bytes headerChunk(const StyleImageParams& p);
Bytes trackChunk(const StyleImageParams& p);  // empty without a source
Bytes ctb2Chunk(const StyleImageParams& p);
Bytes sdecChunk();
Bytes csegChunk(const StyleImageParams& p);
Bytes casmChunk(const StyleImageParams& p);
Data styleImage(const StyleImageParams& p);  // nullptr without a source

struct SMFToStyleConverter::Impl {
    // Guards the parameters against a job reading them on the queue's thread.
    mutable std::mutex mutex;
    StyleImageParams params;
    std::shared_ptr<Canceller> convertCanceller;
    // Last member: destroyed first, so a running job never sees the rest gone.
    std::unique_ptr<styleconv::SerialQueue> myque;
};

// For tests: the converter's private queue.
struct SMFToStyleConverterAccess {
    static styleconv::SerialQueue& queue(SMFToStyleConverter& c) { return *c.impl_->myque; }
};

}  // namespace Arrangio
