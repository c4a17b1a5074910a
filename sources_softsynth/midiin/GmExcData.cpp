// Universal System Exclusive (F0 7E, F0 7F) and the maker's master tuning
// (F0 43 1n 27), turned into parameter records by a table of rows per leading
// ID: the first row whose sub-IDs and length match runs its handler.
#include "sources_softsynth/midiin/SysExHandlers.h"

#include <algorithm>

namespace {

enum : uint8_t {
    kMasterVolume = 1,
    kMasterFine = 2,
    kMasterCoarse = 3,
    kGlobalControl = 4,
    kPressureDest = 5,
    kControllerDest = 6,
    kKeyControl = 7,
    kScaleTuning = 9,
    kGmOn = 10,
    kGmOff = 11,
    kGm2On = 12,
    kMakerTuning = 14,
};

using Row = GmExcData::Row;
// A row holds two sub-IDs, the whole message length from F0 to F7, and the handler. Length 0
// matches any size, which leaves the size to the handler.
constexpr Row kRealTime[] = {
    {0x04, 0x01, 8, kMasterVolume},  {0x04, 0x03, 8, kMasterFine},    {0x04, 0x04, 8, kMasterCoarse},
    {0x04, 0x05, 13, kGlobalControl}, {0x09, 0x01, 0, kPressureDest}, {0x09, 0x03, 0, kControllerDest},
    {0x0A, 0x01, 0, kKeyControl},
};
constexpr Row kNonRealTime[] = {
    {0x08, 0x08, 0, kScaleTuning},
    {0x09, 0x01, 6, kGmOn},
    {0x09, 0x02, 6, kGmOff},
    {0x09, 0x03, 6, kGm2On},
};
constexpr Row kMaker[] = {{0x30, 0x00, 11, kMakerTuning}};

// The bytes before the first pair (with F7 after them): a shorter message
// carries no channel and makes no records.
constexpr int kPressureFixed = 7;
// One more than for pressure, because a controller or key number follows the channel byte.
constexpr int kControllerFixed = 8;

// Indexed by destination parameter 0 to 5; sent for each parameter the message does not name.
constexpr uint8_t kDestinationDefaults[6] = {64, 64, 64, 0, 0, 0};

template <size_t N>
const Row* Find(const Row (&rows)[N], int s1, int s2, int length) {
    for (const Row& r : rows)
        if (r.sub1 == s1 && r.sub2 == s2 && (r.length == 0 || r.length == length)) return &r;
    return nullptr;
}

uint8_t U8(int v) { return static_cast<uint8_t>(v); }

}  // namespace

// A message passes if it is addressed to 7F, if the own number is 127, or if the low four bits of
// its device byte equal the own number: own number 2 takes both 02 and 12. The ID then picks the
// table and where the sub-IDs lie, bytes 3 and 4 for the universal IDs but 4 and 5 for the
// maker's. Without a matching row nothing is recorded.
void GmExcData::Build() {
    const int id = ByteAt(1), device = ByteAt(2), n = Length();
    const int own = DeviceNumber();
    if (!(device == 0x7F || own == 127 || (device & 0x0F) == own)) return;
    const Row* row = nullptr;
    if (id == 0x7F) row = Find(kRealTime, ByteAt(3), ByteAt(4), n);
    else if (id == 0x7E) row = Find(kNonRealTime, ByteAt(3), ByteAt(4), n);
    else if (id == 0x43) row = Find(kMaker, ByteAt(4), ByteAt(5), n);
    if (row) run(row->handler);
}

void GmExcData::run(int handler) {
    const int n = Length();
    auto b = [this](int i) { return ByteAt(i); };
    switch (handler) {
    case kMasterVolume: AddRecord(TgRecord(0x70, 0x04, b(6), 0x00)); return;
    case kMasterFine:
        // The high byte comes last in the message but is recorded first.
        AddRecord(TgRecord(0x70, 0x00, b(6), 0x00));
        AddRecord(TgRecord(0x70, 0x01, b(5), 0x00));
        return;
    case kMasterCoarse: AddRecord(TgRecord(0x70, 0x06, b(6), 0x00)); return;
    case kGlobalControl: {
        if (b(5) != 1 || b(6) != 1 || b(7) != 1 || b(8) != 1) return;
        const int slot = b(9), pp = b(10), vv = b(11);
        // Slot 1 takes parameters 0 and 1, slot 2 takes 0 to 4; others make no record.
        if ((slot == 1 && pp <= 1) || (slot == 2 && pp <= 4)) AddRecord(TgRecord(0x71, U8(slot), U8(pp), U8(vv)));
        return;
    }
    case kPressureDest:
        if (n < kPressureFixed) return;
        // A length of 11 gives (11 - 7) / 2 = 2 pairs; an odd byte left over is ignored. With no
        // pairs, six default records still go out.
        destinations(6, (n - kPressureFixed) / 2, b(5), 16);
        return;
    case kControllerDest:
        if (n < kControllerFixed) return;
        AddRecord(TgRecord(0x72, 0x3F, b(6), b(5)));
        destinations(7, (n - kControllerFixed) / 2, b(5), 48);
        return;
    case kKeyControl: {
        if (n < kControllerFixed) return;
        const uint8_t cc = b(5), kk = b(6);
        // The pair records below carry the key but no channel, so this record goes ahead of them
        // with the channel.
        AddRecord(TgRecord(0x73, 0x80, 0x00, cc));
        const int pairs = (n - kControllerFixed) / 2;
        for (int p = 0; p < pairs; ++p) AddRecord(TgRecord(0x73, kk, b(7 + 2 * p), b(8 + 2 * p)));
        return;
    }
    case kScaleTuning: scaleTuning(); return;
    case kGmOn: AddRecord(TgRecord(0x70, 0x91, 0x00, 0x00)); return;
    case kGmOff: AddRecord(TgRecord(0x70, 0x92, 0x00, 0x00)); return;
    case kGm2On: AddRecord(TgRecord(0x70, 0x93, 0x00, 0x00)); return;
    case kMakerTuning: masterTuning(); return;
    default: return;
    }
}

// Makes six records in parameter order, whatever the order of the pairs. The first pair naming a
// parameter wins: (1, 100) then (1, 20) gives parameter 1 the value 100. Pairs naming 6 or more
// match nothing.
void GmExcData::destinations(int firstPair, int pairs, int channel, int base) {
    for (int i = 0; i < 6; ++i) {
        int v = kDestinationDefaults[i];
        for (int p = 0; p < pairs; ++p) {
            if (ByteAt(firstPair + 2 * p) == i) {
                v = ByteAt(firstPair + 2 * p + 1);
                break;
            }
        }
        AddRecord(TgRecord(0x72, U8(base + i), U8(v), U8(channel)));
    }
}

// The mask takes channels 0 to 6 from byte 7, 7 to 13 from byte 6, and 14 and 15 from byte 5,
// whose higher bits are dropped. Each chosen channel gets its own twelve records, so a full mask
// makes 192.
void GmExcData::scaleTuning() {
    // F0 7E dd 08 08 ff gg hh s0 .. s11 F7; channel 0 is bit 0 of the mask.
    const unsigned mask = (ByteAt(7) | ByteAt(6) << 7 | ByteAt(5) << 14) & 0xFFFFu;
    for (int k = 0; k < 16; ++k) {
        if (!(mask & (1u << k))) continue;
        for (int i = 0; i < 12; ++i) AddRecord(TgRecord(0x72, U8(0x80 + i), ByteAt(8 + i), U8(k)));
    }
}

void GmExcData::masterTuning() {
    // F0 43 1n 27 30 00 00 mm ll cc F7, in 0.1-cent steps around 1024.
    if (ByteAt(6) != 0) return;
    // Joins two low nibbles: 08 and 01 give 129.
    const int v = (ByteAt(7) & 0x0F) << 4 | (ByteAt(8) & 0x0F);
    // 128 maps to the centre, 1280 - 256 = 1024. The ends are clamped: 255 would give 2294 and
    // becomes 2047, 25 would give -6 and becomes 0.
    const int t = std::clamp(10 * v - 256, 0, 2047);
    // The value goes out as four nibbles, highest first. It fits 11 bits, so this one is 0; 1034
    // (hex 40A) sends 0, 4, 0, 10.
    AddRecord(TgRecord(0x78, 0x00, 0x00, 0x00));
    AddRecord(TgRecord(0x78, 0x01, U8(t >> 8 & 0x0F), 0x00));
    AddRecord(TgRecord(0x78, 0x02, U8(t >> 4 & 0x0F), 0x00));
    AddRecord(TgRecord(0x78, 0x03, U8(t & 0x0F), 0x00));
}
