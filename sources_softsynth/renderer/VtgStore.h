// Writing one field of a voice parameter record by its VtgField name: what
// each renderer setter stores before the bound channel applies it. Called
// where the record is written (the drivers, between render blocks).
#pragma once

#include "sources_softsynth/renderer/VtgChnl.h"

#include <cstdint>

namespace ksyn::spcm::svtg {

// Stores `value` (narrowed to the field's width) into the field of LFO block
// or filter element `unit` (filter element 1 is `filter1`; this record has
// one LFO block). False when the record has no such field.
bool VtgStore(VtgChnl& rec, VtgField field, int32_t value, int unit = 0);

}  // namespace ksyn::spcm::svtg
