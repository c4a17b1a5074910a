/*
 * Turns a 16-bit coefficient word into a float according to the class its register has in one of
 * four format rows. BuildTable fills the row-by-register table during static initialisation,
 * CoefficientClass reads it with bounds checks, and CoefficientWordToFloat picks its decoding from
 * that class. Conversions must wait until that initialisation has run, since a static object in
 * another source file may be constructed first and find the table still zeroed.
 */
#include "sources_softsynth/effects/CoefFormat.h"

#include <array>
#include <initializer_list>

namespace keff::vx30 {
namespace {

using Row = std::array<uint8_t, kCoefRegisters>;
using Table = std::array<Row, kFormatRows>;

// Register lists; a pair {a, -b} in a list means a..b.
void Mark(Row& row, std::initializer_list<int> regs, uint8_t cls) {
    // Holds the last register handled, so a negative entry goes on from the one after it: {1, -8}
    // marks 1, then 2 to 8.
    int prev = -1;
    for (int r : regs) {
        if (r < 0) {
            for (int i = prev + 1; i <= -r; ++i) row[i] = cls;
        } else {
            row[r] = cls;
        }
        prev = r < 0 ? -r : r;
    }
}

Table BuildTable() {
    Table t {};
    // Row 0's registers up to 84 (class 1) and up to 86 (unused) are shared
    // by all four rows.
    const std::initializer_list<int> shared1 {1, -8, 17, -21, 43, -46, 48, 49, 58, -61, 63, 64, 71, -74, 76, 77,
                                              83, 84};
    const std::initializer_list<int> sharedUnused {0, 16, 25, 38, 39, 53, 54, 67, 68, 85, 86};
    for (auto& row : t) {
        // Later marks overwrite earlier ones, so the fill has to come first; a register that no
        // list names stays a plain fraction.
        row.fill(kClassFraction);
        Mark(row, shared1, kClassFraction4);
        Mark(row, {9}, kClassFloat);
        Mark(row, sharedUnused, kClassUnused);
    }
    Mark(t[0], {109, 112, 126, 127, 152, 153, 155, 156, 167, 168, 190}, kClassFraction4);
    Mark(t[0], {113, 114, 119, 123, 124, 138, 139, 143, 144}, kClassFloat);
    Mark(t[0], {129, 130, 135, 146, 147, 151, 162, 163, 166, 176, 177}, kClassUnused);

    Mark(t[1], {109, 110, 112, 113, 115, 116, 118, 119, 190}, kClassFraction4);
    Mark(t[1], {121}, kClassFloat);
    Mark(t[1], {136, 139, 140, 143, 144, 147, 148, 151, 152, 155, 168, 171, 172, 175, 176, 179, 180, 183, 184, 187,
                191},
         kClassUnused);

    Mark(t[2], {111, 112, 114, 115, 117, -120, 122, 125, -128, 131, -133, 135, 138, -141, 144, 151, 152, 162, 163,
                165, -171, 190},
         kClassFraction4);

    Mark(t[3], {111, 112, 114, 115, 120, 121, 124, 125, 128, 129, 131, 132, 136, 148, 149, 163, 164, 177, 178, 190},
         kClassFraction4);
    Mark(t[3], {126}, kClassFloat);
    Mark(t[3], {140, 142, 153, 155}, kClassUnused);
    return t;
}

// Built once at program start, so the render thread never runs a first-use guard.
const Table kFormatTable = BuildTable();

const Table& FormatTable() { return kFormatTable; }

}  // namespace

CoefClass CoefficientClass(int row, int reg) {
    // An index out of range counts as unused, which CoefficientWordToFloat then reads as 0.0.
    if (row < 0 || row >= kFormatRows || reg < 0 || reg >= kCoefRegisters) return kClassUnused;
    return static_cast<CoefClass>(FormatTable()[row][reg]);
}

float CoefficientWordToFloat(int row, int reg, uint16_t word) {
    switch (CoefficientClass(row, reg)) {
    case kClassFraction:
    case kClassFraction4: {
        int v = word & 0x3FF;
        // The sign wraps above 512, not at it: 512 is +1.0, 513 is -511/512 and 1023 is -1/512. In
        // a times-four register 128 therefore reads 1.0.
        if (v > 512) v -= 1024;
        const float f = static_cast<float>(v) / 512.0f;
        return CoefficientClass(row, reg) == kClassFraction4 ? 4.0f * f : f;
    }
    case kClassFloat: {
        const int e = (word >> 7) & 7;
        const int m = word & 0x7F;
        // Exponent 7 is a coarse range of its own, so 0x3C0 (m = 64) reads 0.5. Below it the step
        // is 2^e / 2^22, so 0x0C0 (e = 1, m = 64) reads 2^-15.
        if (e == 7) return static_cast<float>(m) / 128.0f;
        return static_cast<float>(m) * static_cast<float>(1 << e) / 4194304.0f;
    }
    default:
        return 0.0f;
    }
}

}  // namespace keff::vx30
