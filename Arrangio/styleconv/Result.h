// Result codes of the framework's model and bouncer: 0 success; a failure is
// 0x80000000 plus the number of the failing step; an inner failure is passed
// up as (inner << 4) | (0x80000000 + step), kept to 32 bits, so the lowest
// nibble names the outermost step.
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

}  // namespace Arrangio::styleconv
