// A wave table image prepared in place (a failure is reported to the test
// and kept in `status`) and the voice library read from it (left empty when
// the image is refused). Main thread (tests) only.
#pragma once

#include "sources_softsynth/KsynIF.h"
#include "sources_softsynth/VoiceLibrary.h"

#include <cstdint>
#include <vector>

namespace nwtest {

struct PreparedTable {
    std::vector<uint8_t> image;
    TgWaveConfig config;
    uint32_t status = 0;
    VCE_LIB lib;
    explicit PreparedTable(std::vector<uint8_t> img);
    // The elements voice (0, 0, 0) sounds at note 60, velocity 100, into
    // `sel` (room for four); their count.
    int selectFirstVoice(SelectedElement (&sel)[4]);
};

}  // namespace nwtest
