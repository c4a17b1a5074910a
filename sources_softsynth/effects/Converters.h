// Constant tables behind the parameter converters: the filter frequency
// list, its prewarped forms per rate, the gain table and the LFO words.
// Built at program start; read-only afterwards, so any thread may read them.
#pragma once

#include <cstdint>

namespace keff::vx30 {

constexpr int kFilterFrequencies = 61;
extern const uint16_t kFilterFrequencyHz[kFilterFrequencies];
extern const uint16_t kLfoFrequencyWords[128];

// tan(π f / rate) of list entry i at one of the five rates (others: 44100).
float PrewarpedFrequency(uint32_t rate, int index);
// 10^((g − 64)/20) for g = 52..76 and its square root at g + 25.
float GainTableEntry(int index);

// The coefficient words DesignFilter computes, before they are stored:
// order 1 gives 3 words, order 2 gives 5 (each already masked to 10 bits).
void DesignFilterWords(uint32_t rate, int order, int kind, int freqIndex, int gain, int q, uint16_t* words);

}  // namespace keff::vx30
