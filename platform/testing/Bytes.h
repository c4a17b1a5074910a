// Byte helpers for tests: whole files, hex text and printable hex.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace nw::testing {

using Bytes = std::vector<std::uint8_t>;

Bytes readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const Bytes& bytes);
// Bytes from text such as "4D 54 68 64" (anything but hex digits is ignored).
Bytes hexBytes(const std::string& hex);
Bytes textBytes(const std::string& text);
std::string hexString(const Bytes& bytes);

}  // namespace nw::testing
