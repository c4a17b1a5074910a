/*
 * Starts, glides, releases and removes notes, from a key-on record down to the channel drivers.
 * StartElements picks the voice's elements, finds their waves, reserves channels and starts one
 * CKEY_C on each; the note key keeps the channel pointers and each channel points back through
 * parent. A channel stays in its part's change list from StartCkey until Leave. Pedals only set
 * state bits that KeyOff, Sustain and Sostenuto consult, so a held release is carried out later by
 * calling KeyOff again. attached_ counts the channels still held, and when RlsCkey brings it to
 * zero the owner is normally asked to drop the note.
 */
#include "sources_softsynth/keys/NoteKey.h"

#include "sources_softsynth/TgMain.h"
#include "sources_softsynth/VoiceLibrary.h"
#include "sources_softsynth/WaveTableFormat.h"
#include "sources_softsynth/keys/VoiceAssign.h"
#include "sources_softsynth/keys/VoiceKey.h"
#include "sources_softsynth/parts/Part.h"

#include <algorithm>

using namespace nwtbl;

namespace {
// Reads the low seven bits as a signed number and ignores the top bit: 0x3F gives 63, 0x40 gives
// -64 and 0x7F gives -1.
int Signed7(uint8_t b) {
    b &= 0x7F;
    return b < 64 ? b : b - 128;
}
}  // namespace

// Scales the distance from the centre by the follow percentage and splits it into a note and 0 to
// 99 hundredths above it. With centre 60 and follow 1 (50 percent), note 63 gives 61 and 50, and
// note 57 gives 58 and 50. A null record, or a follow value that no branch handles, leaves the
// clamped note unchanged.
void KeyPitch(const uint8_t* keyRange, int note, uint8_t* pitch, uint8_t* hundredths) {
    note = std::clamp(note, 0, 127);
    const int centre = keyRange ? static_cast<int8_t>(keyRange[kKrCentre]) : 60;
    const int follow = keyRange ? keyRange[kKrFollow] & (7 | kFollowByShare) : 0;
    static constexpr int kPercent[6] = {100, 50, 20, 10, 5, 0};
    int p = note, h = 0;
    if (follow == 5) {
        p = centre;
    } else if ((follow >= 1 && follow <= 4) || follow == kFollowByShare) {
        const int share = follow == kFollowByShare ? std::min<int>(keyRange[kKrFollowShare], kMaxFollowShare)
                                                   : kPercent[follow];
        const int x = (note - centre) * share;  // hundredths of a semitone
        if (x >= 0) {
            p = centre + x / 100;
            h = x % 100;
        } else {
            // Division truncates toward zero, but the hundredths must count upward from the pitch,
            // so a negative distance is rounded down by hand: -150 becomes two notes below the
            // centre plus 50.
            const int r = (-x) % 100;
            p = centre - (-x) / 100 - (r ? 1 : 0);
            h = r ? 100 - r : 0;  // remainder 0: the pitch is exact
        }
    }
    *pitch = static_cast<uint8_t>(std::clamp(p, 0, 127));
    *hundredths = static_cast<uint8_t>(h);
}

// --- channel keys ---

void CKEY_C::InitCkey(AOBJ_C* aobj, ksyn::spcm::svtg::SQV048::CSvtgModel* model, DrvShared* shared, int i) {
    aobj_ = aobj;
    index = i;
    parent = nullptr;
    part = nullptr;
    flags = 0;
    drv.Init(model, shared, i);
}

// The driver is keyed on before a fast release keys it off, so a key-off element starts out
// already in its release. Joining the part's change list comes last, when the driver is ready to
// take notices.
void CKEY_C::StartCkey(CKEY_C* partner, NKEY_C* nkey, PART_C* p, const DrvKeyOn& k, uint8_t f) {
    parent = nkey;
    part = p;
    flags = f;
    note = k.note;
    levelOffset = k.levelOffset;
    pitchNote = k.pitchNote;
    hundredths = k.cents;
    if (k.fastRelease) flags |= kKeyOff | kNoDriverOff;
    if (k.drum) flags |= kDrumPitch;
    // The second channel of a pair must carry both pair flags. With kPairSecond alone it would be
    // started as a plain channel.
    const int kind = !(f & kPairFirst) ? DRV_CH_C::kPlain : (f & kPairSecond) ? DRV_CH_C::kPairSecond
                                                                               : DRV_CH_C::kPairFirst;
    drv.KeyOn(k, kind, partner ? &partner->drv : nullptr);
    if (k.fastRelease) drv.KeyOffCh();
    if (part) part->chgCh.Append(this);
}

void CKEY_C::ChgCh(int n, int) { drv.ChgCh(n); }

// The channel must leave the change list while part is still set. Clearing parent marks it as
// gone, which is what Damp and ReleaseCkey test.
void CKEY_C::Leave() {
    if (part) part->chgCh.Remove(this);
    if (aobj_) aobj_->LnkNucc(this);
    parent = nullptr;
    part = nullptr;
}

// A null parent means the channel has already left, so a repeated call cannot link it back twice.
// Modes outside 0 to 5, such as 6, damp with kind 2.
void CKEY_C::Damp(int mode) {
    if (!parent) return;
    if (mode != 3) {
        static constexpr int kKind[6] = {2, 3, 4, 2, 2, 0};
        drv.DampCh(mode >= 0 && mode <= 5 ? kKind[mode] : 2);
    }
    Leave();
}

void CKEY_C::ReleaseCkey(int mode) {
    if (!parent) return;
    static constexpr int kKind[6] = {2, 3, 4, 1, 2, 0};
    drv.DampCh(mode >= 0 && mode <= 5 ? kKind[mode] : 2);
    Leave();
}

void CKEY_C::CkeyKeyOff() {
    flags |= kKeyOff;
    drv.KeyOffCh();
}

// The element, level offset and change-list membership stay as they are; only the parent and the
// pitch change. Drum channels take the shifted note directly, without element shift or key range,
// matching what StartElements does for drums.
void CKEY_C::LegatoCkey(NKEY_C* nkey, const KeyOnRecord& r) {
    parent = nkey;
    note = r.note;
    if (flags & kDrumPitch) {
        pitchNote = r.shiftedNote;
        hundredths = 0;
    } else {
        const uint8_t* e = drv.element();
        const int shift = e ? Signed7(e[kElmShift]) : 0;
        KeyPitch(drv.keyRange(), std::clamp(r.shiftedNote + shift, 0, 127), &pitchNote, &hundredths);
    }
    drv.ChgChNote(r.note, r.shiftedNote, pitchNote, hundredths, r.glideTime);
}

void CKEY_C::SetCkeyOffset(int value) {
    const auto v = static_cast<int16_t>(std::clamp(value, -255, 255));
    // An unchanged offset stops here, so repeated calls do not reach the driver.
    if (v == levelOffset) return;
    levelOffset = v;
    drv.SetChLevelOffset(v);
}

// --- note keys ---

void NKEY_C::Clear() {
    // Forgets the channels without releasing them, so callers must have released or handed them on
    // first. Resetting an element puts 255 in first and second, which means no channel. Owner,
    // state and list links are not touched.
    elementCount_ = channelCount_ = attached_ = 0;
    for (CKEY_C*& c : ch_) c = nullptr;
    for (Element& e : el_) e = {};
}

int NKEY_C::KeyOn(VKEY_BASE_C* ow, const KeyOnRecord& r, Type t) {
    if (r.glideKind == 7) {
        if (KeyOnLegato(ow, r, t) == 0) return 0;
        // Nothing sounds to take over (a note that only stands in the list):
        // the note starts, gliding from the previous one.
        KeyOnRecord glide = r;
        glide.glideKind = 5;
        glide.previousKey = nullptr;
        // The kind is now 5, so this call cannot enter the legato branch again.
        return KeyOn(ow, glide, t);
    }
    Clear();
    owner = ow;
    type = t;
    note = r.note;
    velocity = r.velocity;
    computedVelocity = r.computedVelocity;
    shiftedNote = r.shiftedNote;
    source = r.source;
    voice = r.voice;
    drum = r.drum;
    state = (ow && (ow->flags & 0x20)) ? kMayHold : 0;
    ticks = 0;
    // Level and current value start equal, so the piano key's tick has no step to make until
    // damperLevel moves.
    damperLevel = damperCurrent = static_cast<int16_t>(std::clamp<int>(r.damper, -128, 127));
    sustainAtKeyOn = r.sustainAtKeyOn;
    sources[0] = 255;
    if (StartElements(r, 0) <= 0) {
        Clear();
        owner = nullptr;
        state = 0;
        return -1;
    }
    return 0;
}

// Succeeds only if the previous key is another key of the same owner with channels still attached.
// On -1 this key has been cleared but src is unchanged, and KeyOn then starts the note normally.
int NKEY_C::KeyOnLegato(VKEY_BASE_C* ow, const KeyOnRecord& r, Type t) {
    NKEY_C* src = r.previousKey;
    Clear();
    if (!src || src == this || src->owner != ow || src->attached_ == 0) return -1;
    owner = ow;
    type = t;
    note = r.note;
    shiftedNote = r.shiftedNote;
    source = r.source;
    // Assigning through the base class copies that part alone, so owner, links and state remain
    // this key's own. Velocity, voice and drum come from the previous key, not from the record.
    static_cast<NKeySound&>(*this) = *src;
    // A new note: held anew, whatever held or released the previous one.
    state = (ow && (ow->flags & 0x20)) ? kMayHold : 0;
    // The release times copied with the elements are measured against ticks, so a key-off type
    // note has to carry its count along.
    ticks = src->type == kKeyOffType ? src->ticks : 0;
    static_cast<NKeyElements&>(*this) = static_cast<const NKeyElements&>(*src);
    for (CKEY_C* ch : ch_)
        if (ch) ch->LegatoCkey(this, r);
    // The channels already point to this key. Once src is emptied, removing it cannot damp them,
    // and a KeyOff that reaches its attached_ test asks the owner to drop it.
    src->Clear();
    return 0;
}

// Works in three passes: choose elements and count channels, reserve them all at once, then start
// as many as the reservation covers. Returns the number started, 0 if the voice, its elements or
// the channels are lacking.
int NKEY_C::StartElements(const KeyOnRecord& r, int from) {
    const Type t = type;
    if (!aobj_ || !owner || !owner->part()) return 0;
    PART_C* part = owner->part();
    const VCE_LIB* lib = aobj_->voices();
    const PVD_C* pvd = lib ? lib->OwnerOfVce(r.voice) : nullptr;
    if (!pvd) return 0;
    // The voice may answer with up to 32 elements; a note key holds 16.
    SelectedElement sel[kMaxElementsPerVoice];
    TgCondition cond;
    cond.mask = r.selector;
    const int velocity = std::clamp(r.computedVelocity - 1, 1, 127);
    const int found = pvd->SelectElements(r.voice, r.elementNote, velocity, cond, sel, kMaxElementsPerVoice);
    struct Pending {
        const SelectedElement* sel;
        FoundWave wave;
        int channels;
    };
    Pending pend[kMaxElements];
    int count = 0, need = 0;
    for (int i = 0; i < found && from + count < kMaxElements; ++i) {
        FoundWave w;
        // An element without a wave is passed over and takes up none of the 16 places.
        if (lib->wd.FindWave(rd16(sel[i].wave + kWeList), r.elementNote, velocity, &w) != 0 || !w.wave) continue;
        const int channels = (w.companion || sel[i].element[kElmChannels] == 2) ? 2 : 1;
        // The first element that does not fit ends the search, even if a later one needing a
        // single channel would fit.
        if (channelCount_ + need + channels > kMaxChannels) break;
        pend[count++] = {&sel[i], w, channels};
        need += channels;
    }
    if (count == 0) return 0;
    CKEY_C* got[kMaxChannels] = {};
    const int have = aobj_->Reserve(need, part, got);
    int used = 0, started = 0;
    for (int i = 0; i < count; ++i) {
        const Pending& p = pend[i];
        // A pair is started whole or not at all. With a single and then a pair wanted but two
        // channels reserved, the single starts, the pair would need 1 + 2, and the spare channel
        // goes back below.
        if (used + p.channels > have) break;  // the rest get no channel
        const uint8_t* e = p.sel->element;
        DrvKeyOn k;
        k.part = part;
        k.pvd = pvd;
        k.waveData = aobj_->waveData();
        k.voice = r.voice;
        k.element = e;
        k.waveEntry = p.sel->wave;
        k.wave = p.wave.wave;
        k.companion = p.wave.companion;
        k.drum = r.drum;
        k.note = r.note;
        k.velocity = static_cast<uint8_t>(velocity);
        k.fastRelease = r.fastRelease;
        k.glideKind = r.glideKind;
        k.glideTime = r.glideTime;
        k.previousNote = r.previousNote;
        k.shiftedNote = r.shiftedNote;
        if (t == kPiano) {
            // Both are addresses, not copies: one points into the piano key's note table, the
            // other at this key's own field. Later changes there can be read without another call.
            k.damperPosition = owner->DamperPosition(r.note);
            k.damperByte = &damperCurrent;
        }
        // The glide starts from the previous key's channel at the same position. If that key had
        // fewer channels, channel() returns null and glideFrom is left unset.
        if (r.glideKind && r.previousKey)
            if (const CKEY_C* from = r.previousKey->channel(channelCount_)) k.glideFrom = &from->drv;
        const int shift = Signed7(e[kElmShift]);
        k.key = static_cast<uint8_t>(std::clamp(r.shiftedNote + shift, 0, 127));
        if (r.drum) {
            k.pitchNote = r.shiftedNote;
            k.cents = 0;
        } else {
            KeyPitch(pvd->KeyRange(p.sel->wave), r.shiftedNote + shift, &k.pitchNote, &k.cents);
        }
        // Element level offset by the first matching class flag.
        const uint8_t ef = e[kElmFlags];
        // The order of the tests decides when several flags are set. Flags 0x11 take classLevel[3]
        // for 0x10, and resonanceOffset for 0x01 is not used.
        int level = 0;
        if (ef & 0x06) level = r.classLevel[(ef & 0x02) ? 0 : 1];
        else if (ef & 0x18) level = r.classLevel[(ef & 0x08) ? 2 : 3];
        else if (ef & 0x60) level = r.classLevel[(ef & 0x20) ? 4 : 5];
        else if (ef & 0x80) level = r.classLevel[6];
        else if (ef & 0x01) level = owner->resonanceOffset;
        k.levelOffset = static_cast<int16_t>(std::clamp(level + owner->baseOffset, -255, 255));
        Element& el = el_[from + started];
        el = {};
        el.flags = ef;
        el.first = static_cast<uint8_t>(channelCount_);
        if (p.channels == 2) {
            el.pair = 0x80;
            CKEY_C* a = got[used++];
            CKEY_C* b = got[used++];
            ch_[channelCount_++] = a;
            ch_[channelCount_++] = b;
            el.second = static_cast<uint8_t>(channelCount_ - 1);
            // The first half must be started before the second, which is given the first one's
            // driver as partner.
            a->StartCkey(nullptr, this, part, k, CKEY_C::kPairFirst);
            b->StartCkey(a, this, part, k, CKEY_C::kPairFirst | CKEY_C::kPairSecond);
            attached_ += 2;
        } else {
            CKEY_C* a = got[used++];
            ch_[channelCount_++] = a;
            a->StartCkey(nullptr, this, part, k, 0);
            attached_ += 1;
        }
        // A key held 40 ticks with an element value of 10 gives 50, and Tick keys the element off
        // when ticks reaches 51.
        if (r.fastRelease && e[kElmKeyOffRelease]) el.release = static_cast<int32_t>(r.fastRelease + e[kElmKeyOffRelease]);
        ++started;
    }
    // Channels reserved for elements that could not start go back.
    for (int i = used; i < have; ++i) {
        // These channels never went through StartCkey and have no change-list entry to remove, so
        // they are returned directly instead of through Leave.
        got[i]->drv.DampCh(1);
        aobj_->LnkNucc(got[i]);
    }
    elementCount_ = from + started;
    if (started > 0) aobj_->StartVoices();
    return started;
}

// Sets kReleased before the pedal tests, so a held note remembers that its key is up. Sustain and
// Sostenuto call this again when they let go, and the other pedal is then tested afresh. Channels
// stay attached after their key-off and leave through RlsCkey.
void NKEY_C::KeyOff() {
    state |= kReleased;
    if ((state & kMayHold) && owner && owner->part() && owner->part()->GetPrm(136) >= 64) {
        state |= kSustained;
        return;
    }
    if (state & kSostenuto) return;
    if (attached_ == 0) {
        if (owner) owner->RlsNkey(this, 6);
        return;
    }
    for (int i = 0; i < channelCount_; ++i)
        if (ch_[i]) ch_[i]->CkeyKeyOff();
}

// Marks the channels as released without keying off their drivers, and ignores both pedals.
void NKEY_C::KeyOffMark() {
    state |= kReleased;
    if (attached_ == 0) {
        if (owner) owner->RlsNkey(this, 6);
        return;
    }
    for (int i = 0; i < channelCount_; ++i)
        if (ch_[i]) ch_[i]->flags |= CKEY_C::kKeyOff | CKEY_C::kNoDriverOff;
}

void NKEY_C::Sustain(int value) {
    if (value <= 63 && (state & kSustained)) {
        // The bit is cleared first, but KeyOff reads row 136 again. The part must already hold the
        // new value, or the note would be sustained once more.
        state &= static_cast<uint8_t>(~kSustained);
        KeyOff();
    }
}

void NKEY_C::Sostenuto(bool on) {
    if (on) {
        state |= kSostenuto;
        return;
    }
    state &= static_cast<uint8_t>(~kSostenuto);
    if (state & kReleased) KeyOff();
}

void NKEY_C::Remove(int mode) {
    const int n = channelCount_;
    // The counts are zeroed before the channels go, so the key already looks empty during the
    // release; n keeps the old count for the loop. Mode 6 means no channel is left to release.
    elementCount_ = channelCount_ = attached_ = 0;
    bool released = false;
    if (mode != 6)
        for (int i = 0; i < n; ++i)
            if (ch_[i]) {
                ch_[i]->ReleaseCkey(mode);
                released = true;
            }
    if (released && aobj_) aobj_->FlushVoices();
    state = 0;
    owner = nullptr;
    // The links are wiped here, so a caller walking the list must fetch next beforehand.
    prev = next = nullptr;
    Clear();
}

// Mode 4 keys the channels off regardless of pedals and keeps the note key in place. Other modes
// hand it to the owner for release.
void NKEY_C::Kill(int mode) {
    if (mode == 4) {
        state |= kKept;
        for (int i = 0; i < channelCount_; ++i)
            if (ch_[i]) ch_[i]->CkeyKeyOff();
        return;
    }
    state |= kKilled;
    if (owner) owner->RlsNkey(this, mode);
}

void NKEY_C::RlsCkey(CKEY_C* ck, int mode) {
    for (int i = 0; i < channelCount_; ++i) {
        if (ch_[i] != ck) continue;
        ck->Damp(mode);
        ch_[i] = nullptr;
        if (--attached_ <= 0) {
            attached_ = 0;
            // A kept key that is not yet released stays without channels until its KeyOff finds
            // attached_ at zero. RlsNkey comes last because it may clear this key.
            if ((state & 0x81) != kKept && owner) owner->RlsNkey(this, 6);
        }
        return;
    }
    // Not one of ours: nothing to release here.
}

// Sets the offset rather than adding to it: base -20 and value 30 give 10 on elements matching the
// mask. Mask 0xFFFF ignores value and returns every element to the base.
void NKEY_C::SetChOffset(int value, int mask) {
    const int base = owner ? owner->baseOffset : 0;
    const int v = std::clamp(base + value, -255, 255);
    for (int e = 0; e < elementCount_; ++e) {
        const Element& el = el_[e];
        if (mask != 0xFFFF && !(el.flags & mask)) continue;
        const int off = mask == 0xFFFF ? base : v;
        for (uint8_t c : {el.first, el.second})
            if (c < kMaxChannels && ch_[c]) ch_[c]->SetCkeyOffset(off);
    }
}

void NKEY_C::Tick() {
    ++ticks;
    if (!(state & kReleased)) return;
    for (int e = 0; e < elementCount_; ++e) {
        Element& el = el_[e];
        if (!(el.flags & 0x01) || el.release < 0 || static_cast<uint32_t>(el.release) >= ticks) continue;
        for (uint8_t c : {el.first, el.second})
            if (c < kMaxChannels && ch_[c]) ch_[c]->CkeyKeyOff();
        // Marks the element as done, so it is keyed off once.
        el.release = -1;
    }
}

int NKEY_C::AttenuationMeasure() const {
    // A higher result means a quieter note. Score 20 with attenuation 80 gives 20 + 60 = 80,
    // halved to 40.
    int best = 512;
    for (int i = 0; i < channelCount_; ++i)
        if (ch_[i]) best = std::min(best, ch_[i]->score + 3 * ch_[i]->drv.attenuation() / 4);
    return best >= 512 ? 255 : best / 2;
}
