// The renderer's constant tables (kSvtgTables A-F) and the mappings between
// the voice data's words and physical units that the voice renderer and the
// wave-table converter must agree on: envelope rate indexes and seconds, the
// filter cutoff word and Hz, the resonance word and damping, and the LFO rate
// quantisation. Defined once here so neither side can drift.
#pragma once

#include <cstdint>

struct SvtgTableSet {
    float A[128];   // attack rate sources: samples at 44.1 kHz for the full level range
    float B[128];   // decay rate sources
    float C[128];   // release rate sources (entry 0 unused: release index 0 never ends)
    float D[128];   // times in seconds, 100.0 down to 0.002
    float E[16];    // smoothing: 2^20 .. 2^6, then 1.0
    int32_t F[1024];  // floor(4096 x 2^(i/1024))
};
// Built once at start-up from the quoted anchors (geometric in between).
extern const SvtgTableSet& kSvtgTables;

// The index whose table time is nearest to `seconds` (tables A-C in samples
// at 44.1 kHz, D in seconds); indexes grow as times shrink.
int SvtgRateIndex(const float* table, double seconds, bool inSamples = true, int first = 0);
double SvtgRateSeconds(const float* table, int index, bool inSamples = true);

// Filter: the cutoff word (cents, 0xFFFF / negative = off) as the filter unit
// turns it into a coefficient (target c x 65536 / 1200 octaves, floor one
// octave, top 16 octaves, piecewise-linear 2^(z/65536) / 65536), and the
// frequency the state-variable kernel (f = 2 sin(pi fc / fs)) gives it at
// 44 100 Hz.
// The filter unit floors a sounding cutoff at 0x80000 (about 27 Hz; an off
// filter, word < 0, sits at 0x10000), tops it at 0x100000 (0x110000 in the
// first variant) and caps it at the resonance's ceiling; the two-argument
// form leaves the ceiling out (the top holds).
double DcfCoefficient(int32_t z);
constexpr int32_t kDcfFloor = 0x80000, kDcfOffFloor = 0x10000;
inline int32_t DcfTop(bool firstVariant) { return firstVariant ? 0x110000 : 0x100000; }
// Ceiling in 1/65536 octave for a type and resonance word (k = 32 - b).
int32_t DcfCeiling(int filterType, int resonanceWord, bool firstVariant);
// The limited cutoff position z of a word at a sample rate, as the unit sets
// it at key-on (no modulation).
int32_t DcfCutoffZ(int cutoffWord, double sampleRate, int resonanceWord, int filterType, bool firstVariant);
double CutoffWordToHz(int cutoffWord, double sampleRate = 44100.0);
double CutoffWordToHz(int cutoffWord, double sampleRate, int resonanceWord, int filterType = 0,
                      bool firstVariant = false);
// The cutoff word nearest to `hz` within the driver's 4800-19200 range.
int HzToCutoffWord(double hz);

// Resonance: the word the driver sends (32 - clamped resonance byte) to the
// damping of the filter unit, and the element's resonance byte (16-140)
// nearest to a damping.
double ResonanceWordToDamping(int word, int filterType = 0);
int ResonanceByteForDamping(double damping);

// LFO rate in 0.01 Hz quantised as the LFO unit does (result in units of
// 44100 / 4096 Hz), and that rate in Hz.
double LfoQuantisedRate(int centiHz, int sampleRate = 44100, int blockLength = 64, int wave = 0);
inline double LfoRateHz(double r) { return r * 44100.0 / 4096.0; }
