// The common group renderer: the rate, pitch and interpolation tables built
// for the output rate, the lane arrays the voice channels fill (one lane a
// channel, four lanes a group), and the four-lane kernels (peak meter,
// state-variable low-pass) with the route mixer into the eight output lanes.
// The oscillators write their interpolated read-out straight into their
// lanes, or leave their unit here to be stepped at Flush with the other
// lanes of its group, side by side. Every group of a block is rendered at
// Flush, several groups side by side so that their filters' chains overlap.
// Render thread only, apart from construction and SetSampleRate (between
// blocks).
#pragma once

#include <cstdint>

namespace ksyn::spcm::svtg {

class CSvtgUnitOsc;

constexpr int kBlock = 64;
constexpr int kLanes = 4;
constexpr int kRoutes = 4;
constexpr int kMaxLanes = 64;  // one a voice channel
constexpr int kGroups = kMaxLanes / kLanes;

struct SvtgRoute {
    float enable[kMaxLanes];
    float gainL[kMaxLanes], gainR[kMaxLanes], incL[kMaxLanes], incR[kMaxLanes];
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
    // the core clears them before each block. A channel that counts its lane
    // with LaneDone has written all of it: the read-out (its oscillator), the
    // meter, filter and route fields.
    void BeginBlock();
    void LaneDone();  // a channel filled lane `lane()`
    void Flush();     // renders the block's groups, group 0 first
    int lane() const { return laneCount_; }
    // Frame 0 of a lane's read-out; frame n is kLanes further on.
    float* LaneOut(int lane) { return readOut + (lane / kLanes) * (kBlock * kLanes) + lane % kLanes; }

    // Tables: steps per block in level-code units (attack, decay, release,
    // smoothing), the pitch table (44100/rate x 2^(i/1024)) and the weights.
    float attackStep[128], decayStep[128], releaseStep[128], smoothStep[16];
    float pitchTable[1024];
    int32_t glideStep[128];  // 1/65536 octave a block: an octave in table D's time
    float interp[1024][2];
    int32_t rateCorrection = 0;  // log2(44100 / rate) in 1/65536 octave

    // Lane arrays. The read-out is interleaved by four inside each group
    // (frame n of lane l at group(l) + 4n + l % 4); the others are by lane.
    alignas(16) float readOut[kGroups * kBlock * kLanes] = {};
    alignas(16) float dcfDamp[kMaxLanes] = {}, dcfF1[kMaxLanes] = {}, dcfF2[kMaxLanes] = {},
                      dcfF1Inc[kMaxLanes] = {}, dcfF2Inc[kMaxLanes] = {};
    alignas(16) float dcfBand[kMaxLanes] = {}, dcfLow[kMaxLanes] = {}, dcfGain[kMaxLanes] = {};
    float* dcfBandOut[kMaxLanes] = {};
    float* dcfLowOut[kMaxLanes] = {};
    alignas(16) float ampStart[kMaxLanes] = {}, ampInc[kMaxLanes] = {}, ampMeter[kMaxLanes] = {};
    float* meterOut[kMaxLanes] = {};
    // The oscillators whose block is stepped at Flush, by lane (null: none).
    CSvtgUnitOsc* deferredOsc[kMaxLanes] = {};
    SvtgRoute route[kRoutes] = {};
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
    void ClearLanes(int from, int to);
    bool Steady(int group) const;
    template <int N, bool Steady>
    void FilterGroups(const int* groups);
    void MixGroups(int first, int count);  // count 1-4
    void MixPair(const int* groups, int n);  // n groups with routes 0 and 1 enabled
    template <int N>
    void MixRoute(int k, const int* groups);  // N groups with route k enabled

    float* out_;
    float rate_ = 44100.0f;
    int laneCount_ = 0;
    uint16_t frameCounter_ = 0;
};

}  // namespace ksyn::spcm::svtg
