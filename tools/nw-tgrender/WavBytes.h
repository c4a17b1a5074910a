// A float stereo WAV file built in memory with libsndfile's virtual I/O, so
// that the caller can write it atomically. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace nw::tgrender {

bool FloatStereoWav(const std::vector<float>& left, const std::vector<float>& right, int rate,
                    std::vector<std::uint8_t>* out, std::string* error);

}  // namespace nw::tgrender
