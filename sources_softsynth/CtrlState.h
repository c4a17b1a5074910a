// The part controller state CTRL_C: six performance sources (bend, polyphonic
// and channel pressure, modulation, AC1, AC2) turned into offsets for seven
// destinations, the part's level attenuation, tuning, cutoff offset and timed
// pitch glide. Controller messages only store values and raise flags; sums and
// channel notices wait for the next 10 ms tick. Render thread only.
#pragma once

#include "sources_softsynth/TgTimer.h"

#include <cstdint>

class PART_C;

// Att(i): 20·log10(256 / (i + 1)) in 0.1875 dB steps, nearest integer.
int CtrlAtt(int i);
// Lin(v) = 2v, 256 for 127; Dep(v) = v, 128 for 127.
inline int CtrlLin(int v) { return v >= 127 ? 256 : 2 * v; }
inline int CtrlDep(int v) { return v >= 127 ? 128 : v; }
// CTRL_AMP_TBL[row][v]: signed attenuation changes.
int16_t CtrlAmp(int row, int v);
int LevelCurve(int v, int depth);
// Builds the Att and CTRL_AMP_TBL tables. Called while the core is created, so
// the first controller message on the render thread finds them ready (their
// one-time construction takes a lock and thousands of log/pow calls).
void CtrlPrepareTables();

enum CtrlFlag : uint16_t {
    kCtrlAmp = 0x8000, kCtrlFilter = 0x4000, kCtrlPitch = 0x2000, kCtrlPmd = 0x1000,
    kCtrlFmd = 0x0800, kCtrlAmd = 0x0400, kCtrlPoly = 0x0200, kCtrlLevel = 0x0100, kCtrlGlide = 0x0080,
};

class CTRL_C {
public:
    enum Dest { Amp, Filter, Pitch, Pmd, Fmd, Amd, Level, DestCount };

    void InitCtrl(PART_C* part, int kind);
    void CtrlSrc(int source, int value, int note);
    void CtrlReeval(int target);
    int16_t CtrlGet(int kind, int note);
    int16_t CtrlSrcValue(int source, int note) const;
    void CtrlGlide();
    void CtrlTick();

    uint16_t flags() const { return flags_; }
    int32_t levelAttenuation() const { return levelAtt_; }
    int32_t tuning() const { return tuning_; }
    int32_t cutoffOffset() const { return cutoff_; }
    int32_t glideOffset() const { return glideOffset_; }

private:
    int row(int n) const;
    int16_t evalMod(int dest, int note);
    int sumOf(int dest) const;
    bool polyApplies(int note) const;
    void reevalLevel();
    void reevalCutoff();
    void reevalTuning();

    uint16_t flags_ = 0;
    int16_t bend_ = 0;
    uint8_t poly_[62] {};
    uint8_t chPressure_ = 0, modulation_ = 0, ac1_ = 0, ac2_ = 0;
    int16_t blocks_[5][DestCount] {};  // bend, channel pressure, modulation, AC1, AC2
    int32_t levelAtt_ = 0;
    int32_t tuning_ = 0;
    int32_t cutoff_ = 0;
    int32_t ampSum_ = 0, pitchSum_ = 0, filterSum_ = 0, levelSum_ = 0;
    int16_t pmd_ = 0, fmd_ = 0, amd_ = 0;
    int32_t glideOffset_ = 0, glideTarget_ = 0, glideStep_ = 0;
    PART_C* part_ = nullptr;
    TgTimerNode timer_;
};
