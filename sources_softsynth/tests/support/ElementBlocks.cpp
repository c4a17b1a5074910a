#include "sources_softsynth/tests/support/ElementBlocks.h"

#include <cstddef>
#include <cstdint>

using namespace nwtbl;

namespace nwtest {

namespace {

uint8_t Byte(int v) { return static_cast<uint8_t>(v); }

// Signed 16-bit words from `at` on, two bytes apart.
void Words(uint8_t* at, std::initializer_list<int> values) {
    for (int v : values) {
        wr16(at, static_cast<uint16_t>(static_cast<int16_t>(v)));
        at += 2;
    }
}

// The pitch and filter envelopes lay out their depth, three rates (one byte
// apart) and release alike.
void Head(uint8_t* block, size_t depthAt, size_t rate1At, size_t releaseAt, int depth, const std::array<int, 3>& rates,
          int release) {
    block[depthAt] = Byte(depth);
    for (size_t i = 0; i < 3; ++i) block[rate1At + i] = Byte(rates[i]);
    block[releaseAt] = Byte(release);
}

}  // namespace

void AmplitudeEnvelope(ElementBlocks& k, const std::array<int, 4>& rates, int release, int releaseDamper,
                       const std::array<int, 4>& levels) {
    uint8_t* c = k.c.data();
    const size_t rateAt[] = {kAegRate1, kAegRate2, kAegRate3, kAegRate4};
    const size_t levelAt[] = {kAegLevel0, kAegLevel1, kAegLevel2, kAegLevel3};
    for (size_t i = 0; i < 4; ++i) {
        c[rateAt[i]] = Byte(rates[i]);
        c[levelAt[i]] = Byte(levels[i]);
    }
    c[kAegRelease] = Byte(release);
    c[kAegReleaseDamper] = Byte(releaseDamper);
}

void PitchEnvelope(ElementBlocks& k, int depth, const std::array<int, 3>& rates, int release,
                   std::initializer_list<int> levels) {
    uint8_t* b = k.b.data();
    Head(b, kPegDepth, kPegRate1, kPegRelease, depth, rates, release);
    Words(b + kPegLevel0, levels);
}

void OwnFilter(ElementBlocks& k, int cutoff, int resonance, int type) {
    uint8_t* d = k.d.data();
    d[kDcfSwitch] = 1;
    d[kDcf0 + kDcfType] = Byte(type);
    wr16(d + kDcf0 + kDcfCutoff, static_cast<uint16_t>(cutoff));
    d[kDcf0 + kDcfResonance] = Byte(resonance);
}

void FilterEnvelope(ElementBlocks& k, int depth, const std::array<int, 3>& rates, int release, int releaseHold,
                    std::initializer_list<int> levels) {
    uint8_t* d = k.d.data();
    Head(d, kFegDepth, kFegRate1, kFegRelease, depth, rates, release);
    d[kFegReleaseHold] = Byte(releaseHold);
    Words(d + kFegLevel1, levels);
}

void Lfo(ElementBlocks& k, int control, int speed, int delay, int pitchDepth) {
    uint8_t* a = k.a.data();
    a[kLfoControl] = Byte(control);
    a[kLfoSpeed] = Byte(speed);
    wr16(a + kLfoDelay, static_cast<uint16_t>(delay));
    wr16(a + kLfoPitch, static_cast<uint16_t>(static_cast<int16_t>(pitchDepth)));
}

}  // namespace nwtest
