// Coefficient word formats: how a block's 16-bit coefficient registers read as
// floats. A block picks one of four rows; each row gives every register one of
// four classes. Pure functions, safe on any thread.
#pragma once

#include <cstdint>

namespace keff::vx30 {

constexpr int kCoefRegisters = 192;
constexpr int kDelayRegisters = 64;
constexpr int kFormatRows = 4;

enum CoefClass : uint8_t {
    kClassFraction = 0,    // signed 10-bit fraction, 512 reads +1.0
    kClassFraction4 = 1,   // the same, times four
    kClassFloat = 2,       // 3-bit exponent, 7-bit mantissa
    kClassUnused = 255,
};

CoefClass CoefficientClass(int row, int reg);
float CoefficientWordToFloat(int row, int reg, uint16_t word);

}  // namespace keff::vx30
