// WAV in and out of memory through libsndfile's virtual I/O, so the tool
// reads only regular files and writes its output atomically. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace nw::tgfx {

struct StereoSound {
    int rate = 0;
    std::vector<float> left, right;
};

// Mono input is copied to both channels; more than two channels is refused.
bool DecodeSound(const std::vector<std::uint8_t>& bytes, StereoSound* out, std::string* error);
// A 32-bit float stereo WAV.
bool EncodeFloatWav(const StereoSound& sound, std::vector<std::uint8_t>* out, std::string* error);

}  // namespace nw::tgfx
