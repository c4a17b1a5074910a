// Stand-in for the GS translator until the GS translation work lands and
// replaces it: it records what it is handed, gives channel (and system common
// / real-time) messages back through the output callback unchanged and drops
// System Exclusive. Render thread only; the record is a fixed array that stops
// filling when full.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace standin {

class GsTranslator {
public:
    using Output = void (*)(void* user, const uint8_t* data, int length);
    static constexpr int kMaxMessage = 128;
    static constexpr int kRecordSlots = 64;

    // Stores the output callback and its user data; the device filter becomes
    // 255 (any).
    void GsInit(Output output, void* user);
    // A value below 16 answers that device, anything else 255 (any).
    void GsSetDevice(int device);
    // One message from the parser; longer than 128 bytes is dropped.
    void GsReceive(const uint8_t* data, int length);

    int device() const { return device_; }
    struct Received {
        int length;
        std::array<uint8_t, kMaxMessage> bytes;
    };
    int receivedCount() const { return received_; }
    const Received& receivedAt(int i) const { return log_[static_cast<size_t>(i % kRecordSlots)]; }

private:
    Output output_ = nullptr;
    void* user_ = nullptr;
    int device_ = 255;
    std::array<uint8_t, kMaxMessage> message_ {};
    std::array<Received, kRecordSlots> log_ {};
    int received_ = 0;
};

}  // namespace standin

using GsTranslator = standin::GsTranslator;
