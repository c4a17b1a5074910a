/*
 * Converts between seconds as a double and system_clock time points, rounding whole seconds down
 * in both directions so the fraction is never negative.
 */
#include "platform/cloud/CloudTime.h"

#include <cmath>
#include <cstdint>

namespace nw::cloud {

std::chrono::system_clock::time_point timeOfSeconds(double secondsSince1970) {
    double whole = std::floor(secondsSince1970);
    // -0.5 splits into -1 and 500000000 nanoseconds; a fraction rounded up to 1000000000 carries
    // over in the sum.
    auto nanos = static_cast<std::int64_t>(std::llround((secondsSince1970 - whole) * 1e9));
    auto since = std::chrono::seconds(static_cast<std::int64_t>(whole)) + std::chrono::nanoseconds(nanos);
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(since));
}

double secondsOfTime(std::chrono::system_clock::time_point time) {
    auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
    std::int64_t whole = nanos / 1000000000;
    std::int64_t rest = nanos % 1000000000;
    // Division truncates towards zero: -500000000 gives 0 and -500000000, corrected to -1 and
    // 500000000.
    if (rest < 0) {
        rest += 1000000000;
        whole -= 1;
    }
    return static_cast<double>(whole) + static_cast<double>(rest) / 1e9;
}

}  // namespace nw::cloud
