// The sample oscillators of a voice channel: the silent base unit and one
// unit per sample width. Each steps through its wave (loop or one-shot) and
// writes, per frame, the read-out (the two neighbouring words at their linear
// interpolation weights, scaled by the format) into its lane of the common
// renderer; a silent unit writes zeros. Render thread only.
#pragma once

#include "sources_softsynth/renderer/SvtgCmn.h"
#include "sources_softsynth/renderer/VtgChnl.h"

#include <cstdint>

namespace ksyn::spcm::svtg {

class CSvtgUnitOsc {
public:
    virtual ~CSvtgUnitOsc() = default;
    void Setup(CSvtgCmn* cmn);
    // Reads the wave block at key-on: position at -loopStart, mode by the block.
    void SetWave(const VtgWave& w);
    // Pitch code (1/65536 octave, 0 = the wave's own pitch at 44.1 kHz).
    void SetPitch(int32_t p);
    // Steps the lane for one block, writing its read-out; 1 when a one-shot
    // sample stands at its end. A 16-bit unit whose block neither wraps nor
    // ends leaves itself in the common renderer's deferred lanes instead
    // (answering 0): it is stepped at the flush, four lanes of a group side
    // by side, with the same read-out.
    int Process(int lane);
    virtual int Step(int lane);
    // Steps the units deferred to this block (lanes 0 to `lanes` - 1) and
    // clears their places. From CSvtgCmn::Flush.
    static void RunDeferred(CSvtgCmn* cmn, int lanes);
    float Scale() const { return scale_; }

    int32_t pos = 0, frac = 0, step = 0, mode = 0;
    int32_t loopStart = 0, loopLen = 0, loopTune = 0;
    const void* dataPtr = nullptr;
    static constexpr int32_t pitchMax = 0x80000, pitchMin = -0x80000;

protected:
    // Whether this block's frames all stand clear of the loop's end (or the
    // one-shot's last word) with a step that does not move back.
    bool ClearBlock() const;
    template <typename Fetch, typename FetchPair>
    int StepWith(int lane, Fetch fetch, FetchPair fetchPair);
    void Prefetch(int width);
    void Silence(int lane);
    CSvtgCmn* cmn_ = nullptr;
    float scale_ = 0.0f;  // the format's full scale: words are stored plain (signed)
    int width_ = 0;       // bytes a word; 0 for the silent unit
};

// Sample widths: 1, 2, 3 or 4 bytes a word, little-endian, stored plain.
template <int Width>
class CSvtgUnitOsc00 final : public CSvtgUnitOsc {
public:
    CSvtgUnitOsc00();
    int Step(int lane) override;
    static int32_t Fetch(const void* data, int32_t n);
    static void FetchPair(const void* data, int32_t n, int32_t* a, int32_t* b);
};
using CSvtgUnitOsc00_08 = CSvtgUnitOsc00<1>;
using CSvtgUnitOsc00_16 = CSvtgUnitOsc00<2>;
using CSvtgUnitOsc00_24 = CSvtgUnitOsc00<3>;
using CSvtgUnitOsc00_32 = CSvtgUnitOsc00<4>;

}  // namespace ksyn::spcm::svtg
