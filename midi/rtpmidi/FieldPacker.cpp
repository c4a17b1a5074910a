#include "midi/rtpmidi/FieldPacker.h"

#include <cstring>

#include "midi/rtpmidi/Codes.h"

namespace nw::rtpmidi {

namespace {

struct Field {
    char letter;       // c, s, l or b
    int widths[8];     // bit-field widths for b
    int count;         // number of bit fields
};

// Parses the field at fmt[i]; advances i. False for an invalid field.
bool nextField(const char* fmt, std::size_t& i, Field& f) {
    f.letter = fmt[i++];
    f.count = 0;
    if (f.letter == 'c' || f.letter == 's' || f.letter == 'l') return true;
    if (f.letter != 'b') return false;
    int sum = 0;
    while (fmt[i] >= '0' && fmt[i] <= '9') {
        const int w = fmt[i++] - '0';
        if (w == 0 || w == 9 || f.count == 8) return false;
        f.widths[f.count++] = w;
        sum += w;
    }
    return f.count > 0 && sum == 8;
}

std::size_t fieldBytes(char letter) { return letter == 's' ? 2 : letter == 'l' ? 4 : 1; }

// Values or destinations needed by a format, or -1 when it is invalid.
int validate(const char* fmt, std::size_t* bytes) {
    std::size_t i = 0, n = 0;
    int args = 0;
    Field f{};
    while (fmt[i] != 0) {
        if (!nextField(fmt, i, f)) return -1;
        n += fieldBytes(f.letter);
        args += f.letter == 'b' ? f.count : 1;
    }
    *bytes = n;
    return args;
}

}  // namespace

std::int32_t packByFormat(std::uint8_t* dst, std::size_t capacity, const char* fmt,
                          std::initializer_list<std::uint32_t> values) {
    std::size_t total = 0;
    if (dst == nullptr || fmt == nullptr) return kApiInvalid;
    const int args = validate(fmt, &total);
    if (args < 0 || static_cast<std::size_t>(args) != values.size()) return kApiInvalid;
    const std::uint32_t* v = values.begin();
    std::size_t i = 0, pos = 0;
    Field f{};
    while (fmt[i] != 0) {
        nextField(fmt, i, f);
        const std::size_t w = fieldBytes(f.letter);
        if (pos + w > capacity) return kApiNoRoom;
        if (f.letter == 'b') {
            std::uint8_t byte = 0;
            int shift = 8;
            for (int k = 0; k < f.count; ++k) {
                shift -= f.widths[k];
                byte = static_cast<std::uint8_t>(byte | ((*v++ & ((1u << f.widths[k]) - 1u)) << shift));
            }
            dst[pos] = byte;
        } else {
            const std::uint32_t x = *v++;
            for (std::size_t k = 0; k < w; ++k) dst[pos + k] = static_cast<std::uint8_t>(x >> (8 * (w - 1 - k)));
        }
        pos += w;
    }
    return static_cast<std::int32_t>(pos);
}

std::int32_t unpackByFormat(const std::uint8_t* src, std::size_t length, const char* fmt,
                            std::initializer_list<void*> destinations) {
    std::size_t total = 0;
    if (src == nullptr || fmt == nullptr) return kApiInvalid;
    const int args = validate(fmt, &total);
    if (args < 0 || static_cast<std::size_t>(args) != destinations.size()) return kApiInvalid;
    if (total > length) return kApiNoRoom;
    void* const* d = destinations.begin();
    std::size_t i = 0, pos = 0;
    Field f{};
    while (fmt[i] != 0) {
        nextField(fmt, i, f);
        if (f.letter == 'b') {
            int shift = 8;
            for (int k = 0; k < f.count; ++k) {
                shift -= f.widths[k];
                const auto x = static_cast<std::uint8_t>((src[pos] >> shift) & ((1u << f.widths[k]) - 1u));
                if (*d != nullptr) *static_cast<std::uint8_t*>(*d) = x;
                ++d;
            }
            pos += 1;
        } else {
            const std::size_t w = fieldBytes(f.letter);
            std::uint32_t x = 0;
            for (std::size_t k = 0; k < w; ++k) x = (x << 8) | src[pos + k];
            if (*d != nullptr) {
                if (w == 1) *static_cast<std::uint8_t*>(*d) = static_cast<std::uint8_t>(x);
                if (w == 2) *static_cast<std::uint16_t*>(*d) = static_cast<std::uint16_t>(x);
                if (w == 4) *static_cast<std::uint32_t*>(*d) = x;
            }
            ++d;
            pos += w;
        }
    }
    return static_cast<std::int32_t>(pos);
}

std::int32_t vlqEncode(std::uint32_t value, std::uint8_t* dst, std::size_t capacity) {
    value &= 0x0FFFFFFFu;
    std::uint8_t tmp[4];
    int n = 0;
    do {
        tmp[n++] = static_cast<std::uint8_t>(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    if (dst == nullptr || capacity < static_cast<std::size_t>(n)) return kApiNoRoom;
    for (int k = 0; k < n; ++k) dst[k] = static_cast<std::uint8_t>(tmp[n - 1 - k] | (k < n - 1 ? 0x80 : 0));
    return n;
}

std::int32_t vlqDecode(const std::uint8_t* src, std::size_t available, std::uint32_t* value) {
    if (src == nullptr) return kApiInvalid;
    std::uint32_t v = 0;
    const std::size_t limit = available < 4 ? available : 4;
    for (std::size_t i = 0; i < limit; ++i) {
        v = (v << 7) | (src[i] & 0x7Fu);
        if ((src[i] & 0x80) == 0) {
            if (value != nullptr) *value = v;
            return static_cast<std::int32_t>(i + 1);
        }
    }
    return kApiInvalid;
}

std::uint32_t midiKindOf(std::uint8_t first, std::uint8_t last) {
    if (first < 0xF0) return kKindChannel;
    if (first >= 0xF8) return kKindRealTime;
    switch (first) {
        case 0xF1: case 0xF2: case 0xF3: case 0xF6: return kKindSystemCommon;
        case 0xF4: case 0xF5: return kKindUndefinedCommon;
        case 0xF0:
            if (last == 0xF7) return kKindSysExComplete;
            if (last == 0xF5) return kKindSysExCompleteDropped;
            if (last == 0xF0) return kKindSysExFirst;
            return kKindNone;
        default:  // F7
            if (last == 0xF0) return kKindSysExMiddle;
            if (last == 0xF7) return kKindSysExLast;
            if (last == 0xF5) return kKindSysExLastDropped;
            if (last == 0xF4) return kKindSysExCancelled;
            return kKindNone;
    }
}

std::uint32_t midiLengthOf(std::uint8_t status) {
    if (status >= 0x80 && status <= 0xBF) return 3;
    if (status >= 0xC0 && status <= 0xDF) return 2;
    if (status >= 0xE0 && status <= 0xEF) return 3;
    switch (status) {
        case 0xF1: return 2;
        case 0xF2: return 3;
        case 0xF3: return 2;
        case 0xF6: return 1;
        default: return status >= 0xF8 ? 1 : 0;
    }
}

bool isSysExFramePair(std::uint8_t f, std::uint8_t l) {
    return (f == 0xF0 && (l == 0xF0 || l == 0xF5 || l == 0xF7)) || (f == 0xF4 && l == 0xF7) ||
           (f == 0xF5 && l == 0xF7) || (f == 0xF7 && (l == 0xF0 || l == 0xF4 || l == 0xF5 || l == 0xF7));
}

bool isMtcFullFrame(const std::uint8_t* b, std::size_t n) {
    if (b == nullptr || n < 10) return false;
    if (b[0] != 0xF0 || b[1] != 0x7F || b[2] >= 0x80 || b[3] != 0x01 || b[4] != 0x01) return false;
    for (int i = 5; i < 9; ++i) {
        if (b[i] >= 0x80) return false;
    }
    return b[n - 1] == 0xF7 || b[n - 1] == 0xF5;
}

}  // namespace nw::rtpmidi
