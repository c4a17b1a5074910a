// The common group renderer: the rate, pitch and interpolation tables built
// for the output rate, the lane arrays that four voice channels fill, and the
// three four-lane kernels (interpolating read-out, peak meter, state-variable
// low-pass) with the route mixer into the eight output lanes. Render thread
// only, apart from construction and SetSampleRate (between blocks).
#pragma once

#include <cstdint>

namespace ksyn::spcm::svtg {

constexpr int kBlock = 64;
constexpr int kLanes = 4;
constexpr int kRoutes = 4;

struct SvtgRoute {
    float enable[kLanes];
    float gainL[kLanes], gainR[kLanes], incL[kLanes], incR[kLanes];
};

class CSvtgCmn {
public:
    explicit CSvtgCmn(float* outLanes);

    // Between blocks: builds the tables for the output rate.
    void SetSampleRate(float rate);
    float sampleRate() const { return rate_; }
    int GetBlockSize() const { return kBlock; }
    // The model's fixed settings 0-12; any other index gives 0.
    static int GetSetting(int index);

    // Block sequence (render thread). The routes add into the output lanes;
    // the core clears them before each block.
    void BeginBlock();
    void LaneDone();  // a channel filled lane `lane()`
    void Flush();     // renders a partly filled group
    int lane() const { return laneCount_; }

    // Tables: steps per block in level-code units (attack, decay, release,
    // smoothing), the pitch table (44100/rate x 2^(i/1024)) and the weights.
    float attackStep[128], decayStep[128], releaseStep[128], smoothStep[16];
    float pitchTable[1024];
    int32_t glideStep[128];  // 1/65536 octave a block: an octave in table D's time
    float interp[1024][2];
    int32_t rateCorrection = 0;  // log2(44100 / rate) in 1/65536 octave

    // Lane arrays, interleaved by four (frame n of lane l at 4n + l).
    int32_t sample0[kBlock * kLanes], sample1[kBlock * kLanes];
    float weight0[kBlock * kLanes], weight1[kBlock * kLanes];
    float laneScale[kLanes], laneMask[kLanes];
    float dcfDamp[kLanes], dcfF1[kLanes], dcfF2[kLanes], dcfF1Inc[kLanes], dcfF2Inc[kLanes];
    float dcfBand[kLanes], dcfLow[kLanes], dcfGain[kLanes];
    float* dcfBandOut[kLanes];
    float* dcfLowOut[kLanes];
    float ampStart[kLanes], ampInc[kLanes], ampMeter[kLanes];
    float* meterOut[kLanes];
    SvtgRoute route[kRoutes];
    uint64_t frames = 0;  // frames rendered since the last reset
    // The 16-bit frame counter (advanced by each block); reset 1 also sets
    // it to 0 after reading.
    int FrameCounter(int reset);
    // Lookups in the rate source tables 1-3 (kSvtgTables A, B, C, falling
    // with the index): the value at an index (0 outside 0-127), and the first
    // index of 0-126 whose value is at or below `value`, 127 when none.
    // Other tables: 0.
    int TableValue(int table, int index) const;
    int TableIndex(int table, int value) const;

private:
    void BeginGroup();
    void RenderGroup(int lanes);

    float* out_;
    float rate_ = 44100.0f;
    int laneCount_ = 0;
    uint16_t frameCounter_ = 0;
    alignas(16) float block_[kBlock * kLanes];
};

}  // namespace ksyn::spcm::svtg
