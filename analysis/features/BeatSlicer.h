// Cuts a list of semitone spectra at selected beats and turns the per-bin
// median of each slice into one feature vector. Used by the beat-slice
// feature generator once per segment and beat-phase hypothesis.
#pragma once

#include "analysis/features/FrameFeatureExtractor.h"
#include "analysis/spectrum/CHpcp.h"

#include <vector>

namespace harva {

// The spectrum a beat frame falls on: min(last, trunc(beat / period + 0.5)).
int spectrumIndex(int beatFrame, int spectrumPeriod, int spectrumCount);

struct BeatSlices {
    std::vector<int> selectedBeats;  // beat frames
    std::vector<float> beatTimes;    // seconds
    std::vector<std::pair<int, int>> slices;  // [first, end) in the spectrum list
};

// Beat j of `beats` is selected when (beatBase + j) mod period == phase.
// std::invalid_argument for a period of 0 or less.
BeatSlices selectBeats(const std::vector<int>& beats, int beatBase, int phase, int period, int spectrumPeriod,
                       int spectrumCount, int hop);

// One feature per slice, of the given type: 0 low profile, 1 middle profile,
// 2 both (normalised), 3 the median spectrum over (its norm + 0.1), 4 both
// profiles then their sums. 5 and 6 throw std::invalid_argument; any other
// type the profile builder's std::logic_error("Invalid TYPE").
void sliceFeatures(const SpectrumList& spectra, const BeatSlices& slices, int type, Hpcp::CHpcp& profile,
                   std::vector<std::vector<double>>& out);

}  // namespace harva
