// Stand-in for the channel drivers' wave set-up and key-on (replaced by "Tone
// generator drivers, keys and voice assignment: the first sound"): turns a
// wave record of a prepared table into the voice record's wave block, and
// fills a record that plays it at full level, centred, route 0, with the
// filter open and the envelope at its fastest.
#pragma once

#include "sources_softsynth/renderer/VtgChnl.h"

#include <cstdint>

namespace nwtest {

ksyn::spcm::svtg::VtgWave WaveSetupStandIn(const uint8_t* waveRecord, const uint8_t* waveData);
void PlainRecordStandIn(ksyn::spcm::svtg::VtgChnl* rec);

}  // namespace nwtest
