#include "sources_softsynth/renderer/SvtgCh.h"

#include "sources_softsynth/renderer/LevelCode.h"

#include <algorithm>
#include <cmath>

namespace ksyn::spcm::svtg {

namespace {

float moveToward(float v, float target, float rate) {
    if (std::fabs(target - v) <= rate) return target;
    return v + (target > v ? rate : -rate);
}

int32_t moveCode(int32_t v, int32_t target, float rate) {
    auto r = static_cast<int64_t>(std::max(rate, 1.0f));
    int64_t d = int64_t(target) - v;
    if (d >= -r && d <= r) return target;
    return static_cast<int32_t>(v + (d > 0 ? r : -r));
}

float sumGain(float a, float b, float c, float d) {
    double s = double(a) + b + c + d;
    if (s >= kLevelSilent) return 0.0f;
    return LevelGain(static_cast<int32_t>(s));
}

template <typename T>
T at(const T* table, int index, int lo, int hi) {
    return table[std::clamp(index, lo, hi)];
}

}  // namespace

void CSvtgCh::Setup(CSvtgCmn* cmn, int chIndex, const float* noiseBlock) {
    cmn_ = cmn;
    noise = noiseBlock;
    chIndex_ = chIndex;
    Reset();
    for (CSvtgUnitOsc* o : {&osc0_, static_cast<CSvtgUnitOsc*>(&osc8_), static_cast<CSvtgUnitOsc*>(&osc16_),
                            static_cast<CSvtgUnitOsc*>(&osc24_), static_cast<CSvtgUnitOsc*>(&osc32_)})
        o->Setup(cmn);
    curOsc = &osc0_;
    lfo.Setup(cmn, chIndex);
    dcf.Setup(cmn, 0);
    peg.Setup(cmn, CSvtgCmn::GetSetting(1), CSvtgCmn::GetSetting(2) == 1);
    feg.Setup(cmn, CSvtgCmn::GetSetting(5), CSvtgCmn::GetSetting(6) == 1);
    egSustainStep = at(cmn->decayStep, CSvtgCmn::GetSetting(7), 1, 127);
    outSendRate = at(cmn->smoothStep, CSvtgCmn::GetSetting(9), 0, 15);
    pitchFold = CSvtgCmn::GetSetting(0) == 1;
    outPanRate = at(cmn->smoothStep, CSvtgCmn::GetSetting(10), 0, 15);
    outFadeRate = at(cmn->decayStep, CSvtgCmn::GetSetting(11), 0, 127);
}

void CSvtgCh::Reset() {
    pitchSet_ = false;  // a new wave (key-on) or rate (its pitch table) comes next
    active = false;
    state = 0;
    oscEnded = false;
    meterPos = 0;
    meterLevel = 0.0f;
}

void CSvtgCh::KeyOn(VtgChnl* rec) {
    Reset();
    param = rec;
    active = true;
    const float rate = cmn_->sampleRate();
    meterLen = static_cast<int32_t>(std::ldexp(1.0, CSvtgCmn::GetSetting(8)) * rate / 44100.0f);
    if (rec->delayTime < 1) {
        state = 2;
        delayPos = delayLen = 0;
    } else {
        state = 1;
        delayPos = 0;
        delayLen = CentiSecondsToFrames(rec->delayTime, rate);
    }
    Apply(VtgField::LfoDelay);
    Apply(VtgField::LfoFade);
    lfoPhase = lfoDelayLen > 0 ? 0 : lfoFadeLen > 0 ? 1 : 2;
    lfoPos = 0;
    lfo.Configure(&rec->lfo);
    LfoStep();
    switch (rec->wave.format) {
        case 1: curOsc = &osc8_; break;
        case 3: curOsc = &osc16_; break;
        case 4: curOsc = &osc24_; break;
        case 5: curOsc = &osc32_; break;
        default: curOsc = &osc0_; break;
    }
    curOsc->SetWave(rec->wave);
    peg.KeyOn(rec->peg);
    pegPitchOffset = CentsToPitch(rec->peg.pitchOffset);
    glideActive = rec->glide.on != 0;
    if (glideActive) {
        glideRate = cmn_->glideStep[std::clamp<int>(rec->glide.rate, 0, 127)];
        glideOffset = CentsToPitch(rec->glide.offset, 13200);
        glideTarget = CentsToPitch(rec->glide.target, 13200);
        glideReached = glideTarget == glideOffset;
    } else {
        glideReached = 2;
        glideOffset = glideTarget = 0;
    }
    feg.KeyOn(rec->feg);
    dcf.KeyOn(rec->filter, feg.value, lfoOut[3], lfoOut[2]);
    EnvelopeKeyOn();
    // Output set-up: level, rate and connection, starting on their targets.
    Apply(VtgField::Level);
    Apply(VtgField::LevelRate);
    ApplyConnection();
    outPhase = 2;
    outLevel = outLevelTarget;
    outPanL = outPanLTarget;
    outPanR = outPanRTarget;
    for (int k = 0; k < kRoutes; ++k) {
        outSend[k] = outSendTarget[k];
        const float g = egGainStart;
        float l = g * sumGain(outLevel, float(lfoOut[1]), outPanL, outSend[k]);
        float r = g * sumGain(outLevel, float(lfoOut[1]), outPanR, outSend[k]);
        routes[k] = {l != 0.0f || r != 0.0f, l, r, l, r};
    }
}

void CSvtgCh::KeyOff() {
    if (state >= 1 && state <= 3 && param) {
        peg.KeyOff(param->peg);
        feg.KeyOff(param->feg);
    }
    if (state == 1 || state == 3) {
        EnvelopeKeyOff(false);
        state = 5;
    } else if (state == 2) {
        EnvelopeKeyOff(false);
        state = 4;
    }
}

uint32_t CSvtgCh::Detach() {
    if (state > 5) return kChFading;
    if (state == 2 || state == 4) {
        EnvelopeKeyOff(true);
        active = false;
        state = 6;
        return kChFading;
    }
    Reset();
    return kChFree;
}

int CSvtgCh::GetStatus() const {
    switch (state) {
        case 1: return 0;
        case 2: case 3: return 1;
        case 4: case 5: return (egStage == 1 || egStage == 3) ? 1 : 2;
        default: return 3;
    }
}

int CSvtgCh::PhaseCode() const {
    static constexpr int kPhase[12] = {0, 0, 1, 1, 5, 2, 5, 4, 3, 5, 5, 6};
    return egStage >= 0 && egStage <= 11 ? kPhase[egStage] : 5;
}

int CSvtgCh::GetAegPhase() const {
    if (state == 0) return 6;
    if (state == 1) return 0;
    if (state == 3 || state == 5) return int(state);
    return PhaseCode();
}

int CSvtgCh::GetAegLevel() const {
    if (state == 0 || state == 3 || state == 5) return 255;
    if (state == 1) return 0;
    int32_t c = (egStage == 0 || egStage == 1 || egStage == 10) ? GainLevel(egGainStart) : egCode;
    return (c >> 12) & 0xFF;
}

int CSvtgCh::GetMeterLevel() const {
    if (state == 0 || state == 3 || state == 5) return 255;
    if (state == 1) return 0;
    return (GainLevel(meterLevel) >> 12) & 0xFF;
}

uint32_t CSvtgCh::GetAegPhaseTime() const {
    if (state == 0) return 0;
    if (state == 3 || state == 5) return 4000000000u;
    const double t = double(egPhaseBlocks) * kBlock * 100.0 / cmn_->sampleRate();
    return t >= 4e9 ? 4000000000u : static_cast<uint32_t>(t);
}

int CSvtgCh::GetMeterPeriod() const { return static_cast<int>(double(meterLen) * 100.0 / cmn_->sampleRate()); }

namespace {
int16_t PitchCents(int32_t code) { return static_cast<int16_t>((int64_t(code) * 75) >> 12); }
}  // namespace

int CSvtgCh::GetEgStage(int which) const {
    if (state == 0 || state == 3 || state == 5) return 6;
    return (which == 0 ? peg : feg).Stage();
}

int CSvtgCh::GetEgLevel(int which) const { return PitchCents((which == 0 ? peg : feg).value); }

int CSvtgCh::GetEgTime(int which) const {
    return static_cast<int>(double((which == 0 ? peg : feg).counter) * 100.0 / cmn_->sampleRate());
}

int CSvtgCh::GetGlideState() const { return state == 0 ? 2 : glideReached; }

int CSvtgCh::GetGlideOffset() const { return PitchCents(glideOffset); }

int CSvtgCh::GetDelayTime() const { return static_cast<int>(double(delayPos) * 100.0 / cmn_->sampleRate()); }

void CSvtgCh::Apply(VtgField f) {
    if (!active || !param) return;
    const VtgChnl& p = *param;
    const float rate = cmn_->sampleRate();
    switch (f) {
        case VtgField::LfoDelay: lfoDelayLen = CentiSecondsToFrames(p.lfoDelay, rate); break;
        case VtgField::LfoFade:
            lfoFadeLen = CentiSecondsToFrames(p.lfoFade, rate);
            lfoFadeRecip = lfoFadeLen > 0 ? 1.0f / float(lfoFadeLen) : 0.0f;
            break;
        case VtgField::LfoSpeed: lfo.SetParam(0); break;
        case VtgField::LfoCtrlPitch: case VtgField::LfoCtrlAmp: case VtgField::LfoCtrlFilter:
        case VtgField::LfoSmoothing: case VtgField::LfoVoicePitch: case VtgField::LfoVoiceAmp:
        case VtgField::LfoVoiceFilter:
            lfo.SetParam(1 + int(f) - int(VtgField::LfoCtrlPitch));
            break;
        case VtgField::AegDamper: egDamper = p.aegDamper == 1; break;
        case VtgField::AegKeyOffMode:
            egKeyOffMode = (p.aegKeyOffMode == 1 || p.aegKeyOffMode == 2) ? p.aegKeyOffMode : 0;
            break;
        case VtgField::AegAttackRate:
            egAttackStep = at(cmn_->attackStep, p.aegAttackRate, 0, 127);
            egAttackPending = true;
            break;
        case VtgField::AegDecay1Rate: egDecay1Step = at(cmn_->decayStep, p.aegDecay1Rate, 1, 127); break;
        case VtgField::AegDecay2Rate: egDecay2Step = at(cmn_->decayStep, p.aegDecay2Rate, 1, 127); break;
        case VtgField::AegDecay3Rate:
            egDecay3Step = p.aegDecay3Rate <= 0 ? 0.0f : at(cmn_->decayStep, p.aegDecay3Rate, 1, 127);
            break;
        case VtgField::AegReleaseRate: ApplyRelease(p.aegReleaseRate); break;
        case VtgField::AegDecay1Level: egDecay1Code = ParamLevel(p.aegDecay1Level); break;
        case VtgField::AegDecay2Level: egDecay2Code = ParamLevel(p.aegDecay2Level); break;
        case VtgField::Connection: outPhase = 0; break;
        case VtgField::Level: outLevelTarget = float(ParamLevel(p.level)); break;
        case VtgField::LevelRate: outLevelRate = at(cmn_->decayStep, p.levelRate, 0, 127); break;
        case VtgField::PanLeft: outPanLTarget = float(ParamLevel(p.panLeft)); break;
        case VtgField::PanRight: outPanRTarget = outRightOn ? float(ParamLevel(p.panRight)) : float(kLevelSilent); break;
        case VtgField::Send0: case VtgField::Send1: case VtgField::Send2: case VtgField::Send3: {
            int k = int(f) - int(VtgField::Send0);
            outSendTarget[k] = outRouteOn[k] ? float(ParamLevel(p.send[k])) : float(kLevelSilent);
            break;
        }
        case VtgField::FilterCutoff: dcf.SetCutoff(p.filter.cutoff); break;
        case VtgField::FilterResonance: dcf.SetResonance(p.filter.resonance); break;
        case VtgField::Pitch: break;  // read every block
        case VtgField::PegDelay: case VtgField::PegRate1: case VtgField::PegRate2: case VtgField::PegRate3:
        case VtgField::PegReleaseRate: case VtgField::PegLevel1: case VtgField::PegLevel2:
        case VtgField::PegLevel3: case VtgField::PegReleaseLevel:
            peg.Set(p.peg, int(f) - int(VtgField::PegDelay));
            break;
        case VtgField::FegDelay: case VtgField::FegRate1: case VtgField::FegRate2: case VtgField::FegRate3:
        case VtgField::FegReleaseRate: case VtgField::FegLevel1: case VtgField::FegLevel2:
        case VtgField::FegLevel3: case VtgField::FegReleaseLevel:
            feg.Set(p.feg, int(f) - int(VtgField::FegDelay));
            break;
        case VtgField::PegPitchOffset: pegPitchOffset = CentsToPitch(p.peg.pitchOffset); break;
        case VtgField::GlideRate:
            if (glideActive) glideRate = cmn_->glideStep[std::clamp<int>(p.glide.rate, 0, 127)];
            break;
        case VtgField::GlideOffset:
            // A legato note change starts a glide on a channel keyed without one.
            if (!glideActive && p.glide.on) {
                glideActive = true;
                glideRate = cmn_->glideStep[std::clamp<int>(p.glide.rate, 0, 127)];
                glideTarget = CentsToPitch(p.glide.target, 13200);
            }
            if (glideActive) {
                glideOffset = CentsToPitch(p.glide.offset, 13200);
                glideReached = glideOffset == glideTarget;
            }
            break;
        case VtgField::FilterGlide: dcf.SetGlide(p.filter.glide); break;
        case VtgField::EqBand0: case VtgField::EqBand1: break;  // no EQ unit in this model
    }
}

void CSvtgCh::ApplyConnection() {
    static constexpr bool kOn[3][4] = {{true, true, true, true}, {true, true, true, false}, {false, false, false, true}};
    const int c = param ? param->connection : -1;
    for (int k = 0; k < kRoutes; ++k) outRouteOn[k] = c >= 0 && c <= 2 && kOn[c][k];
    outRightOn = c >= 0 && c <= 2;
    const bool was = active;
    active = true;  // the connection applies itself even while fading out
    for (VtgField f : {VtgField::Send0, VtgField::Send1, VtgField::Send2, VtgField::Send3, VtgField::PanLeft,
                       VtgField::PanRight})
        Apply(f);
    active = was;
}

// ---- amplitude envelope ----------------------------------------------------

void CSvtgCh::ApplyRelease(int index) {
    egReleaseParam = static_cast<int16_t>(std::clamp(index, 1, 127));
    egReleaseStep = cmn_->releaseStep[egReleaseParam];
    egFastRelease = egLinearPending = egReleaseParam >= 96;
}

void CSvtgCh::EnvelopeKeyOn() {
    egStage = 0;
    for (VtgField f : {VtgField::AegAttackRate, VtgField::AegDecay1Rate, VtgField::AegDecay2Rate,
                       VtgField::AegDecay3Rate, VtgField::AegDecay1Level, VtgField::AegDecay2Level})
        Apply(f);
    egKeyOffMode = 0;
    egDamper = false;
    egCode = ParamLevel(param->aegInitLevel);
    egAttackCode = ParamLevel(param->aegAttackLevel);
    egGainStart = egGainEnd = CodeGain(egCode);
    egHold = egCode == egAttackCode;
    if (egHold) {
        segPos = 0x80000;
        segTarget = 0;
    }
    egPhaseBlocks = 0;
}

void CSvtgCh::SetupLine(float startGain, int32_t targetCode, float step) {
    segPos = float(GainLevel(startGain));
    segTarget = float(targetCode);
    const float endGain = LevelGain(targetCode);
    if (segPos == segTarget || endGain == startGain) {
        // Nothing to move: the segment completes at once.
        segPos = segTarget;
        segSlope = 0.0f;
        segOffset = endGain;
        segRate = 1.0f;
        return;
    }
    segSlope = (endGain - startGain) / (segTarget - segPos);
    segOffset = startGain - segSlope * segPos;
    const float k = (LevelGain(kLevelFloor) - 1.0f) / float(kLevelFloor);
    segRate = std::max(1.0f, std::trunc(std::fabs(k / segSlope * step)));
}

bool CSvtgCh::MoveLine() {
    segPos = moveToward(segPos, segTarget, segRate);
    egGainEnd = std::clamp(segSlope * segPos + segOffset, 0.0f, 1.0f);
    return segPos == segTarget;
}

void CSvtgCh::DamperPath() {
    if (egDamper) egStage = egCode <= egDecay1Code ? 4 : egCode > egDecay2Code ? 9 : 6;
    else egStage = 9;
}

void CSvtgCh::EnvelopeKeyOff(bool forced) {
    if (param) {
        egDamper = param->aegDamper == 1;
        egKeyOffMode = (param->aegKeyOffMode == 1 || param->aegKeyOffMode == 2) ? param->aegKeyOffMode : 0;
        ApplyRelease(forced ? (egReleaseParam | 0x60) : param->aegReleaseRate);
    } else {
        ApplyRelease(egReleaseParam | 0x60);
    }
    const int before = PhaseCode();
    if (egStage == 11) {
        // finished stays finished
    } else if (egFastRelease) {
        egStage = 10;
    } else {
        switch (egStage) {
            case 0:
                if (egKeyOffMode != 0) egStage = 1;
                else {
                    DamperPath();
                    egCode = GainLevel(egGainStart);
                }
                break;
            case 2:
                if (egKeyOffMode == 2) egStage = 3;
                else DamperPath();
                break;
            case 5: egStage = egDamper && egCode <= egDecay2Code ? 6 : 9; break;
            case 7: case 8: egStage = 9; break;
            default: break;
        }
    }
    if (PhaseCode() != before) egPhaseBlocks = 0;
}

float CSvtgCh::CodeGain(int32_t code) {
    if (code != gainCode_) {
        gainCode_ = code;
        gainOfCode_ = LevelGain(code);
    }
    return gainOfCode_;
}

bool CSvtgCh::EnvelopeStep() {
    if (egStage == 7 && egDecay3Step != 0.0f) egStage = 8;
    ++egPhaseBlocks;
    const int before = PhaseCode();
    egGainStart = egGainEnd;
    auto holdDone = [&](float step) {
        segPos = moveToward(segPos, 0.0f, std::max(step, 1.0f));
        return segPos == 0.0f;
    };
    switch (egStage) {
        case 0: case 1: {
            bool done;
            if (egHold) {
                done = holdDone(egAttackStep);
            } else {
                if (egAttackPending) {
                    SetupLine(egGainStart, egAttackCode, egAttackStep);
                    egAttackPending = false;
                }
                done = MoveLine();
            }
            if (done) {
                egCode = egAttackCode;
                egGainEnd = CodeGain(egCode);
                if (egStage == 0) egStage = 2;
                else if (egKeyOffMode == 2) egStage = 3;
                else DamperPath();
                egHold = egAttackCode == egDecay1Code;
                if (egHold) segPos = 0x80000;
            }
            break;
        }
        case 2: case 3: case 4: {
            bool done;
            if (egHold && egCode == egDecay1Code) done = holdDone(egDecay1Step);
            else {
                egCode = moveCode(egCode, egDecay1Code, egDecay1Step);
                done = egCode == egDecay1Code;
            }
            if (egStage == 4 && egCode > egDecay1Code) done = true;
            if (done) {
                if (egStage == 2) egStage = 5;
                else if (egStage == 3) egStage = egDamper ? (egCode > egDecay2Code ? 9 : 6) : 9;
                else egStage = egCode > egDecay2Code ? 9 : 6;
                egHold = egDecay1Code == egDecay2Code;
                if (egHold) segPos = 0x80000;
            }
            egGainEnd = CodeGain(egCode);
            break;
        }
        case 5: case 6: {
            bool done;
            if (egHold && egCode == egDecay2Code) done = holdDone(egDecay2Step);
            else {
                egCode = moveCode(egCode, egDecay2Code, egDecay2Step);
                done = egCode == egDecay2Code;
            }
            if (egStage == 6 && egCode > egDecay2Code) done = true;
            if (done) {
                egHold = false;
                egStage = egStage == 6 ? 9 : (egDecay3Step != 0.0f ? 8 : 7);
            }
            egGainEnd = CodeGain(egCode);
            break;
        }
        case 7:
            egCode = moveCode(egCode, egDecay2Code, egSustainStep);
            egGainEnd = CodeGain(egCode);
            break;
        case 8: case 9:
            if (egStage == 9 && egLinearPending) {
                egStage = 10;
                egCode = GainLevel(egGainStart);
                SetupLine(egGainStart, kLevelFloor, egReleaseStep);
                egLinearPending = false;
                if (MoveLine()) egStage = 11;
                break;
            }
            egCode = moveCode(egCode, kLevelFloor, egStage == 8 ? egDecay3Step : egReleaseStep);
            egGainEnd = CodeGain(egCode);
            if (egCode == kLevelFloor) egStage = 11;
            break;
        case 10:
            if (egLinearPending) {
                egCode = GainLevel(egGainStart);
                SetupLine(egGainStart, kLevelFloor, egReleaseStep);
                egLinearPending = false;
            }
            if (MoveLine()) egStage = 11;
            break;
        default: egStage = 11; break;
    }
    if (egStage == 11) {
        egCode = kLevelFloor;
        egGainEnd = 0.0f;
    }
    if (PhaseCode() != before) egPhaseBlocks = 0;
    meterPos += kBlock;
    if (meterPos >= meterLen) {
        meterPos = 0;
        meterLevel = 0.0f;
    }
    return egStage == 11;
}

// ---- output gains ----------------------------------------------------------

void CSvtgCh::OutputStep(int lane) {
    switch (outPhase) {
        case 1:
            outLevel = moveToward(outLevel, outLevelTarget, outFadeRate);
            if (outLevel == outLevelTarget) outPhase = 2;
            break;
        case 0:
            outLevel = moveToward(outLevel, float(kLevelSilent), outFadeRate);
            if (outLevel == float(kLevelSilent)) {
                ApplyConnection();
                outPhase = 1;
            }
            break;
        default: outLevel = moveToward(outLevel, outLevelTarget, outLevelRate); break;
    }
    outPanL = moveToward(outPanL, outPanLTarget, outPanRate);
    outPanR = moveToward(outPanR, outPanRTarget, outPanRate);
    for (int k = 0; k < kRoutes; ++k) outSend[k] = moveToward(outSend[k], outSendTarget[k], outSendRate);
    // The level sums change only while a level, pan, send or the LFO's
    // amplitude output moves: most blocks reuse the last ones.
    const float key[kGainKey] = {outLevel, float(lfoOut[1]), outPanL, outPanR,
                                 outSend[0], outSend[1], outSend[2], outSend[3]};
    if (!std::equal(key, key + kGainKey, gainKey_)) {
        std::copy(key, key + kGainKey, gainKey_);
        for (int k = 0; k < kRoutes; ++k) {
            gainSumL_[k] = sumGain(outLevel, float(lfoOut[1]), outPanL, outSend[k]);
            gainSumR_[k] = sumGain(outLevel, float(lfoOut[1]), outPanR, outSend[k]);
        }
    }
    // Each route's gains ramp from the last block's end to this block's,
    // written straight into the channel's lane of the route mixer.
    const float g = egGainEnd;
    for (int k = 0; k < kRoutes; ++k) {
        const float l = g * gainSumL_[k];
        const float r = g * gainSumR_[k];
        RouteGains& rg = routes[k];
        SvtgRoute& out = cmn_->route[k];
        if (rg.endL == 0.0f && rg.endR == 0.0f && l == 0.0f && r == 0.0f) {
            rg = {false, 0, 0, 0, 0};
            out.enable[lane] = out.gainL[lane] = out.gainR[lane] = out.incL[lane] = out.incR[lane] = 0.0f;
        } else {
            rg = {true, rg.endL, rg.endR, l, r};
            out.enable[lane] = 1.0f;
            out.gainL[lane] = rg.startL;
            out.gainR[lane] = rg.startR;
            out.incL[lane] = (rg.endL - rg.startL) / kBlock;
            out.incR[lane] = (rg.endR - rg.startR) / kBlock;
        }
    }
}

void CSvtgCh::PutAegLane(int lane) {
    cmn_->ampStart[lane] = egGainStart;
    cmn_->ampInc[lane] = (egGainEnd - egGainStart) / kBlock;
    cmn_->ampMeter[lane] = meterLevel;
    cmn_->meterOut[lane] = &meterLevel;
}

// ---- block -----------------------------------------------------------------

void CSvtgCh::LfoStep() {
    float scale = 1.0f;
    auto advance = [&](int32_t target) {
        const bool before = lfoPos == target;
        lfoPos += kBlock;
        if (lfoPos >= target) {
            lfoPos = target;
            return true;
        }
        return before;
    };
    if (lfoPhase == 0) {
        scale = 0.0f;
        if (advance(lfoDelayLen)) {
            lfoPhase = lfoFadeLen > 0 ? 1 : 2;
            lfoPos = 0;
        }
    } else if (lfoPhase == 1) {
        if (advance(lfoFadeLen)) {
            lfoPhase = 2;
            scale = 1.0f;
        } else {
            scale = float(lfoPos) * lfoFadeRecip;
        }
    }
    lfoDepth = scale;
    lfoOut[0] = lfoOut[1] = lfoOut[2] = lfoOut[3] = 0;
    lfo.Tick(scale);
    lfo.GetOutputs(lfoOut);
}

int32_t CSvtgCh::PitchFunction(int32_t v, bool fold) {
    constexpr int32_t kLimit = 0x80000, kOctave = 0x10000;
    if (!fold) return std::clamp(v, -kLimit, kLimit);
    if (v > kLimit) v -= (v - kLimit + kOctave - 1) / kOctave * kOctave;
    if (v < -kLimit) v += (-kLimit - v + kOctave - 1) / kOctave * kOctave;
    return v;
}

void CSvtgCh::PitchStep() {
    peg.Tick();
    if (glideActive) {
        const int64_t d = int64_t(glideTarget) - glideOffset;
        glideOffset = d >= -glideRate && d <= glideRate ? glideTarget : glideOffset + (d > 0 ? glideRate : -glideRate);
        glideReached = glideOffset == glideTarget;
    }
    const int32_t p = PitchFunction(glideOffset + pegPitchOffset, pitchFold) + CentsToPitch(param ? param->pitch : 0) + peg.value + lfoOut[0];
    // The step depends on the code and, through the loop's tuning, on whether
    // the position has reached the loop (it never leaves it).
    const bool looped = curOsc->pos >= 0;
    if (!pitchSet_ || p != pitchCode_ || looped != pitchLooped_) {
        curOsc->SetPitch(p);
        pitchCode_ = p;
        pitchLooped_ = looped;
        pitchSet_ = true;
    }
}

uint32_t CSvtgCh::Render() {
    uint32_t result;
    switch (state) {
        case 1:
            if (delayPos < delayLen && delayLen >= delayPos + kBlock) {
                delayPos += kBlock;
                return kChWaiting;
            }
            delayPos = delayLen;
            state = 2;
            result = kChRunning;
            break;
        case 2: case 4: result = kChRunning; break;
        case 3: case 5: return kChWaiting;
        case 6: result = kChFading; break;
        default: Reset(); return kChFree;
    }
    LfoStep();
    PitchStep();
    feg.Tick();
    dcf.Tick(feg.value, lfoOut[3], lfoOut[2]);
    const bool finished = EnvelopeStep();
    const int lane = cmn_->lane();
    OutputStep(lane);
    const int ended = curOsc->Process(lane);
    PutAegLane(lane);
    dcf.PutLane(lane);
    if (ended && !oscEnded) {
        EnvelopeKeyOff(true);
        active = false;
        oscEnded = true;
    }
    if (finished) {
        if (state == 6) {
            Reset();
            return kChFree;
        }
        if (state == 2) state = 3;
        else if (state == 4) state = 5;
        active = false;
    }
    return result;
}

}  // namespace ksyn::spcm::svtg
