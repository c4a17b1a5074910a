// A small wave table made in code for unit tests: one wave of each sample
// width (8, 16, 24, 32 bit), sine and saw loops, a noise one-shot and a stereo
// pair; voices at (0,0,0), (0,0,1), (0,0,2), (64,0,10) and (121,0,0), a piano
// of type 2 with its piano parameter record at (0,0,3); a drum
// kit at (127,0,0), also answering at (120,0,0), with notes 36, 38 and 42.
// Tests of fallbacks and drum paths can rely on exactly these.
#pragma once

#include "sources_softsynth/WaveTableBuilder.h"

#include <cstdint>
#include <vector>

namespace nwtest {

struct SyntheticIds {
    int sine16 = -1, sine8 = -1, saw24 = -1, saw32 = -1, noise = -1, stereoL = -1, stereoR = -1;
    int drumKit = -1;  // voice index of the kit
    int piano = -1;    // voice index of the piano (type 2, with a piano parameter record)
};

// The builder before serialising, for tests that add to it.
nwtbl::WaveTableBuilder SyntheticBuilder(SyntheticIds* ids = nullptr);
// Plain (not scrambled) and sealed (as stored) images.
std::vector<uint8_t> SyntheticPlainImage();
std::vector<uint8_t> SyntheticImage();

}  // namespace nwtest
