/*
 * Maps program changes, controllers and addresses onto rows of one table, which names each row's
 * cell, defaults, range and side effect. AdpMsg finds the row with RowOf and passes it to
 * SetAdpPrm, which stores the value through Write and, unless that refuses, calls Apply to tell
 * the resources or the groups. Several rows share a cell, so a value set by a controller can be
 * read back by address. InitAdp comes first, as it sets the defaults and the main object; with a
 * null main the cells still work but nothing is forwarded.
 */
#include "sources_softsynth/parts/AdPart.h"
#include "sources_softsynth/parts/TestTap.h"

#include "sources_softsynth/CtrlState.h"
#include "sources_softsynth/TgMain.h"

#include <algorithm>

namespace {

// kStore writes and applies even an equal value; kChanged refuses one, so its side effect does not
// run again.
enum AdpWrite : uint8_t { kReadOnly, kStore, kChanged };
enum AdpApply : uint8_t { kNone, kLevel, kPan, kDry, kReverb, kChorus, kVariation, kReceiveChannel, kSwitch };

struct AdpRow {
    uint8_t cell;
    uint8_t def[4];
    uint8_t min, max;
    bool powerOnOnly;  // P rows; all others reset from their column
    bool applyOnReset;  // "D +X": a reset applies too
    AdpWrite write;
    uint8_t apply;
};

// The address maps below and the loop in InitAdp use the index as row number, so inserting a row
// means renumbering them. Rows 3, 14 and 31 all use cell 17, but row 31 admits 0 where the other
// two start at 1.
constexpr std::array<AdpRow, kAdpRows> ADP_PRM_TBL = {{
    {1, {0, 0, 0, 0}, 0, 127, true, false, kReadOnly, kNone},
    {2, {0, 0, 0, 0}, 0, 127, true, false, kReadOnly, kNone},
    {14, {0, 0, 0, 0}, 0, 127, false, true, kChanged, kLevel},
    {17, {64, 64, 64, 0}, 1, 127, false, true, kChanged, kPan},
    {20, {127, 127, 127, 0}, 0, 127, false, true, kChanged, kDry},
    {22, {0, 0, 0, 0}, 0, 127, false, true, kChanged, kReverb},
    {21, {0, 0, 0, 0}, 0, 127, false, true, kChanged, kChorus},
    {23, {0, 0, 0, 0}, 0, 127, false, true, kChanged, kVariation},
    {3, {0, 0, 0, 0}, 0, 1, false, false, kStore, kNone},
    {4, {0, 0, 0, 0}, 0, 127, false, false, kStore, kNone},
    {5, {0, 0, 0, 0}, 0, 127, false, false, kStore, kNone},
    {6, {0, 0, 0, 0}, 0, 127, false, false, kStore, kNone},
    {7, {127, 127, 127, 0}, 0, 223, false, false, kStore, kReceiveChannel},
    {14, {0, 0, 0, 0}, 0, 127, false, true, kChanged, kLevel},
    {17, {64, 64, 64, 0}, 1, 127, false, true, kChanged, kPan},
    {20, {127, 127, 127, 0}, 0, 127, false, true, kChanged, kDry},
    {21, {0, 0, 0, 0}, 0, 127, false, true, kChanged, kChorus},
    {22, {0, 0, 0, 0}, 0, 127, false, true, kChanged, kReverb},
    {23, {0, 0, 0, 0}, 0, 127, false, true, kChanged, kVariation},
    {46, {0, 0, 0, 0}, 0, 1, false, false, kChanged, kNone},
    {47, {1, 1, 1, 0}, 0, 1, false, false, kChanged, kNone},
    {49, {1, 1, 1, 0}, 0, 1, false, false, kStore, kSwitch},
    {53, {1, 1, 1, 0}, 0, 1, false, false, kChanged, kNone},
    {54, {1, 1, 1, 0}, 0, 1, false, false, kChanged, kNone},
    {55, {1, 1, 1, 0}, 0, 1, false, false, kChanged, kNone},
    {60, {0, 0, 0, 0}, 0, 1, false, false, kChanged, kNone},
    {85, {16, 16, 16, 0}, 0, 95, false, false, kChanged, kNone},
    {92, {17, 17, 17, 0}, 0, 95, false, false, kChanged, kNone},
    {93, {0, 0, 0, 0}, 0, 127, false, false, kStore, kNone},
    {94, {0, 0, 0, 0}, 0, 127, false, false, kStore, kNone},
    {14, {0, 0, 0, 0}, 0, 127, false, false, kChanged, kLevel},
    {17, {0, 0, 0, 0}, 0, 127, false, false, kChanged, kPan},
    {96, {0, 0, 0, 0}, 0, 127, false, false, kChanged, kLevel},
    {22, {0, 0, 0, 0}, 0, 127, false, false, kChanged, kReverb},
    {21, {0, 0, 0, 0}, 0, 127, false, false, kChanged, kChorus},
    // Variation send by controller: stored as a change until the resource
    // table can say whether the variation block is a system effect.
    {23, {0, 0, 0, 0}, 0, 127, false, false, kChanged, kVariation},
    {99, {0, 0, 0, 0}, 0, 255, false, false, kStore, kLevel},
    {100, {255, 255, 255, 255}, 0, 255, false, false, kStore, kNone},
}};

// The A/D address 10 00 xx and its row.
struct AddressRow {
    uint8_t address, row;
};
constexpr AddressRow kAdAddress[] = {{0x00, 8},  {0x01, 9},  {0x02, 10}, {0x03, 11}, {0x04, 12}, {0x0B, 13}, {0x0E, 14},
                                     {0x11, 15}, {0x12, 16}, {0x13, 17}, {0x14, 18}, {0x32, 19}, {0x33, 20}, {0x35, 21},
                                     {0x39, 22}, {0x3A, 23}, {0x3B, 24}, {0x40, 25}, {0x59, 26}, {0x60, 27}};
// Controller 7 reaches cell 14 through row 30 and controller 11 reaches cell 96 through row 32,
// the two factors that Level multiplies.
constexpr AddressRow kAdControl[] = {{7, 30}, {10, 31}, {11, 32}, {91, 33}, {93, 34}, {94, 35}};
constexpr AddressRow kAdItems[] = {{0, 28}, {16, 29}, {128, 36}};

template <size_t N>
int Lookup(const AddressRow (&map)[N], int number) {
    for (const AddressRow& a : map)
        if (a.address == number) return a.row;
    return -1;
}

constexpr int kAdpProgramSwitchCell = 46, kAc1Cell = 85, kAc2Cell = 92, kAc1Value = 97, kAc2Value = 98;
constexpr int kProgramRow = 11;
constexpr int kNoAdpRow = -1;

}  // namespace

void ADP_C::InitAdp(UTG_C* m, int partNumber) {
    main = m;
    name = "";
    cells_.fill(0);
    cells_[0] = 0x80;
    cells_[1] = static_cast<uint8_t>(partNumber);
    cells_[2] = 0;
    if (main) main->resources.ConnectRsc(0, 1, kUtgAdPartId);  // the insertion input
    cells_[95] = 0;
    // Rows 0 to 29 do not cover cells 96 and 99, and both must be set before the loop: resetting
    // row 2 already runs Level, which reads them.
    cells_[96] = 127;
    cells_[97] = cells_[98] = cells_[99] = 0;
    // Kind 0 lacks bit 7, so the power-on rows 0 and 1 are skipped and the part number in cell 1
    // survives. Going past row 29 would let the zero defaults of rows 31 and 32 replace the 64 in
    // cell 17 and the 127 in cell 96.
    for (int row = 0; row < 30; ++row) InitPrm(row, 0);
}

// Bypasses Write, so a reset also reaches read-only rows and does not depend on the value having
// changed. A power-on row met by an ordinary reset answers 0, as skipping it is no error; a column
// above 3 answers -1, since def has four entries.
int ADP_C::InitPrm(int row, int kind) {
    if (row < 0 || row >= kAdpRows) return -1;
    const AdpRow& r = ADP_PRM_TBL[static_cast<size_t>(row)];
    if (r.powerOnOnly && !(kind & 0x80)) return 0;
    if ((kind & 0x0F) > 3) return -1;
    cells_[r.cell] = r.def[kind & 0x0F];
    if (r.applyOnReset) Apply(row);
    return 0;
}

int ADP_C::GetPrm(int row) const {
    return row >= 0 && row < kAdpRows ? cells_[ADP_PRM_TBL[static_cast<size_t>(row)].cell] : 0;
}

int ADP_C::Write(int row, int value) {
    const AdpRow& r = ADP_PRM_TBL[static_cast<size_t>(row)];
    // Clamped before the comparison below: 0 sent to row 3 becomes 1, and is refused if cell 17
    // already holds 1.
    const uint8_t v = static_cast<uint8_t>(std::clamp(value, static_cast<int>(r.min), static_cast<int>(r.max)));
    uint8_t& c = cells_[r.cell];
    switch (r.write) {
    case kReadOnly: return -1;
    case kChanged:
        if (v == c) return -1;
        break;
    case kStore: break;
    }
    c = v;
    return 0;
}

void ADP_C::Apply(int row) {
    switch (ADP_PRM_TBL[static_cast<size_t>(row)].apply) {
    case kLevel: Level(); return;
    case kPan: if (main) main->resources.Forward(kApplyPan, kUtgAdPartId); return;
    case kDry: if (main) main->resources.Forward(kApplyDry, kUtgAdPartId); return;
    case kReverb: if (main) main->resources.Forward(kApplyReverb, kUtgAdPartId); return;
    case kChorus: if (main) main->resources.Forward(kApplyChorus, kUtgAdPartId); return;
    case kVariation: if (main) main->resources.Forward(kApplyVariation, kUtgAdPartId); return;
    case kReceiveChannel:
        if (main)
            for (PartGroup& g : main->groups) g.SetGrpFlag(2);
        return;
    case kSwitch: if (main) main->resources.Forward(kApplyNone, kUtgAdPartId); return;
    default: return;
    }
}

void ADP_C::Level() {
    const int p = CtrlLin(cells_[14]) * CtrlLin(cells_[96]);
    const int i = p >= 65536 ? 255 : p / 256;
    // At 255 in cell 99 only the CtrlAtt term is left; at 0 the first term alone is 255. The sum
    // is capped before it is narrowed to a byte, where 256 would wrap to 0.
    cells_[100] = static_cast<uint8_t>(std::min(255, (255 - cells_[99]) + CtrlAtt(i)));
    if (main) main->resources.FwdLevel(kUtgAdPartId);
}

// The -1 covers a bad row, a read-only row and an unchanged value alike, and nothing is applied.
int ADP_C::SetAdpPrm(int row, int value) {
    if (row < 0 || row >= kAdpRows) return -1;
    if (Write(row, value) != 0) return -1;
    Apply(row);
    return 0;
}

int ADP_C::RowOf(int family, int number) const {
    switch (family) {
    // The number is ignored. While cell 46 holds its default 0 program changes are refused;
    // otherwise the value goes to row 11.
    case 0: return cells_[kAdpProgramSwitchCell] ? kProgramRow : kNoAdpRow;
    case 1: return Lookup(kAdControl, number);
    case 2: return Lookup(kAdAddress, number);
    case 3: return Lookup(kAdItems, number);
    case 4: return number >= 0 && number < kAdpRows ? number : kNoAdpRow;
    default: return kNoAdpRow;
    }
}

ADP_C::~ADP_C() { NW_TG_TAP_FORGET(this); }

int ADP_C::AdpMsg(int family, int number, int value) {
    NW_TG_TAP(this, kAdpMsg, family, number, value, 0);
    if (family == 1) {
        // Stored whatever the row lookup below finds. With the default 16 in cell 85, controller
        // 16 at value 100 puts 100 in cell 97, yet AdpMsg answers -1 because kAdControl has no
        // entry for 16.
        if (number == cells_[kAc1Cell]) cells_[kAc1Value] = static_cast<uint8_t>(value & 0x7F);
        if (number == cells_[kAc2Cell]) cells_[kAc2Value] = static_cast<uint8_t>(value & 0x7F);
    }
    const int row = RowOf(family, number);
    return row == kNoAdpRow ? -1 : SetAdpPrm(row, value);
}

int ADP_C::GetAdpPrm(int family, int number) const {
    if (family == 0) return 255;
    const int row = RowOf(family, number);
    return row == kNoAdpRow ? 0 : GetPrm(row);
}
