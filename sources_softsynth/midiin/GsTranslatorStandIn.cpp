/*
 * Logs each accepted message until the record is full, then echoes everything except System
 * Exclusive through the callback, if one is set.
 */
#include "sources_softsynth/midiin/GsTranslatorStandIn.h"

#include <algorithm>

namespace standin {

void GsTranslator::GsInit(Output output, void* user) {
    output_ = output;
    user_ = user;
    device_ = 255;
}

void GsTranslator::GsSetDevice(int device) { device_ = device >= 0 && device < 16 ? device : 255; }

void GsTranslator::GsReceive(const uint8_t* data, int length) {
    if (!data || length <= 0 || length > kMaxMessage) return;
    std::copy(data, data + length, message_.begin());
    if (received_ < kRecordSlots) {
        Received& r = log_[static_cast<size_t>(received_)];
        r.length = length;
        std::copy(data, data + length, r.bytes.begin());
        ++received_;
    }
    if (message_[0] == 0xF0 || !output_) return;
    // Passes the copy, since the callback may overwrite the buffer that data points into.
    output_(user_, message_.data(), length);
}

}  // namespace standin
