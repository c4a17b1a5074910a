// What the channel drivers will compute from a zone's bytes, for tests that
// check a table lays out its records as the drivers read them: the pan of the
// element, key-range and wave pans, the level the voice and element add, and
// the key follow of the key-range record.
#pragma once

#include "sources_softsynth/VoiceLibrary.h"

#include <functional>

namespace nwtest {

struct ZoneReads {
    const uint8_t* voice;
    const uint8_t* element;
    const uint8_t* wave;      // the wave record the entry's list finds
    int pan;                  // element + key-range + wave pan - 128, limited to 1-127
    int levelAttenuation;     // voice byte 3 + element byte 0
    int keyFollow;            // key-range byte 8, bits 0-2
    int centreKey;            // key-range byte 7, signed
    int noteShift;            // element byte 2, signed 7-bit
};

// Calls `check` for every wave entry of every voice the bank map names.
void ForEachZone(const VCE_LIB& lib, const std::function<void(const ZoneReads&)>& check);

}  // namespace nwtest
