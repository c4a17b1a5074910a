// QV parameter changes. Bulk dumps (F0 43 0n 4C) are read in the same layout:
// bytes 4-6 as the address, the rest up to F7 as data, so that most of them
// name no valid address and change nothing.
#include "sources_softsynth/midiin/SysExHandlers.h"

namespace {

struct Range {
    uint8_t first, last;
};
constexpr Range kEffect1Mid01[] = {{0x00, 0x0D}, {0x10, 0x15}, {0x20, 0x2E}, {0x30, 0x35}, {0x40, 0x60}, {0x70, 0x75}};
constexpr Range kEffect1Mid40[] = {{0x00, 0x14}};
constexpr Range kEffect2[] = {{0x00, 0x11}, {0x20, 0x25}, {0x30, 0x43}};

template <size_t N>
bool Listed(const Range (&ranges)[N], int ll) {
    for (const Range& r : ranges)
        if (ll >= r.first && ll <= r.last) return true;
    return false;
}

constexpr int kVariationPart = 0x5B;

uint8_t U8(int v) { return static_cast<uint8_t>(v); }

}  // namespace

void QvExcData::Build() {
    const int device = DeviceNumber();
    if (device != 127 && (ByteAt(2) & 0x0F) != device) return;
    const int hh = ByteAt(4), mm = ByteAt(5), ll = ByteAt(6);
    const int count = Length() - 8;  // signed: a short message has none
    if (count < 1) return;
    auto d = [this](int i) { return ByteAt(7 + i); };
    switch (hh) {
    case 0x00: system(mm, ll, count); return;
    case 0x02:
    case 0x03: effect(hh, mm, ll, count); return;
    case 0x08:
    case 0x0A:
        // Part layout: parameter, value, part.
        for (int i = 0; i < count; ++i) AddRecord(TgRecord(U8(hh), U8(ll + i), d(i), U8(mm)));
        return;
    case 0x10: AddRecord(TgRecord(0x10, U8(ll), d(0), U8(0xE0 | mm))); return;
    default:
        if (hh == 0x04 || (hh >= 0x30 && hh <= 0x3F))
            for (int i = 0; i < count; ++i) AddRecord(TgRecord(U8(hh), U8(mm), U8(ll + i), d(i)));
        return;
    }
}

void QvExcData::system(int mm, int ll, int count) {
    if (mm != 0) return;
    const uint8_t d0 = ByteAt(7);
    if (ll <= 3) {
        for (int i = 0; i < count; ++i) AddRecord(TgRecord(0x00, U8(ll + i), ByteAt(7 + i), 0x00));
    } else if (ll <= 6 || ll == 0x7D) {
        AddRecord(TgRecord(0x00, U8(ll), d0, 0x00));
    } else if ((ll == 0x7E || ll == 0x7F) && d0 == 0) {
        AddRecord(TgRecord(0x00, U8(ll), 0x00, 0x00));
    }
}

void QvExcData::effect(int hh, int mm, int ll, int count) {
    // The two address tables leave 5B valid only in 02 01, so the
    // variation-part rule needs no test of its own for the other groups.
    bool valid = hh == 0x03 ? Listed(kEffect2, ll)
                 : mm == 0x01 ? Listed(kEffect1Mid01, ll)
                 : mm == 0x40 ? Listed(kEffect1Mid40, ll)
                              : false;
    if (!valid) return;
    if (ll == kVariationPart) {
        const int d0 = ByteAt(7);
        const int part = d0 >= 0x50 ? 0x7F : d0 >= 0x40 ? (0xE0 | (d0 & 0x0F)) : d0;
        AddRecord(TgRecord(U8(hh), U8(mm), U8(ll), U8(part)));
        return;
    }
    for (int i = 0; i < count; ++i) AddRecord(TgRecord(U8(hh), U8(mm), U8(ll + i), ByteAt(7 + i)));
}
