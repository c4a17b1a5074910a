// The channel driver's key-on order, key-off, damping and channel notices.
#include "sources_softsynth/drivers/DrvCh.h"

#include "sources_softsynth/VoiceLibrary.h"
#include "sources_softsynth/WaveTableFormat.h"
#include "sources_softsynth/parts/Part.h"

#include <algorithm>
#include <cassert>

using namespace nwtbl;
using ksyn::spcm::svtg::VtgField;

// The mask keeps the number inside the 32 records even where the assert is compiled out, so 32
// would wrap to 0. With a null model rec_ stays null too, and the other members test for that
// before they act.
void DRV_CH_C::Init(ksyn::spcm::svtg::SQV048::CSvtgModel* model, DrvShared* shared, int chNum) {
    assert(chNum >= 0 && chNum < 32);
    chNum_ = chNum & 31;
    model_ = model;
    shared_ = shared;
    rec_ = model ? model->GetRecord(chNum_) : nullptr;
}

// Falls back to 0 without a part, unlike Ctl, which falls back to the centre value 64.
int DRV_CH_C::Row(int n) const { return k_.part ? k_.part->GetPrm(n) : 0; }

// Callers write the new value into the record first; this only tells the model which field to take
// up.
void DRV_CH_C::Send(VtgField f) {
    if (model_ && rec_) model_->Set(rec_, f);
}

// An unbound driver reports 3 (off), so a caller's test for status 3 also covers a missing model
// or record.
int DRV_CH_C::GetChStatus() const { return model_ && rec_ ? model_->GetStatus(rec_) : 3; }

// The first test comes before any write, so a refused key-on leaves the driver and its record as
// they were.
void DRV_CH_C::KeyOn(const DrvKeyOn& k, int kind, const DRV_CH_C* partner) {
    if (!model_ || !rec_ || kind < kPlain || kind > kPairSecond || !k.voice || !k.element || !k.waveEntry ||
        !k.pvd)
        return;
    // A second channel without its first has nothing to copy, so it computes its own state and
    // sounds on both sides.
    if (kind == kPairSecond && !partner) kind = kPlain;
    // The keys damp and flush a record before its key-on; a record still
    // sounding here is damped so that it never changes under a live channel.
    assert(GetChStatus() == 3);
    if (GetChStatus() != 3) model_->Rebind(rec_, 126);
    k_ = k;
    kind_ = kind;
    isDrum_ = (k.voice[kVceFlags] & 1) != 0;
    form_ = FormOf(k.voice[kVceType]);
    blockA_ = k.pvd->BlockA(k.element, k.waveEntry);
    blockB_ = k.pvd->BlockB(k.element, k.waveEntry);
    blockC_ = k.pvd->BlockC(k.element, k.waveEntry);
    blockD_ = k.pvd->BlockD(k.element, k.waveEntry);
    keyRange_ = k.pvd->KeyRange(k.waveEntry);
    sub_ = k.pvd->ElementSub(k.waveEntry);
    if (!blockA_ || !blockB_ || !blockC_ || !blockD_ || !keyRange_ || !sub_) return;

    rec_->glide = {};
    if (kind == kPairSecond) {
        // The second of a pair takes the first's note state and record whole
        // (envelopes, pitch, level, sends, EQ); it keeps its own record
        // identity and second filter, sounds on the right only and plays
        // its own wave.
        static_cast<DrvChNoteState&>(*this) = static_cast<const DrvChNoteState&>(*partner);
        // The first of the pair must have had its key-on before this one, because its finished
        // record is copied here. The fields to keep are saved first, since the assignment replaces
        // the whole record.
        ksyn::spcm::svtg::VtgChnl& r = *rec_;
        const uint16_t index = r.index;
        void* const owner = r.owner;
        const ksyn::spcm::svtg::VtgFilter filter1 = r.filter1;
        r = *partner->rec_;
        r.index = index;
        r.owner = owner;
        r.filter1 = filter1;
        r.panLeft = 255;
        // The right attenuation comes from the partner's driver state and not from its record,
        // where panRight was set to 255 as the first of a pair.
        r.panRight = static_cast<int16_t>(partner->attRight_);
        // Its own wave: the companion of the pair's wave record.
        Wave(k.companion ? k.companion : k.wave);
    } else {
        Delay();
        // Glide kinds 5 and 6 alone continue the previous note's amplitude envelope, while the
        // filter and pitch envelopes continue from kind 3 up. With kind 3 the amplitude envelope
        // therefore starts anew while the other two carry on.
        if ((k.glideKind == 5 || k.glideKind == 6) && k.glideFrom) AegKeyOnPrtm(*k.glideFrom);
        else Envelope();
        if (k.glideKind > 2 && k.glideFrom) CegKeyOnPrtm(*k.glideFrom);
        else CegKeyOn();
        Filter();
        if (k.glideKind > 2 && k.glideFrom) PegKeyOnPrtm(*k.glideFrom);
        else PitchEnvelope();
        Lfo();
        // The base is kept for later: a retune notice reruns only Pitch() and leaves basePitch_ as
        // it was set here or by ChgChNote.
        basePitch_ = BasePitch();
        rec_->pitch = static_cast<int16_t>(Pitch());
        Mixer();
        CurveOffset();
        rec_->level = static_cast<int16_t>(Level(255));
        rec_->levelRate = 80;
        randomPan_ = RandomPanWanted();
        PanKeyOn();
        rec_->panLeft = static_cast<int16_t>(attLeft_);
        rec_->panRight = static_cast<int16_t>(kind == kPairFirst ? 255 : attRight_);
        Sends();
        EqBands();
        Porta();
        Wave(k.wave);
    }
    // The model gets the record last, when both branches have filled in all its fields.
    model_->KeyOn(rec_);
}

// Turns the part's time into a rate: time 0 gives 127, the fastest, and time 100 gives 27.
int DRV_CH_C::PortaRate() const { return std::clamp(127 - Row(107), 0, 127); }

// The offset is the distance in cents from this note back to the start of the glide, which then
// runs to 0. From note 60 to 64 it is 6000 - 6400 = -400. If the previous channel still sounds and
// is itself 150 above its note, the start is 6150 and the offset -250, so the pitch does not jump.
void DRV_CH_C::Porta() {
    ksyn::spcm::svtg::VtgGlide g;
    if (k_.glideKind != 0) {
        const DRV_CH_C* p = k_.glideFrom;
        int source = k_.previousNote * 100;
        if (p && p->model_ && p->rec_ && p->GetChStatus() != 3)
            source = p->k_.shiftedNote * 100 + p->model_->GetGlideOffset(p->rec_);
        g.on = 1;
        g.offset = static_cast<int16_t>(std::clamp(source - k_.shiftedNote * 100, -12700, 12700));
        g.target = 0;
        g.rate = static_cast<int16_t>(std::clamp(127 - k_.glideTime, 0, 127));
    }
    rec_->glide = g;
}

// The old pitch and the current glide position must be read before k_ and the glide are
// overwritten. The pitch then moves to the new note at once, and the offset pulls the sound back
// to where it stood: a settled 60 moving to 62 gives 0 + 6000 - 6200 = -200.
void DRV_CH_C::ChgChNote(uint8_t note, uint8_t shiftedNote, uint8_t pitchNote, uint8_t cents, uint8_t glideTime) {
    if (!rec_ || !blockC_ || GetChStatus() == 3) return;
    const int before = k_.pitchNote * 100 + k_.cents;
    const int position = rec_->glide.on ? model_->GetGlideOffset(rec_) : 0;
    k_.previousNote = k_.shiftedNote;
    k_.note = note;
    k_.shiftedNote = shiftedNote;
    k_.pitchNote = pitchNote;
    k_.cents = cents;
    k_.glideTime = glideTime;
    basePitch_ = BasePitch();
    rec_->pitch = static_cast<int16_t>(Pitch());
    Send(VtgField::Pitch);
    // The glide restarts from the pitch that sounds now toward the new note.
    rec_->glide.on = 1;
    rec_->glide.offset = static_cast<int16_t>(std::clamp(position + before - (pitchNote * 100 + cents), -12700, 12700));
    rec_->glide.target = 0;
    rec_->glide.rate = static_cast<int16_t>(std::clamp(127 - glideTime, 0, 127));
    Send(VtgField::GlideOffset);
    Send(VtgField::GlideRate);
}

// Release rates are written before the model's key-off, so the release starts with values that fit
// the controllers now. AegKeyOff also sets released_, which lets later release notices through.
void DRV_CH_C::KeyOffCh() {
    if (!model_ || !rec_) return;
    if (blockC_ && GetChStatus() != 3) {
        AegKeyOff();
        CegKeyOff();
    }
    model_->KeyOff(rec_);
}

// Kinds 0, 2, 3 and 4 release at 112, the others at 126, the rate KeyOn uses for a record that
// still sounds.
void DRV_CH_C::DampCh(int kind) {
    if (!model_ || !rec_ || GetChStatus() == 3) return;
    const uint16_t release = (kind == 0 || kind == 2 || kind == 3 || kind == 4) ? 112 : 126;
    model_->Rebind(rec_, release);
}

// The offset is stored even when there is no note to update, but the next key-on replaces it with
// the one in its own DrvKeyOn.
void DRV_CH_C::SetChLevelOffset(int value) {
    k_.levelOffset = static_cast<int16_t>(std::clamp(value, -255, 255));
    if (!rec_ || !blockC_) return;
    rec_->level = static_cast<int16_t>(Level(0));
    Send(VtgField::Level);
}

void DRV_CH_C::ChgCh(int notice) {
    if (!rec_ || !blockC_ || GetChStatus() == 3) return;
    switch (notice) {
    case 0:  // level
        rec_->level = static_cast<int16_t>(Level(0));
        Send(VtgField::Level);
        break;
    case 1:  // pan
        // If the part has switched to or from random pan since the key-on, the sounding note keeps
        // its position.
        if (RandomPanWanted() != randomPan_) break;
        PanCompute();
        // Each half of a pair updates only its own side, so the other side stays at 255.
        if (kind_ != kPairSecond) {
            rec_->panLeft = static_cast<int16_t>(attLeft_);
            Send(VtgField::PanLeft);
        }
        if (kind_ != kPairFirst) {
            rec_->panRight = static_cast<int16_t>(attRight_);
            Send(VtgField::PanRight);
        }
        break;
    case 2: case 3: case 4: case 5:  // sends of routes 0-3
        Sends();
        // Sends() recomputes the routes, but only the one named is passed on: notice 4 gives Send0
        // + 2. This relies on the four send fields being consecutive.
        Send(static_cast<VtgField>(static_cast<int>(VtgField::Send0) + notice - 2));
        break;
    case 6:  // effect connection
        // Mixer() goes first because it renews the connection; sends, pan and level are then
        // recomputed after it. The two nested calls do not recurse further.
        Mixer();
        Sends();
        rec_->connection = connection_;
        Send(VtgField::Connection);
        ChgCh(1);
        ChgCh(0);
        break;
    case 7:  // retune
        rec_->pitch = static_cast<int16_t>(Pitch());
        Send(VtgField::Pitch);
        break;
    case 10: case 11: case 12: case 13: case 14: case 25: case 26: case 27:
        LfoChange(notice);
        break;
    case 8:  // cutoff
        // Type -1 means the note has no filter of its own, so there is nothing to update.
        if (dcfType_ < 0) break;
        rec_->filter.cutoff = static_cast<int16_t>(DcfCutoffSent());
        Send(VtgField::FilterCutoff);
        break;
    case 9:  // resonance
        if (dcfType_ < 0) break;
        rec_->filter.resonance = static_cast<int16_t>(DcfResonanceSent());
        Send(VtgField::FilterResonance);
        break;
    case 23:  // portamento time
        if (!rec_->glide.on) break;
        rec_->glide.rate = static_cast<int16_t>(PortaRate());
        Send(VtgField::GlideRate);
        break;
    case 15: case 16: case 17:  // envelope attack, decays, release
        // Notices 15 to 17 become 0 to 2, the numbering both envelope members use; PegChange below
        // takes the raw notice.
        AegChange(notice - 15);
        CegChange(notice - 15);
        break;
    case 19: case 20:  // pitch envelope attack, release
        PegChange(notice);
        break;
    case 18:  // damper pedal
        AegChange(3);
        break;
    case 22:  // part EQ
        EqChange();
        break;
    // 21 (the drum setup's EQ), 24 (channel pressure) and 28-30 change nothing.
    default: break;
    }
}
