#include "Arrangio/accomp/frame/Mixer.h"

#include <new>
#include <vector>

#include "Arrangio/styleconv/EngineSinks.h"

namespace Arrangio::accomp {
namespace {

std::uint8_t byteAt(std::uint64_t code, int shift) { return static_cast<std::uint8_t>((code >> shift) & 0xFF); }
std::uint64_t address(std::uint64_t code) { return (code >> 8) & 0xFFFFFF; }
bool routed(std::uint64_t destination, std::uint64_t source) {
    return destination == kMixDestination && source == kMixSource;
}

}  // namespace

std::int64_t mix_LSndPrmInCode(std::uint64_t code, std::uint64_t destination, std::uint64_t source) {
    if (!routed(destination, source)) return 0;
    const unsigned n = (code >> 28) & 0xF;
    const std::uint8_t channel = (code >> 24) & 0xF;
    if (n >= 10 && n <= 14) {
        styleconv::_createMidiShortEvent(static_cast<std::uint8_t>(n << 4), channel, byteAt(code, 16),
                                         byteAt(code, 8), 0, 0);
    } else if (n <= 3) {
        mix_LSndPrmMultiCode(&code, 1, kMixDestination, kMixSource);
    } else if (n == 9) {
        // The gate 0x7FFFFFFF marks a note whose end comes as its own event.
        styleconv::_createMidiShortEvent(0x90, channel, byteAt(code, 16), byteAt(code, 8), byteAt(code, 0),
                                         0x7FFFFFFF);
    }
    // Note off (8), parameter-like tops 4..7 and system codes (15) are dropped.
    return 0;
}

std::int64_t mix_LSndPrmMultiCode(const std::uint64_t* codes, std::uint64_t count, std::uint64_t destination,
                                  std::uint64_t source) {
    if (!routed(destination, source) || !codes || count == 0) return 0;
    if ((codes[0] & 0x80000000u) || (count >= 2 && mix_checkStepAdrs(codes, count) != 0)) {
        for (std::uint64_t i = 0; i < count; ++i) mix_LSndPrmInCode(codes[i], kMixDestination, kMixSource);
        return 0;
    }
    try {
        std::vector<std::uint8_t> data(count);
        for (std::uint64_t i = 0; i < count; ++i) data[i] = byteAt(codes[i], 0);
        styleconv::_createMidiSysexQvEvent(0, byteAt(codes[0], 24), byteAt(codes[0], 16), byteAt(codes[0], 8),
                                           data.data(), count);
    } catch (const std::bad_alloc&) {
        // The list is dropped.
    }
    return 0;
}

std::uint64_t mix_checkStepAdrs(const std::uint64_t* codes, std::uint64_t count) {
    if (!codes || count < 2) return 0;
    for (std::uint64_t i = 1; i < count; ++i)
        if (address(codes[i]) != address(codes[i - 1]) + 1) return i;
    return 0;
}

std::int64_t key_LSendMsg(std::uint64_t) { return 0; }
std::int64_t mix_LCancelGrpLock() { return 0; }
std::int64_t mix_LSetEffMixPrm() { return 0; }
std::int64_t mix_LSetEffMixPackage_Divide() { return 0; }

}  // namespace Arrangio::accomp
