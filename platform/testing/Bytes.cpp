/*
 * Moves bytes between files, text and hex notation for tests.
 */
#include "platform/testing/Bytes.h"

#include <cctype>

#include <cstdio>
#include <fstream>
#include <iterator>

namespace nw::testing {

// A file that cannot be opened reads as empty, just like an empty one.
Bytes readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeFile(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Digits are collected before they are paired, so spacing does not matter: "4 D54" gives 4D 54. An
// odd last digit is dropped.
Bytes hexBytes(const std::string& hex) {
    Bytes out;
    std::string digits;
    for (char c : hex)
        if (std::isxdigit(static_cast<unsigned char>(c))) digits.push_back(c);
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
        out.push_back(std::uint8_t(std::stoul(digits.substr(i, 2), nullptr, 16)));
    return out;
}

Bytes textBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

std::string hexString(const Bytes& bytes) {
    std::string s;
    // Two digits, a space and the terminator fill the four characters; the result therefore ends
    // in a space, as in "4D 54 ".
    char b[4];
    for (auto x : bytes) {
        std::snprintf(b, sizeof b, "%02X ", x);
        s += b;
    }
    return s;
}

}  // namespace nw::testing
