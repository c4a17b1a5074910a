/*
 * Renders the reverb in two stages that share the output buffers: InputStage leaves a filtered
 * mono signal in out.left, and NetworkStage turns it into both output channels. Changing the rate
 * or the algorithm clears the delay memory and filter states, which cuts off any tail.
 */
#include "sources_softsynth/effects/Rev.h"
#include "sources_softsynth/effects/RevNetwork.h"

#include <cstdint>

namespace keff::vx30 {

CRev::CRev() {
    SetupSampleRate(44100.0f);
    SelectStages(1, 0);
}

void CRev::Clear() {
    KlibFill(mem_, kMemory, 0.0f);
    filterA_.Clear();
    filterB_.Clear();
    for (auto& s : s_) s = 0.0f;
}

void CRev::SetupSampleRate(float rate) {
    // Stretches delays above 44100 only (96000 gives about 2.18); for lower rates the calculator
    // already shortens the counts.
    delayScale_ = rate > 44100.0f ? rate / 44100.0f : 1.0f;
    Clear();
}

void CRev::SelectStages(uint16_t algorithm, uint8_t) {
    if (algorithm >= 1 && algorithm <= 18 && algorithm != 11) {
        input_ = &CRev::InputStage;
        network_ = &CRev::NetworkStage;
    } else {
        UseSilentStages();
    }
    Clear();
}

void CRev::InputStage(KeffBufferPair in, KeffBufferPair out, int n) {
    // Both inputs must be mixed before out.right is cleared, as it may be the same buffer as
    // in.right.
    KlibMix2(in.left, in.right, out.left, n, 0.5f, 0.5f);
    KlibScale(out.right, out.right, n, 0.0f);
    filterA_.Set(cf_[46], cf_[45], cf_[47]);
    filterB_.Set(cf_[49], cf_[48], cf_[50]);
    filterA_.Process(out.left, out.left, n);
    filterB_.Process(out.left, out.left, n);
}

void CRev::NetworkStage(KeffBufferPair, KeffBufferPair out, int n) {
    RunReverbNetwork(kRevBlockMap, mem_, kMemory - 1, k_, cf_, dl_, s_, out.left, out.right, n);
}

}  // namespace keff::vx30
