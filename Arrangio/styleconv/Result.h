// Result codes of the framework's model and bouncer: 0 success; a failure is
// 0x80000000 plus the number of the failing step; an inner failure is passed
// up as (inner << 4) | (0x80000000 + step), kept to 32 bits, so the lowest
// nibble names the outermost step.
//
// The models build their lists with the standard containers, so an allocation
// failure shows up inside as std::bad_alloc (or std::length_error for a length
// no vector holds). It never leaves the framework: the models' load and store
// and every exported entry point catch it and answer their failure value
// instead: kOutOfMemory for a result code, nullptr for data, NO for a flag,
// an empty text or dictionary. Constructors are the exception: like any C++
// object they throw std::bad_alloc when their own small state cannot be made.
#pragma once

#include <cstdint>

namespace Arrangio::styleconv {

using Result = std::uint32_t;

constexpr Result kOk = 0;
constexpr Result fail(unsigned step) { return 0x80000000u + step; }
constexpr Result nest(Result inner, unsigned step) {
    return static_cast<Result>((inner << 4) | (0x80000000u + step));
}
constexpr bool failed(Result r) { return (r & 0x80000000u) != 0; }

// Memory ran out (step 15, which no function's own steps reach).
constexpr Result kOutOfMemory = fail(15);

}  // namespace Arrangio::styleconv
