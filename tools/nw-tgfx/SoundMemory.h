// WAV input from memory through libsndfile's virtual I/O, so the tool reads
// only regular files. Main thread.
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
// A sample that is not finite is read as 0: one NaN would otherwise run
// through every feedback path and leave the rest of the output NaN.
bool DecodeSound(const std::vector<std::uint8_t>& bytes, StereoSound* out, std::string* error);

}  // namespace nw::tgfx
