// Small file and byte helpers for the framework's tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace nw::arrangiotest {

using Bytes = std::vector<std::uint8_t>;

Bytes readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const Bytes& bytes);
// Bytes from text such as "4D 54 68 64" (spaces ignored).
Bytes hexBytes(const std::string& hex);
Bytes textBytes(const std::string& text);
std::string hexString(const Bytes& bytes);

}  // namespace nw::arrangiotest
