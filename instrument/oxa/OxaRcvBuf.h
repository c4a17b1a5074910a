// The receive buffer of the file protocol: received System Exclusive messages,
// classified and held in fixed static rings (4096 index slots, a 65536-byte
// data ring, a 65536-byte read-out area) with the instrument's abort flag.
// At most 4095 messages and 65535 bytes are held; a message that does not fit
// is dropped. Storing and taking copy and never allocate.
//
// Threads: the functions do not lock; their one caller, the module bridge,
// runs each under its lock (input thread stores, main and input threads take,
// the worker clears).
#pragma once

#include <cstdint>

namespace nw::instrument::oxa {

inline constexpr std::uint32_t kRcvIndexSlots = 4096;
inline constexpr std::uint32_t kRcvDataBytes = 65536;
inline constexpr std::uint32_t kRcvMaxMessages = 4095;
inline constexpr std::uint32_t kRcvMaxBytes = 65535;

struct CMidiRcvDtModule {
    bool cancelFlag = false;
    std::uint32_t writeIndex = 0;
    std::uint32_t readIndex = 0;
    std::uint32_t count = 0;
    std::uint32_t writePosition = 0;
    std::uint32_t totalBytes = 0;
};

// Message classes, decided on the raw bytes.
enum OxaRcvClass : int {
    kRcvClassStatusDropped = 0,   // F0 43 5x 04 00 05 7F
    kRcvClassSystemDropped = 1,   // F0 43 5x 04 00 00 42
    kRcvClassModeDropped = 2,     // F0 43 5x 00 00 03 02
    kRcvClassAbort = 3,           // F0 43 5x 00 00 04 02: sets the cancel flag
    kRcvClassStored = 4,          // any other F0 7E / F0 43 message
    kRcvClassForeign = 5,         // anything else
};

void oxaRcvBufInit(CMidiRcvDtModule* rec);
int oxaRcvBufClassify(const std::uint8_t* bytes, std::uint32_t length);
// Returns the class; -1 for a missing message or length 0.
int oxaRcvBufStore(CMidiRcvDtModule* rec, const std::uint8_t* bytes, std::uint32_t length);
bool oxaRcvBufPush(CMidiRcvDtModule* rec, const std::uint8_t* bytes, std::uint32_t length);
bool oxaRcvBufHasData(const CMidiRcvDtModule* rec);
// The oldest message, copied into the read-out area (valid until the next
// take), or nullptr when empty.
const std::uint8_t* oxaRcvBufPop(CMidiRcvDtModule* rec, std::uint32_t* length);
void oxaRcvBufClear(CMidiRcvDtModule* rec);
bool oxaRcvBufIsCancel(const CMidiRcvDtModule* rec);
void oxaRcvBufClearCancel(CMidiRcvDtModule* rec);

}  // namespace nw::instrument::oxa
