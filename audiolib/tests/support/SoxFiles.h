// Test helpers: sound files made by sox, and soxi's reading of a file, the
// independent tools the audio library's file tests check against.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace nw::audiolib::testing {

// Empty when sox, soxi and sox's MP3 writer are there; otherwise the reason.
std::string missingSoxTools();

// Runs sox with `args` (no shell); false (with its error output added to
// the failing test) when it fails.
bool sox(const std::vector<std::string>& args);

struct SoxInfo {
    bool ok = false;
    int channels = 0;
    int rate = 0;
    int bits = 0;
    std::int64_t samples = -1;  // frames
};
SoxInfo soxi(const std::filesystem::path& file);

std::string fileBytes(const std::filesystem::path& file);

}  // namespace nw::audiolib::testing
