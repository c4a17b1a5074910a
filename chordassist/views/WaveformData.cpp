/*
 * Picks the waveform's amplitude scale by device class at each call.
 */
#include "chordassist/views/WaveformData.h"

#include "model/AppUtility.h"

namespace nw::chordassist {

double waveformAmplitudeScale() { return model::isPhone() ? 13.0 : 72.0; }

}  // namespace nw::chordassist
