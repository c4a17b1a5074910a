/*
 * Runs three effect blocks over a shared mix buffer and turns stored returns, sends and pans into
 * gain ramps between them. Parameter changes enter through SetEffectParam, either directly or
 * decoded from packed words by DecodeWord; they go to a block or into stored_, after which the
 * affected ramps are recalculated. Process then applies blocks and ramps to one buffer of samples.
 * Levels are added as logarithmic codes and become linear gains only in setRamp. Initialize has to
 * succeed before Process does any work.
 */
#include "sources_softsynth/EffectHost.h"

#include <cmath>
#include <new>

namespace ksyn::spcm {

namespace suef::SQV048 {

namespace {
// These indexes also fix the order of blocks_ as Initialize fills it.
constexpr int kReverb = 0, kChorus = 1, kVariation = 2;
// Block kinds.
constexpr int kBkConnection = 0, kBkMsb = 1, kBkLsb = 2, kBkParam = 3, kBkOffset = 6, kBkControlAttr = 7;
// Insertion level offsets: variation to dry, to reverb and to chorus.
constexpr int kInsToDry = -96, kInsToSend = -64;

// Saturates instead of wrapping, so 40000 becomes 32767 and not a negative number.
int16_t Clamp16(int v) { return static_cast<int16_t>(v < -32768 ? -32768 : (v > 32767 ? 32767 : v)); }
}  // namespace

CSuef::CSuef() {
    for (KlibItpLvl& r : ramps_) r.InitItpLvl(kRampTime, 1.0f);
    // The curve pointers must be set before the first setRamp, which dereferences them without a
    // check.
    selectCurves();
}

// The host owns the three blocks, but not the mix buffer behind lanes_.
CSuef::~CSuef() {
    for (keff::CKeffIF*& b : blocks_) {
        delete b;
        b = nullptr;
    }
}

// Returns 1 on success and 0 on failure. mix must hold lanes_.size() * kBlockFrames floats and
// outlive the host, which keeps pointers into it.
int CSuef::Initialize(float* mix) {
    if (!mix) return 0;
    keff::CKeffIF* rev = keff::CreateReverbBlock();
    keff::CKeffIF* cho = rev ? keff::CreateChorusBlock() : nullptr;
    keff::CKeffIF* var = cho ? keff::CreateVariationBlock() : nullptr;
    // Each block is created only if the one before succeeded, so the pointers after a failure are
    // null and deleting them does nothing. blocks_ is not touched in that case.
    if (!rev || !cho || !var) {
        delete rev;
        delete cho;
        delete var;
        return 0;
    }
    blocks_ = {rev, cho, var};
    for (size_t k = 0; k < lanes_.size(); ++k) lanes_[k] = mix + kBlockFrames * k;
    // Reset sends the default types to the blocks, so blocks_ has to be filled by now.
    Reset();
    SetSampleRate(44100.0f);
    return 1;
}

// Mode 0 uses set 0 and every other mode set 1, while the mantissas follow the mode itself. Ramps
// already set keep their old gains until recalcLevels runs.
void CSuef::selectCurves() {
    const EffectCurveSet& set = CurveSet(levelMode_ == 0 ? 0 : 1);
    m_ = &Mantissas(levelMode_);
    a_ = &set.att;
    p_ = &set.pan;
    r_ = &set.ret;
}

// Levels, block types, variation halves and control settings return to their defaults; levelMode_
// and callback_ are kept.
void CSuef::Reset() {
    stored_ = Stored {};
    recalcLevels();
    static constexpr int kDefaults[3][2] = {{1, 0}, {65, 0}, {5, 0}};
    for (int b = 0; b < 3; ++b) {
        SetBlockParam(b, kBkMsb, 0, static_cast<int16_t>(kDefaults[b][0]));
        SetBlockParam(b, kBkLsb, 0, static_cast<int16_t>(kDefaults[b][1]));
    }
    varHalves_.fill(0);
    // Part id 127 and five depths of 64 mean no modulation. The lookup that follows depends on the
    // variation type set above.
    control_ = {127, 64, 64, 64, 64, 64};
    findControlledParameter();
}

void CSuef::SetSampleRate(float rate) {
    // Not a positive finite rate: ignored (the blocks would refuse it too).
    if (!std::isfinite(rate) || rate <= 0.0f) return;
    for (keff::CKeffIF* b : blocks_)
        if (b) b->SetSampleRate(rate);
    for (KlibItpLvl& r : ramps_) r.SetItpRate(rate);
}

void CSuef::ForwardReserved2(int b, int x, int y) {
    if (keff::CKeffIF* k = block(b)) k->Reserved2(x, y);
}

void CSuef::ForwardReserved3(int b, int x, int y, int z) {
    if (z == 0) return;
    if (keff::CKeffIF* k = block(b)) k->Reserved3(x, y, z);
}

// A block that does not exist yields kEffBadArgument instead of a call, so setters can run before
// Initialize.
int32_t CSuef::SetBlockParam(int b, int kind, unsigned index, int16_t value) {
    keff::CKeffIF* k = block(b);
    return k ? k->SetParameter(kind, index, value) : keff::kEffBadArgument;
}

int32_t CSuef::GetBlockParam(int b, int kind, unsigned index, int16_t* out) {
    keff::CKeffIF* k = block(b);
    if (!k || !out) return keff::kEffBadArgument;
    return k->GetParameter(kind, index, out);
}

// The first of the 16 parameters with a nonzero attribute becomes the controlled one. The answer
// belongs to the current variation type and connection, so it is looked up again after either
// changes.
void CSuef::findControlledParameter() {
    controlFlag_ = false;
    controlIndex_ = 0;
    for (unsigned i = 0; i < 16; ++i) {
        int16_t attr = 0;
        if (GetBlockParam(kVariation, kBkControlAttr, i, &attr) == keff::kEffOk && attr != 0) {
            controlFlag_ = true;
            controlIndex_ = static_cast<uint8_t>(i);
            return;
        }
    }
}

// Adding codes multiplies gains, 64 units being a factor of two. The left side reads the pan curve
// mirrored: pan 64 reads entry 64 twice, -32 units, so with code 0 and power-of-two mantissas both
// sides get 0.707 before scaling. Pan 127 makes left read entry 1, which is -1024 and therefore
// silent for codes up to 0.
void CSuef::setRamp(int path, int code, int panValue, int offset) {
    const int pan = PanValue(panValue);
    const int c = code + offset;
    const float l = LevelGain(c + (*p_)[static_cast<size_t>(128 - pan)], *m_) * kReturnScale;
    const float r = LevelGain(c + (*p_)[static_cast<size_t>(pan)], *m_) * kReturnScale;
    KlibItpLvl& ramp = ramps_[static_cast<size_t>(path)];
    ramp.SetTargets(l * ramp.span, r * ramp.span);
}

void CSuef::recalcReverb() { setRamp(kRevToDry, (*r_)[ValueIndex(stored_.revReturn)], stored_.revPan); }

// The dry return and the send to the reverb share one pan.
void CSuef::recalcChorus() {
    setRamp(kChoToDry, (*r_)[ValueIndex(stored_.choReturn)], stored_.choPan);
    setRamp(kChoToRev, (*r_)[ValueIndex(stored_.choToRev)], stored_.choPan);
}

// Connection 1 uses the return and send values, connection 0 the insertion steps. For any other
// value the ramps keep their last targets.
void CSuef::recalcVariation() {
    const Stored& s = stored_;
    if (s.connection == 1) {
        setRamp(kVarToDry, (*r_)[ValueIndex(s.varReturn)], s.varPan);
        setRamp(kVarToRev, (*r_)[ValueIndex(s.varToRev)], s.varPan);
        setRamp(kVarToCho, (*r_)[ValueIndex(s.varToCho)], s.varPan);
    } else if (s.connection == 0) {
        const int l = (*a_)[StepIndex(s.insLevel)];
        // Insertion step 0 is code 0, so at centre pan the dry path gets -96 - 32 = -128 units, a
        // gain of 0.25 before kReturnScale. The sends add their own step to the insertion level,
        // so lowering the level lowers them too.
        setRamp(kVarToDry, l, s.insPan, kInsToDry);
        setRamp(kVarToRev, l + (*a_)[StepIndex(s.insRevSend)], s.insPan, kInsToSend);
        setRamp(kVarToCho, l + (*a_)[StepIndex(s.insChoSend)], s.insPan, kInsToSend);
    }
}

void CSuef::recalcLevels() {
    recalcReverb();
    recalcChorus();
    recalcVariation();
}

// Bit 7 of the index selects the high seven bits, otherwise the low seven are meant. Every write
// sends the combined value at once: 2 to index 0x83 and then 5 to index 3 ends as 2 * 128 + 5 =
// 261 in parameter 3. Parameter numbers above 15 are ignored.
void CSuef::setVariationParam(int index, int value) {
    const int n = index & 0x7F;
    if (n > 15) return;
    const size_t half = static_cast<size_t>(2 * n + ((index & 0x80) ? 0 : 1));
    varHalves_[half] = static_cast<uint16_t>(value & 0x7F);
    const int v = (varHalves_[static_cast<size_t>(2 * n)] << 7) | varHalves_[static_cast<size_t>(2 * n + 1)];
    SetBlockParam(kVariation, kBkParam, static_cast<unsigned>(n), static_cast<int16_t>(v));
}

void CSuef::SetEffectParam(int kind, int index, int value) {
    const int16_t v = Clamp16(value);
    switch (kind) {
    case kEfReset: Reset(); return;
    case kEfLevelMode:
        // The pointers have to change before the recalculation, or the ramps would be rebuilt from
        // the old curves.
        levelMode_ = v;
        selectCurves();
        recalcLevels();
        return;
    case kEfRevMsb: SetBlockParam(kReverb, kBkMsb, 0, v); return;
    case kEfRevLsb: SetBlockParam(kReverb, kBkLsb, 0, v); return;
    case kEfRevParam: SetBlockParam(kReverb, kBkParam, static_cast<unsigned>(index), v); return;
    case kEfChoMsb: SetBlockParam(kChorus, kBkMsb, 0, v); return;
    case kEfChoLsb: SetBlockParam(kChorus, kBkLsb, 0, v); return;
    case kEfChoParam: SetBlockParam(kChorus, kBkParam, static_cast<unsigned>(index), v); return;
    case kEfVarMsb:
    case kEfVarLsb:
        SetBlockParam(kVariation, kind == kEfVarMsb ? kBkMsb : kBkLsb, 0, v);
        // Halves stored for the previous type must not combine with a byte written for the new
        // one. The controlled parameter is then found before the control offset is sent to it.
        varHalves_.fill(0);
        findControlledParameter();
        UpdateVariationControl();
        return;
    case kEfVarParam: setVariationParam(index, value); return;
    case kEfVarControl:
        // Index 0 is the part id and 1 to 5 are the depths, as UpdateVariationControl reads them.
        if (index < 0 || index > 5) return;
        control_[static_cast<size_t>(index)] = static_cast<uint8_t>(value);
        UpdateVariationControl();
        return;
    case kEfRevReturn: stored_.revReturn = v; recalcReverb(); return;
    case kEfRevPan: stored_.revPan = v; recalcReverb(); return;
    case kEfChoReturn: stored_.choReturn = v; recalcChorus(); return;
    case kEfChoPan: stored_.choPan = v; recalcChorus(); return;
    case kEfChoToRev: stored_.choToRev = v; recalcChorus(); return;
    case kEfVarReturn: stored_.varReturn = v; recalcVariation(); return;
    case kEfVarPan: stored_.varPan = v; recalcVariation(); return;
    case kEfVarToRev: stored_.varToRev = v; recalcVariation(); return;
    case kEfVarToCho: stored_.varToCho = v; recalcVariation(); return;
    case kEfVarConnection:
        stored_.connection = v;
        // Only 0 and 1 reach the block, though any value is stored. The attributes are read after
        // this call so that they reflect the new connection.
        if (v == 0 || v == 1) SetBlockParam(kVariation, kBkConnection, 0, v);
        recalcVariation();
        findControlledParameter();
        UpdateVariationControl();
        return;
    default: gm2(kind, value); return;
    }
}

// Translates GM2 values into ordinary kinds and hands them back to SetEffectParam. The last type
// chosen is remembered, because the time, rate, depth and feedback values depend on it.
void CSuef::gm2(int kind, int value) {
    const size_t i = static_cast<size_t>(ValueIndex(value));
    switch (kind) {
    case kEfGm2RevType: {
        static constexpr uint8_t kTypes[9][2] = {{2, 5}, {2, 6}, {2, 7}, {1, 6}, {1, 7}, {1, 7}, {1, 7}, {1, 7}, {4, 7}};
        // Types 0 to 4 and 8 are used as they are; others, such as 6, become 4.
        const int r = (value >= 0 && value <= 4) || value == 8 ? value : 4;
        gm2RevMsb_ = kTypes[r][0];
        SetEffectParam(kEfRevMsb, 0, kTypes[r][0]);
        SetEffectParam(kEfRevLsb, 0, kTypes[r][1]);
        return;
    }
    case kEfGm2RevTime:
        if (gm2RevMsb_ <= 4) SetEffectParam(kEfRevParam, 0, Gm2ReverbTime()[i]);
        return;
    case kEfGm2ChoType: {
        static constexpr uint8_t kTypes[6][2] = {{65, 3}, {65, 4}, {65, 5}, {65, 6}, {65, 7}, {67, 7}};
        const int c = value >= 0 && value <= 5 ? value : 2;
        gm2ChoMsb_ = kTypes[c][0];
        SetEffectParam(kEfChoMsb, 0, kTypes[c][0]);
        SetEffectParam(kEfChoLsb, 0, kTypes[c][1]);
        // Choosing a chorus type silences its send to the reverb, so a wanted send has to be set
        // after the type.
        SetEffectParam(kEfChoToRev, 0, 0);
        return;
    }
    case kEfGm2ChoRate:
        if (gm2ChoMsb_ == 65 || gm2ChoMsb_ == 67) SetEffectParam(kEfChoParam, 0, Gm2ChorusRate()[i]);
        return;
    case kEfGm2ChoDepth:
        if (gm2ChoMsb_ == 67) SetEffectParam(kEfChoParam, 1, Gm2ChorusDepthC()[i]);
        else if (gm2ChoMsb_ == 65) SetEffectParam(kEfChoParam, 1, Gm2ChorusDepthA()[i]);
        return;
    case kEfGm2ChoFeedback: {
        const int f = static_cast<int>(i);
        if (gm2ChoMsb_ == 67) SetEffectParam(kEfChoParam, 2, 64 + f / 2);
        else if (gm2ChoMsb_ == 65) {
            // Feedback 10 gives 64 + 21 / 3 = 71. From 94 on the sum reaches 127 or more, hence
            // the limit.
            const int g = 64 + (2 * f + 1) / 3;  // 2f/3 to the nearest integer
            SetEffectParam(kEfChoParam, 2, g > 127 ? 127 : g);
        }
        return;
    }
    case kEfGm2ChoToRev: SetEffectParam(kEfChoToRev, 0, value < 0 ? 0 : (value > 127 ? 127 : value)); return;
    default: return;  // kinds above 28
    }
}

// Only unit 0 exists here. The value is stored under any connection but shapes the ramps only
// while the connection is 0.
void CSuef::SetInsertionPan(int unit, int pan) {
    if (unit != 0) return;
    stored_.insPan = Clamp16(pan);
    recalcVariation();
}

void CSuef::SetInsertionLevel(int unit, int level) {
    if (unit != 0) return;
    stored_.insLevel = Clamp16(level);
    recalcVariation();
}

// Send 1 goes to the reverb and 2 to the chorus; the code is a step into the attenuation curve,
// limited when it is read.
void CSuef::SetInsertionSend(int unit, int send, int code) {
    if (unit != 0) return;
    if (send == 1) stored_.insRevSend = Clamp16(code);
    else if (send == 2) stored_.insChoSend = Clamp16(code);
    else return;
    recalcVariation();
}

// Sums five controller values weighted by their distance from depth 64. Depth 127 with a value of
// 127 gives 63 * 127 / 64 = 125, and the total is held within -127 to 127.
void CSuef::UpdateVariationControl() {
    int r = 0;
    int16_t c[5] = {0, 0, 0, 0, 0};
    // A part id naming no part (127) fills nothing: no modulation then.
    if (controlFlag_ && callback_ && control_[0] != 127 && callback_(control_[0], c)) {
        static constexpr int kScale[5] = {64, 8192, 64, 64, 64};
        for (int k = 0; k < 5; ++k) {
            const int depth = control_[static_cast<size_t>(k + 1)];
            if (depth != 64) r += (depth - 64) * c[k] / kScale[k];
        }
        r = r < -127 ? -127 : (r > 127 ? 127 : r);
    }
    // Sent even when r is 0, so that an earlier offset is removed once modulation stops.
    SetBlockParam(kVariation, kBkOffset, controlIndex_, static_cast<int16_t>(r));
}

void CSuef::SetControllerCallback(ControllerCallback cb) { callback_ = std::move(cb); }

// Lanes work in stereo pairs: 0 dry, 2 reverb, 4 chorus, 6 variation. The mix is finished in lanes
// 0 and 1. The other lanes are left holding block output, so they need fresh input before the next
// call.
void CSuef::Process() {
    if (!lanes_[0]) return;
    constexpr int n = kBlockFrames;
    float** L = lanes_.data();
    for (float* lane : lanes_) KlibScale(lane, lane, n, kInputScale);
    // Each block works in place, so its output replaces its input in the same lanes.
    auto run = [&](int b, int lane) {
        blocks_[static_cast<size_t>(b)]->Process({L[lane], L[lane + 1]}, {L[lane], L[lane + 1]}, n);
    };
    auto add = [&](int path, int from, int to) {
        ramps_[static_cast<size_t>(path)].ApplyAddItpLvl(L[from], L[from + 1], L[to], L[to + 1], n);
    };
    // The order follows the sends: variation feeds chorus and reverb, chorus feeds reverb. A block
    // run earlier would miss what is added to its lanes later.
    run(kVariation, 6);
    add(kVarToDry, 6, 0);
    add(kVarToRev, 6, 2);
    add(kVarToCho, 6, 4);
    run(kChorus, 4);
    add(kChoToDry, 4, 0);
    add(kChoToRev, 4, 2);
    run(kReverb, 2);
    add(kRevToDry, 2, 0);
    KlibScale2(L[0], L[1], L[0], L[1], n, kOutputScale, kOutputScale);
}

// The word holds three address bytes and a value byte. 0x02010C40 splits into 02, 01, 0C and 40,
// which sets the reverb return to 64. Addresses that match nothing are dropped.
void CSuef::DecodeWord(uint32_t w) {
    const int hi = static_cast<int>(w >> 24), mid = static_cast<int>((w >> 16) & 0xFF);
    const int lo = static_cast<int>((w >> 8) & 0xFF), v = static_cast<int>(w & 0xFF);
    if ((hi == 0x00 && (mid == 0x7E || mid == 0x7F) && lo == 0x00) ||
        (hi == 0x70 && (mid == 0x91 || mid == 0x92 || mid == 0x93))) {
        SetEffectParam(kEfReset, 0, 0);
        return;
    }
    if (hi == 0x71) {
        // Adding lo to the first kind needs the GM2 enumerators to be consecutive and in address
        // order.
        if (mid == 0x01 && lo <= 1) SetEffectParam(kEfGm2RevType + lo, 0, v);
        else if (mid == 0x02 && lo <= 4) SetEffectParam(kEfGm2ChoType + lo, 0, v);
        return;
    }
    if (hi != 0x02 || mid != 0x01 || lo >= 0x80) return;
    struct Span {
        int first, last, kind, index;  // index of the first address; -1: kind by address
    };
    // With index -1 the address offset is added to the kind, so those enumerators must follow each
    // other in address order. Otherwise it is added to the index: 0x12 is reverb parameter 12.
    static constexpr Span kSpans[] = {
        {0x00, 0x01, kEfRevMsb, -1}, {0x02, 0x0B, kEfRevParam, 0}, {0x0C, 0x0D, kEfRevReturn, -1},
        {0x10, 0x15, kEfRevParam, 10}, {0x20, 0x21, kEfChoMsb, -1}, {0x22, 0x2B, kEfChoParam, 0},
        {0x2C, 0x2E, kEfChoReturn, -1}, {0x30, 0x35, kEfChoParam, 10}, {0x40, 0x41, kEfVarMsb, -1},
        {0x56, 0x59, kEfVarReturn, -1}, {0x5A, 0x5A, kEfVarConnection, -1}, {0x5B, 0x60, kEfVarControl, 0},
        {0x70, 0x75, kEfVarParam, 10},
    };
    // These 20 addresses hold ten variation parameters as high and low halves, the even offset
    // being the high one. 0x46 gives k = 4 and index 0x82, the high half of parameter 2; 0x47
    // gives its low half.
    if (lo >= 0x42 && lo <= 0x55) {
        const int k = lo - 0x42;
        SetEffectParam(kEfVarParam, (k >> 1) | ((k & 1) ? 0 : 0x80), v);
        return;
    }
    for (const Span& s : kSpans) {
        if (lo < s.first || lo > s.last) continue;
        if (s.index < 0) SetEffectParam(s.kind + (lo - s.first), 0, v);
        else SetEffectParam(s.kind, s.index + (lo - s.first), v);
        return;
    }
}

}  // namespace suef::SQV048

// Returns null when memory runs out, the buffer is null or a block cannot be created. Otherwise
// the caller receives the host and has to keep the buffer alive as long as it processes.
CSuefIF* CreateEffectHost(float* mixBuffer) {
    auto* host = new (std::nothrow) suef::SQV048::CSuef();
    if (!host) return nullptr;
    if (!host->Initialize(mixBuffer)) {
        delete host;
        return nullptr;
    }
    return host;
}

}  // namespace ksyn::spcm
