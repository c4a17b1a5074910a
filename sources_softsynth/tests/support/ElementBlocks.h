// An element's envelope, filter and LFO bytes written from their named
// values, as the driver tests build their one-voice tables. Each writes only
// the bytes it names; the rest of the blocks stay as they were.
#pragma once

#include "sources_softsynth/WaveTableBuilder.h"

#include <array>
#include <initializer_list>

namespace nwtest {

// Block C: rates 1-4 (attack, three decays; 4 at 0 is none), the release and
// the release with the damper fully down, levels 0-3 (initial, attack, decays).
void AmplitudeEnvelope(nwtbl::ElementBlocks& k, const std::array<int, 4>& rates, int release, int releaseDamper,
                       const std::array<int, 4>& levels);
// Block B: depth (64 full), rates 1-3, the release, levels from the initial
// one on (at most five: initial, attack, decay, sustain, release; in cents).
void PitchEnvelope(nwtbl::ElementBlocks& k, int depth, const std::array<int, 3>& rates, int release,
                   std::initializer_list<int> levels);
// Block D: the element's own filter switched on, its first filter's type,
// cutoff word and resonance.
void OwnFilter(nwtbl::ElementBlocks& k, int cutoff, int resonance, int type = 0);
// Block D: depth, rates 1-3, the release and its held form, levels from
// level 1 on (four, then the two release levels where given).
void FilterEnvelope(nwtbl::ElementBlocks& k, int depth, const std::array<int, 3>& rates, int release, int releaseHold,
                    std::initializer_list<int> levels);
// Block A: the control byte (wave, key sync), the speed table index, the
// delay in hundredths of a second and the voice pitch depth in cents.
void Lfo(nwtbl::ElementBlocks& k, int control, int speed, int delay, int pitchDepth);

}  // namespace nwtest
