// DRV_CH_C, the channel driver: turns one sounding element of a note into the
// voice parameter record the renderer plays. Driver n owns record n for the
// whole run. Its members compute one group of record fields each (wave,
// key-on delay, pitch, amplitude envelope, filter, LFO, level, pan, mixer
// connection, sends, part EQ) at key-on, and recompute theirs on a channel
// notice; a legato note change moves a sounding channel to a new pitch.
// Records change only through the renderer's setters and rebind queue.
// Render thread only; nothing allocates.
#pragma once

#include "sources_softsynth/renderer/SvtgModel.h"
#include "sources_softsynth/renderer/VtgChnl.h"

#include <cstdint>

class PART_C;
class PVD_C;

// What a channel key hands its driver at key-on.
struct DrvKeyOn {
    PART_C* part = nullptr;
    const PVD_C* pvd = nullptr;
    const uint8_t* waveData = nullptr;
    const uint8_t* voice = nullptr;
    const uint8_t* element = nullptr;
    const uint8_t* waveEntry = nullptr;  // the element's wave entry (its blocks)
    const uint8_t* wave = nullptr;       // the wave record (first of a pair: left)
    const uint8_t* companion = nullptr;  // the right channel's wave record, or none
    const uint8_t* drum = nullptr;       // 24 bytes of the drum note, or none
    uint8_t note = 60;       // played note
    uint8_t pitchNote = 60;  // pitch note and its hundredths (the start pitch)
    uint8_t cents = 0;
    uint8_t key = 60;        // the note key-indexed curves read
    uint8_t velocity = 64;   // 1-127 after the velocity response
    int16_t levelOffset = 0;
    uint16_t fastRelease = 0;
    uint8_t glideKind = 0;        // 0 plain, 1-6 a glide from the previous note
    uint8_t glideTime = 0;        // the voice key's portamento time (0 for a portamento-control glide)
    uint8_t previousNote = 60;    // after the note shift
    uint8_t shiftedNote = 60;     // this note after the note shift
    const class DRV_CH_C* glideFrom = nullptr;  // the previous note's matching channel, or none
    // Piano notes: the part's stored damper position of the note (0-127) and
    // the note key's damper byte, both read at key-off and on notice 18.
    const uint8_t* damperPosition = nullptr;
    const int16_t* damperByte = nullptr;
};

// Shared by every channel driver (the main object's random byte).
struct DrvShared {
    uint8_t random = 0;
};

// PAN_TABLE[i]: -20 log10(cos((i - 1) pi / 252)) / 0.375 for 1-126, 255 at 127.
int DrvPanTable(int i);
// TUNING_CENTS[i] = trunc((i - 128) x 100 / 256).
int DrvTuningCents(int i);
// LFO_SPEED[x] in 0.01 Hz (x 0-93), and the speed and delay controller tables.
int DrvLfoSpeed(int x);
int DrvLfoRateCtrl(int v);
int DrvLfoDelayCtrl(int v);
// The envelope-time controllers' rate limits (64: none).
int DrvEgRateOffset(int i);
// CEG_GS_CTRL_LIMIT: the GS filter envelope's rate limit by controller value.
int DrvCegGsLimit(int c);
// The GS amplitude envelope's attack limit (release-time values 65-127) and
// release limit by the release-time controller (65-127).
int DrvGsAttackLimit(int c);
int DrvGsReleaseLimit(int c);
// A glided note's pitch or filter envelope taken over from the previous
// note's at its stage (1 delay, 2 attack, 3-4 the decays, 5 sustain): from
// stage 2 it starts at the level `now` without delay, and each segment the
// previous note has passed is level `now` at rate 127.
void DrvTakeOverEg(ksyn::spcm::svtg::VtgModEg* e, int stage, int16_t now);
// The part EQ: CEQ_COEF_TABLE's shelf frequency in Hz of a frequency row
// (0-27; frequency number 4 + 2 x row), and gain in dB of a gain step (0-64,
// 32 flat). DrvEqCoefficients: the three words of EQ band 1 (low) or 2
// (high) for a frequency number and a gain 0-127 (127 counts as 128); flat
// (8192, 0, 0) for band 0 and at any rate code but 2 (44 100 Hz).
double DrvEqFrequency(int row);
double DrvEqGainDb(int step);
void DrvEqCoefficients(int band, int rateCode, int frequency, int gain, int16_t out[3]);
// The GS LFO and pitch tables: the vibrato-delay row of a melody program
// (0-2), the delay limit (1/100 s) of a row at a controller value, the depth
// limits A and B (cents), the rate limit (0.01 Hz) at an entry 0-165, and the
// detune factor (1/4096 cent per step) of row 0 (raising) or 1 (lowering) at
// a key.
int DrvGsDelayRow(int program);
int DrvGsLfoDelayLimit(int row, int i);
int DrvGsLfoDepthA(int i);
int DrvGsLfoDepthB(int i);
int DrvGsLfoRate(int j);
int DrvGsDetune(int negative, int key);
// The semitones and 1/128 fractions of a sample rate against 44 100 Hz.
void DrvWaveRate(uint32_t rate, int* semitones, int* fraction);

// What a channel driver computes for its note at key-on and keeps for the
// notices: the second of a stereo pair takes it whole from the first.
struct DrvChNoteState {
    bool released_ = false;
    int keyOffType_ = 0;
    int rateKeyOffset_ = 0, rateVelOffset_ = 0;
    int dcfType_ = -1, dcfCutoff_ = 19200, dcfResonance_ = 32;  // -1: no filter of its own
    int aegBase_[3] = {0, 0, 0};  // attack, first and second decay bases
    uint8_t aegFrozen_ = 0;
    bool pegActive_ = false;
    uint8_t pegFrozen_ = 0;  // 0x80 attack, 0x20 decays taken over from a glided note
    int pegKeyOffset_ = 0, pegVelOffset_ = 0;       // 0x80 attack, 0x40 first, 0x20 second decay not recomputed
    bool cegActive_ = false, cegReleased_ = false, cegL2BelowL1_ = false;
    uint8_t cegState_ = 0;  // 128 (and 160): rates taken over from a glided note stay
    int cegVelTerm_ = 0, cegKeyTerm_ = 0, cegDepthScale_ = 128;
    int cegRaw_[4] = {0, 0, 0, 0};  // rates 1-3 and release before the controller adjustments
    int basePitch_ = 0;
    int curveOffset_ = 0, baseLevel_ = 0, velocityLevel_ = 0, priorityDepth_ = 0;
    int connection_ = 0, connectionValue_ = 0;
    bool randomPan_ = false;
    int panBase_ = 64, pan_ = 64, attLeft_ = 0, attRight_ = 0;
};

class DRV_CH_C : private DrvChNoteState {
public:
    enum Kind { kPlain = 0, kPairFirst = 1, kPairSecond = 2 };
    // The member forms a key-on chooses by the voice type: the piano forms
    // (type 2: amplitude envelope, amplitude and mixer) and the GS forms
    // (type 6: amplitude and filter envelopes, LFO and pitch).
    enum Form : uint8_t { kFormBase = 0, kFormPiano = 1, kFormGs = 2 };
    static Form FormOf(int voiceType) { return voiceType == 2 ? kFormPiano : voiceType == 6 ? kFormGs : kFormBase; }

    void Init(ksyn::spcm::svtg::SQV048::CSvtgModel* model, DrvShared* shared, int chNum);
    bool bound() const { return model_ != nullptr; }
    int chNum() const { return chNum_; }

    // Key-on of kind 0 (plain), 1 (first of a pair: left only) or 2 (second
    // of a pair: right only, copying `partner`'s envelope, pitch and level).
    // A record not off is damped and flushed first; a bad kind does nothing.
    void KeyOn(const DrvKeyOn& k, int kind, const DRV_CH_C* partner);
    void KeyOffCh();
    // Legato: the sounding channel moves to a new note (played note, note
    // after the note shift, pitch note and hundredths) and glides there from
    // where it stands, at rate 127 - glideTime.
    void ChgChNote(uint8_t note, uint8_t shiftedNote, uint8_t pitchNote, uint8_t cents, uint8_t glideTime);
    // Queues the record for rebinding (kind as the note keys' damp modes).
    void DampCh(int kind);
    // 0 waiting, 1 key on, 2 key off, 3 off.
    int GetChStatus() const;
    // Channel notice 0-30; others are ignored.
    void ChgCh(int notice);
    void SetChLevelOffset(int value);

    // What the voice assignment reads.
    int velocityLevel() const { return velocityLevel_; }
    // The signed depth the voice assignment applies to the channel's
    // attenuation (piano form; 0 otherwise).
    int priorityDepth() const { return priorityDepth_; }
    Form form() const { return form_; }
    int attenuation() const { return rec_ ? rec_->level : 255; }
    const ksyn::spcm::svtg::VtgChnl* record() const { return rec_; }
    int connection() const { return connection_; }
    int pan() const { return pan_; }
    int kind() const { return kind_; }
    const uint8_t* element() const { return k_.element; }
    const uint8_t* keyRange() const { return keyRange_; }

private:
    void Wave(const uint8_t* wave);
    void Delay();
    int BasePitch() const;
    int Pitch() const;
    // Amplitude envelope: rate chains, release stage, key-off mode.
    void Envelope();
    int AegDrum(int n) const;
    int AegAttack() const;
    int AegDecay1() const;
    int AegDecay2() const;
    int AegDecay3() const;
    int DecayCtrl(int rate) const;
    int AegRelease() const;
    void AegKeyOffMode(bool atKeyOn = false);
    // Piano form (DrvPiano.cpp): key-off mode and damper, the release
    // element stage from the stored damper position, and the priority depth.
    void PianoAegKeyOffMode(bool atKeyOn);
    int PianoReleaseStage(int R, int D, int offsets) const;
    int PianoPriorityDepth() const;
    // GS form (DrvGs.cpp): the filter envelope's attack, decay and release
    // limits by the envelope-time controllers.
    int GsCegAdjust(int which, int rate) const;
    // And the amplitude envelope's attack and decay controller stages.
    int GsAegAttack(int rate) const;
    int GsDecayCtrl(int rate) const;
    // The LFO's vibrato delay, depth and rate limits, and its controller
    // depths set by the modulation targets (DrvGsLfoPitch.cpp).
    int GsLfoDelay(int delay) const;
    int GsLfoDepth(int pitchDepth) const;
    int GsLfoSpeed(int speed) const;
    void GsLfoCtrlDepths(ksyn::spcm::svtg::VtgLfo* l) const;
    // The pitch's drum offsets (relative to the played note) and its tuning
    // with the key's detune in place of TUNING_CENTS.
    int GsPitchDrum(int pitch) const;
    int GsPitchTuning(int pitch) const;
    void AegKeyOff();
    // 0 attack, 1 decays, 2 release, 3 damper.
    void AegChange(int which);
    // 0 waiting, 1 attack, 2-4 the decays, 5 sustain, 6 release, 7 off.
    int AegSegment() const;
    // A glided note's envelope, continuing where the previous note's stands.
    void AegKeyOnPrtm(const DRV_CH_C& previous);
    void PitchEnvelope();
    int PegStage(int rate, int ownRow, int timeRow) const;
    int PegAttackRate() const;
    int PegReleaseRate() const;
    void PegKeyOnPrtm(const DRV_CH_C& previous);
    // Notices 19 (attack) and 20 (release).
    void PegChange(int notice);
    // Filter envelope: key-on, its curve terms and levels, the controller
    // adjustments (1 attack, 3 decay, 4 release), release, changes (0
    // attack, 1 decay, 2 release), stage 0-7 and the glided takeover.
    bool CegActive() const;
    void CegTerms();
    int CegLevel(size_t at) const;
    int CegAdjust(int which, int rate) const;
    void CegKeyOn();
    void CegRelease();
    void CegKeyOff();
    void CegChange(int which);
    int CegStage() const;
    void CegKeyOnPrtm(const DRV_CH_C& previous);
    void Filter();
    int DcfCutoffSent() const;
    int DcfResonanceSent() const;
    void Lfo();
    int LfoDelay() const;
    int LfoSpeed() const;
    int LfoVoicePitch() const;
    int LfoVoiceAmp() const;
    int LfoVoiceFilter() const;
    void LfoCtrlDepths(ksyn::spcm::svtg::VtgLfo* l) const;
    void LfoChange(int notice);
    void CurveOffset();
    int LevelSum() const;
    int Level(int controllerKind) const;
    void Mixer();
    bool RandomPanWanted() const;
    void PanKeyOn();
    void PanCompute();
    void Sends();
    // The part EQ's two bands from the part's EQ rows, and their update (notice 22).
    void EqBands();
    void EqChange();
    // Portamento: the glide from the previous note (or its channel's
    // current pitch) toward this note, at rate 127 - the key-on's glide time.
    void Porta();
    int PortaRate() const;
    int Row(int n) const;
    // A controller row: 64 (centre) without a part.
    int Ctl(int n) const;
    int CurveTerm(const uint8_t* block, size_t curveAt, int depth, int index) const;
    int CurveAt(int curve, int index) const;
    void Send(ksyn::spcm::svtg::VtgField f);

    ksyn::spcm::svtg::SQV048::CSvtgModel* model_ = nullptr;
    ksyn::spcm::svtg::VtgChnl* rec_ = nullptr;
    DrvShared* shared_ = nullptr;
    int chNum_ = 0;
    DrvKeyOn k_;
    int kind_ = 0;
    bool isDrum_ = false;
    const uint8_t* blockA_ = nullptr;
    const uint8_t* blockB_ = nullptr;
    const uint8_t* blockC_ = nullptr;
    const uint8_t* blockD_ = nullptr;
    const uint8_t* keyRange_ = nullptr;  // the zone record's key-range record
    const uint8_t* sub_ = nullptr;       // and its element sub-record
    Form form_ = kFormBase;
};
