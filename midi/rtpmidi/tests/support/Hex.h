// Bytes as hex text, two digits each with spaces between, as the tests and
// nw-rtpmidi write them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace nw::rtpmidi::testing {

inline std::string hexBytes(const std::vector<std::uint8_t>& b, bool upper = false) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string s;
    for (std::uint8_t v : b) {
        if (!s.empty()) s += ' ';
        s += digits[v >> 4];
        s += digits[v & 15];
    }
    return s;
}

}  // namespace nw::rtpmidi::testing
