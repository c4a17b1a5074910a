/*
 * Plays a piano voice together with its string resonance, key-off noise and pedal noise. VKPC_C
 * receives the notes and pedals and keeps a table with the strike time, held value and damper
 * value of each of the 128 notes. Its two sub-keys read that table: VKSRC_C adds resonance for
 * strings that are free to ring, VKKOF_C the sound of a key coming up. The table entry must
 * therefore be updated before a note or noise is started from it. A timer tick advances the common
 * clock, glides damper levels, ends slow pedal sweeps and lets released dampers settle.
 */
#include "sources_softsynth/keys/PianoKey.h"

#include "sources_softsynth/TgMain.h"
#include "sources_softsynth/VoiceLibrary.h"
#include "sources_softsynth/WaveTableFormat.h"
#include "sources_softsynth/keys/VoiceAssign.h"
#include "sources_softsynth/parts/Part.h"

#include <algorithm>

using namespace nwtbl;

namespace {

// From a poly count of 96 on, resonance and key-off noise are left out, while struck notes are
// still played.
constexpr int kRowSustain = 136, kAgeLimit = 1999, kBusyChannels = 96;

// Pedal-noise velocity and the sustain value applied, by the sweep's elapsed ticks (0-30).
constexpr uint8_t kPedalVelocity[31] = {127, 120, 112, 104, 96, 88, 80, 72, 64, 56, 48, 40, 32, 24, 16, 8,
                                        8,   8,   8,   8,   8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8};
// The slower the sweep, the less pedal is applied: 127 up to tick 14, 104 from 15, 88 from 20, 72
// from 25 and 64 from 29. No entry is below 64, so ApplySustain treats each as pedal down.
constexpr uint8_t kHalfPedalApply[31] = {127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127,
                                         127, 127, 127, 127, 104, 104, 104, 104, 104, 88,  88,
                                         88,  88,  88,  72,  72,  72,  72,  64,  64};

// The key-held value a released key leaves: 90 at velocity 0 falling to 0
// at velocity 96 and above (a fast release lets the damper fall at once).
int KeyHeldValue(int velocity) { return std::max(0, 90 - std::clamp(velocity, 0, 127) * 90 / 96); }

void PianoTick(void* user) { static_cast<VKPC_C*>(user)->Tick(); }

// Table bytes are read as signed eight-bit values, so 253 means -3.
int Signed(int byte) { return static_cast<int8_t>(static_cast<uint8_t>(byte)); }

}  // namespace

// --- sub-keys ---

const uint8_t* VKPC_SUB_C::DamperPosition(int note) const { return piano_ ? piano_->DamperPosition(note) : nullptr; }

// First collects the notes that held strings would sound in answer to this one, then starts them.
// Velocity 0 is how VKPC_C::NoteOn reports that no note key was started, and nothing resonates
// then.
void VKSRC_C::NoteOn(KeyNote n) {
    if (!piano_ || !aobj_ || !voice || n.velocity == 0) return;
    const int setting = piano_->resonanceSetting();
    if (Row(15) != 1 || piano_->Sustained() >= 64 || piano_->PolyCount() > kBusyChannels - 1 || setting > 254) return;
    if (first_ && first_->AttenuationMeasure() > 47) return;
    struct Resonance {
        int note, level;
        uint8_t sources[NKEY_C::kSources];
        int count;
    };
    Resonance found[NKEY_C::kSources];
    int count = 0, candidates = 0;
    // At most ten held strings are looked at, lowest note first, including those that turn out to
    // give no resonance. This limit also keeps found and each sources list within bounds.
    for (int other = 0; other < 128 && candidates < NKEY_C::kSources; ++other) {
        if (other == n.note) continue;
        const VKPC_C::NoteEntry& e = piano_->entry(other);
        // A string can ring if its key is down (held is 127) or the sostenuto pedal keeps it.
        if (!e.resonancePending && e.held != 127) continue;
        ++candidates;
        const int interval = other - n.note;
        if (interval < -63 || interval > 63) continue;
        const int offset = Signed(piano_->Table(kPnoResInterval1, interval + 64));
        // The interval's level is reduced by the velocity and note tables: 70 less 10 less 20
        // leaves 40. A result of zero or below gives no resonance.
        const int level = piano_->Table(kPnoResInterval2, interval + 64) - piano_->Table(kPnoResVelocity, n.velocity) -
                          piano_->Table(kPnoResNote, n.note);
        const int note = n.note + offset;
        if (level <= 0 || note < 0 || note > 127) continue;
        Resonance* r = nullptr;
        for (int i = 0; i < count && !r; ++i)
            if (found[i].note == note) r = &found[i];
        if (!r) {
            r = &found[count++];
            *r = {note, 0, {}, 0};
        }
        // Strings that lead to the same note share one resonance key, which takes the strongest
        // level and remembers all of them as sources.
        r->level = std::max(r->level, level);
        r->sources[r->count++] = static_cast<uint8_t>(other);
    }
    for (int i = 0; i < count; ++i) {
        // Quiet resonance notes at the front of the list make room first.
        while (first_ && first_->AttenuationMeasure() >= 32) RlsNkey(first_, 1);
        KeyOnRecord r;
        r.note = static_cast<uint8_t>(found[i].note);
        r.velocity = static_cast<uint8_t>(std::clamp(found[i].level, 1, 127));
        r.computedVelocity = static_cast<uint8_t>(r.velocity + 1);
        r.source = n.source;
        r.shiftedNote = r.elementNote = static_cast<uint8_t>(NoteShift(found[i].note));
        r.voice = voice;
        r.selector = kGroupResonance;
        r.classLevel[2] = static_cast<int16_t>(setting);
        NKEY_C* key = aobj_->GetFreeNkey();
        if (!key || key->KeyOn(this, r, NKEY_C::kNormal) != 0) continue;
        // Must follow KeyOn, which empties the source list. A key whose KeyOn failed is left
        // without an owner, so it needs no cleanup.
        for (int s = 0; s < found[i].count; ++s) key->sources[s] = found[i].sources[s];
        key->sources[found[i].count] = 255;
        Append(key);
    }
}

// A resonance lasts until its last source is released. With sources 48 and 55, releasing 48 leaves
// 55 in the list, and releasing 55 then keys the note off. That last source stays listed, hence
// the test for kReleased.
void VKSRC_C::NoteOff(KeyNote n) {
    for (NKEY_C* k = first_; k;) {
        // Fetched first because KeyOff may remove the key and wipe its links.
        NKEY_C* next = k->next;
        if (k->sources[0] == n.note && k->sources[1] == 255) {
            if (!(k->state & NKEY_C::kReleased)) k->KeyOff();
        } else {
            int w = 0;
            for (int r = 0; r < NKEY_C::kSources && k->sources[r] != 255; ++r)
                if (k->sources[r] != n.note) k->sources[w++] = k->sources[r];
            k->sources[w] = 255;
        }
        k = next;
    }
}

// Expects the piano key to have updated the note's entry already, since the level depends on its
// damper value and on the time since the strike.
void VKKOF_C::NoteOn(KeyNote n) {
    if (!piano_ || !aobj_ || !voice || n.velocity == 0 || piano_->keyOffNoise() == VKPC_C::kOff) return;
    if (piano_->PolyCount() >= kBusyChannels) return;
    const VKPC_C::NoteEntry& e = piano_->entry(n.note);
    // The unsigned difference is limited before it becomes an int, so a very long age cannot turn
    // negative.
    const int age = static_cast<int>(std::min<uint32_t>(piano_->tick() - e.struck, kAgeLimit));
    // Both tables lower the offset: values 20 and 30 give -40 - 30 = -70, to which the key-off
    // noise setting is added below.
    const int d = -2 * piano_->Table(kPnoKeyOffAge, VKPC_C::AgeIndex(age)) - piano_->Table(kPnoKeyOffDamper, e.damper);
    if (d >= 128) return;
    const uint8_t* rec = piano_->record();
    const bool early = rec && age < rec[kPnoKeyOffTime];
    KeyOnRecord r;
    r.note = n.note;
    r.velocity = n.velocity;
    r.computedVelocity = static_cast<uint8_t>(std::min(128, n.velocity + 1));
    r.source = n.source;
    r.shiftedNote = r.elementNote = static_cast<uint8_t>(NoteShift(n.note));
    r.voice = voice;
    r.selector = early ? kGroupShortKeyOff : kGroupKeyOff;
    // A short note selects a different element group, and its level goes to the class for flag
    // 0x20 instead of flag 0x02.
    r.classLevel[early ? 4 : 0] = static_cast<int16_t>(std::clamp(d + piano_->keyOffNoise(), -255, 255));
    NKEY_C* key = aobj_->GetFreeNkey();
    if (!key || key->KeyOn(this, r, NKEY_C::kPiano) != 0) return;
    // Set after KeyOn, because StartCkey overwrites the channel flags.
    for (int i = 0; i < key->channels(); ++i)
        if (CKEY_C* c = key->channel(i)) c->flags |= CKEY_C::kSecondary;
    Append(key);
}

// Gives these notes their key-off on the second tick after they start, unless they were released
// before that.
void VKKOF_C::Tick() {
    for (NKEY_C* k = first_; k;) {
        NKEY_C* next = k->next;
        if (!(k->state & NKEY_C::kReleased) && ++k->ticks >= 2) k->KeyOff();
        k = next;
    }
}

// --- the piano key ---

VKPC_C::VKPC_C() {
    piano = true;
    resonanceKey_.Bind(this);
    keyOffKey_.Bind(this);
}

void VKPC_C::Attach(PART_C* part, AOBJ_C* aobj, int index) {
    // A node still linked into the main object's list leaves it first.
    TgTimerList* list = aobj && aobj->main() ? aobj->main()->timerList() : nullptr;
    bool inList = false;
    if (list)
        for (TgTimerNode* n = list->first; n && !inList; n = n->next) inList = n == &timer_;
    if (inList) TimerStop(&timer_);
    // Wiping the node is allowed only once it has left the list; clearing a linked node would cut
    // off the nodes behind it.
    timer_ = TgTimerNode {};
    VKEYN_C::Attach(part, aobj, index);
    resonanceKey_.Attach(part, aobj, 2);
    keyOffKey_.Attach(part, aobj, 2);
    keyOffNoise_ = pedalNoise_ = resonance_ = kOff;
    record_ = nullptr;
    halfPedal_ = false;
    tick_ = sweepStart_ = 0;
    sustain_ = applied_ = last_[0] = last_[1] = 0;
    ResetNotes();
}

void VKPC_C::JoinTimer() {
    if (timer_.linked || !aobj_ || !aobj_->main()) return;
    TimerInit(&timer_, aobj_->main()->timerList());
    TimerStart(&timer_, &PianoTick, this, 1);
}

int VKPC_C::Sustained() const { return part_ ? std::clamp(part_->GetPrm(kRowSustain), 0, 127) : 0; }
int VKPC_C::PolyCount() const { return aobj_ ? aobj_->GetPolyCount() : 0; }

// Looks up the curve whose number the piano record holds at word. A missing record, voice or curve
// reads as 0, so the formulas using it simply lose that term.
int VKPC_C::Table(size_t word, int i) const {
    if (!record_ || !aobj_ || !aobj_->voices()) return 0;
    const PVD_C* pvd = aobj_->voices()->OwnerOfVce(voice);
    const uint8_t* row = pvd ? pvd->Curve(rd16(record_ + word)) : nullptr;
    return row ? row[std::clamp(i, 0, 127)] : 0;
}

// Compresses an age in ticks into a table index: one step per tick up to 70, then one per ten
// ticks. Age 100 gives 73, 640 gives 127, and anything longer stays at 127.
int VKPC_C::AgeIndex(int t) {
    if (t < 71) return std::max(t, 0);
    if (t <= 640) return 70 + (t - 70) / 10;
    return 127;
}

// With resonance 20 and table values 30 and 10 the level is 20 + 60 + 20 = 100. Callers limit it
// further to 127.
int VKPC_C::DamperLevel(int sustain, int age) const {
    const int base = (resonance_ == kOff || !record_) ? 0 : resonance_;
    return std::min(255, base + 2 * Table(kPnoSustainTable, sustain) + 2 * Table(kPnoAgeTable, AgeIndex(age)));
}

// Returns an address inside notes_, so a holder sees later changes and must not outlive this
// object.
const uint8_t* VKPC_C::DamperPosition(int note) const { return &notes_[note & 127].damper; }

// Puts every damper at the current sustain value. Unlike Recompute, it sends no change notice.
void VKPC_C::ResetNotes() {
    for (NoteEntry& e : notes_) e = {};
    sustain_ = Sustained();
    for (NoteEntry& e : notes_) e.damper = static_cast<uint8_t>(sustain_);
}

// 127 means the string is free, because its key is down or sostenuto holds it. Otherwise the
// larger of the sustain value and the remaining held value counts: sustain 40 with held 90 gives
// 90, then 45 and finally 40 as the held value settles.
void VKPC_C::Recompute(int i) {
    NoteEntry& e = notes_[i & 127];
    int d = 127;
    if (!e.pedalHeld && e.held != 127) {
        d = sustain_;
        if (e.held >= 1 && e.held <= 126 && e.held >= sustain_) d = e.held;
    }
    // Sustain runs this for all 128 notes, and this test limits the notices to the notes that
    // changed. The value is stored before the notice so that a receiver reads the new one.
    if (d == e.damper) return;
    e.damper = static_cast<uint8_t>(d);
    if (part_) part_->chgCh.NotifyEach(18, i & 127);
}

void VKPC_C::SetVoice(const uint8_t* v, int kind) {
    // Pending noise and glides are ended while voice and record_ still belong to the old sound.
    if (part_ && part_->currentKey() == this) {
        PortaCtrl(128);
        KeyOffNoise();
        keyOffKey_.AllSoundOff();
        ResetNotes();
    }
    voice = v;
    flags = (kind & 2) ? 0x98 : 0x08;
    const int s = Sustained();
    if (s >= 64) flags |= 0x40;
    const PVD_C* pvd = aobj_ && aobj_->voices() ? aobj_->voices()->OwnerOfVce(v) : nullptr;
    record_ = pvd ? pvd->SubRecord(v) : nullptr;
    bankFlag_ = Row(11) == 108 ? 0x80 : 0;
    GlideFlags(v);
    resonanceKey_.SetVoice(v, 0);
    keyOffKey_.SetVoice(v, 0);
    // Written after the sub-keys' SetVoice so that these flags are the ones that remain.
    resonanceKey_.flags = keyOffKey_.flags = 0x08;
    // The pedal history starts at the present position, so a voice change with the pedal down is
    // not taken for a pedal movement.
    last_[0] = last_[1] = applied_ = s;
    halfPedal_ = false;
    // The clock restarts, so the note table must be reset as well. A strike time from the old
    // count would lie ahead of tick_ and give a huge unsigned age.
    tick_ = 0;
    ResetNotes();
    JoinTimer();
}

// pending_ and pendingSustain_ are nonzero only while NoteOn is inside PlayNote, so they describe
// the note being started.
void VKPC_C::FillRecord(KeyOnRecord* r) {
    r->damper = pending_;
    r->sustainAtKeyOn = pendingSustain_;
    r->classLevel[3] = pending_;  // the damper elements start at the damper level
    // The damper-noise classes take the pedal-noise setting: flag 4 while
    // pedal noise is off (256: silent), flag 0x20 at its level otherwise.
    r->classLevel[pedalNoise_ == kOff ? 1 : 4] = static_cast<int16_t>(pedalNoise_);
}

void VKPC_C::NoteOn(KeyNote n) {
    if (!voice) return;
    int c;
    // Velocity 255 is a special case that skips Computed: the note plays at velocity 1, kept as 2
    // because computed velocities are stored plus one.
    if (n.velocity == 255) {
        n.velocity = 1;
        c = 2;
    } else if ((c = Computed(n.note, n.velocity)) == 0) {
        return;
    }
    // With this row set, repeated strikes of a note may overlap, and from the fourth one sounding
    // the quietest released one has its channels marked kSecondary. With it clear, earlier keys of
    // the same note are released before the new strike.
    if (Row(16) != 0) {
        int same = 0;
        NKEY_C* quietest = nullptr;
        for (NKEY_C* k = first_; k; k = k->next) {
            if (k->note != n.note) continue;
            ++same;
            if ((k->state & NKEY_C::kReleased) &&
                (!quietest || k->AttenuationMeasure() > quietest->AttenuationMeasure()))
                quietest = k;
        }
        if (same > 3 && quietest)
            for (int i = 0; i < quietest->channels(); ++i)
                if (CKEY_C* ch = quietest->channel(i)) ch->flags |= CKEY_C::kSecondary;
    } else {
        for (NKEY_C* k = first_; k;) {
            NKEY_C* next = k->next;
            if (k->note == n.note) RlsNkey(k, 2);
            k = next;
        }
    }
    const int s = Sustained();
    // With the pedal down and no sweep running, the note starts at the damper level for age 0.
    // Otherwise it starts at 0, and ApplySustain may set a level later.
    pending_ = static_cast<int16_t>((!halfPedal_ && s >= 64) ? std::clamp(DamperLevel(s, 0), -128, 127) : 0);
    pendingSustain_ = static_cast<uint8_t>(s >= 64 ? s : 0);
    // The entry is brought up to date before PlayNote because new channels are given the address
    // of its damper value.
    NoteEntry& e = notes_[n.note & 127];
    e.struck = tick_;
    e.struckVelocity = n.velocity;
    e.held = 127;
    Recompute(n.note);
    NKEY_C* key = PlayNote(n, c);
    pending_ = 0;
    pendingSustain_ = 0;
    // Comes after PlayNote, whose result decides whether there is a note to resonate with.
    resonanceKey_.NoteOn({n.note, static_cast<uint8_t>(key ? n.velocity : 0), n.source});
}

// Unreleased keys are counted before the base class releases one. If the same note is held twice,
// the first release leaves held at 127 and the string free; the last one sets a value by release
// velocity, such as 90 - 60 = 30 for velocity 64.
void VKPC_C::NoteOff(KeyNote n) {
    int unreleased = 0;
    for (NKEY_C* k = first_; k; k = k->next)
        if (!(k->state & NKEY_C::kReleased) && k->note == n.note) ++unreleased;
    NoteEntry& e = notes_[n.note & 127];
    if (unreleased > 0) {
        e.held = static_cast<uint8_t>(unreleased == 1 ? KeyHeldValue(n.velocity) : 127);
        // Must precede the key-off noise, which reads the new damper value from this entry.
        Recompute(n.note);
        // A key struck a moment ago keeps its strike velocity for the noise.
        const bool early = record_ && tick_ - e.struck < record_[kPnoKeyOffTime];
        const uint8_t noise = early ? e.struckVelocity : static_cast<uint8_t>(std::min<int>(n.velocity, 127));
        keyOffKey_.NoteOn({n.note, noise, n.source});
    }
    resonanceKey_.NoteOff(n);
    VKEYN_C::NoteOff(n);
    if (!first_ && part_ && part_->currentKey() != this) flags &= static_cast<uint8_t>(~0x08);
}

// Finds the unreleased pedal noise, which PedalNoise starts as note 0 with source 0, releases it
// and plays the matching key-off sound. It stops after one key, because KeyOff may have changed
// the list being walked.
void VKPC_C::KeyOffNoise() {
    for (NKEY_C* k = first_; k; k = k->next) {
        if ((k->state & NKEY_C::kReleased) || k->note != 0 || k->source != 0) continue;
        const uint8_t velocity = k->velocity;
        k->KeyOff();
        resonanceOffset = static_cast<int16_t>(PolyCount() < 96 ? keyOffNoise_ : kOff);
        keyOffKey_.NoteOn({0, velocity, 0});
        return;
    }
}

// Tells a slow pedal sweep from a quick press and returns the sustain value to apply, or 255 for
// none yet. A move from below 20 into 20 to 107 starts a sweep. If it starts at tick 100 and the
// pedal passes 108 at tick 118, index 18 gives noise velocity 8 and an applied value of 104.
// Falling to 20 or less cancels the sweep.
int VKPC_C::HalfPedal(int v) {
    const int previous = last_[0];
    last_[1] = last_[0];
    last_[0] = v;
    if (halfPedal_) {
        if (v < 108) {
            if (v <= 20) halfPedal_ = false;
            return 255;
        }
        halfPedal_ = false;
        const int i = static_cast<int>(std::min<uint32_t>(tick_ - sweepStart_, 30));
        PedalNoise(i, v);
        return kHalfPedalApply[i];
    }
    if (previous < 20 && v >= 20 && v <= 107) {
        halfPedal_ = true;
        sweepStart_ = tick_;
        return 255;
    }
    // A jump past 108 without a sweep counts as the fastest press: noise velocity 127 and full
    // sustain.
    if (v >= 108 && previous < 108) {
        PedalNoise(0, v);
        return kHalfPedalApply[0];
    }
    return v;
}

void VKPC_C::ApplySustain(int v) {
    const int before = applied_;
    applied_ = v;
    if (v < 64) {
        flags &= static_cast<uint8_t>(~0x40);
        // Compares with the last applied value, so a pedal that pauses between 20 and 63 still
        // triggers this once it drops below 20.
        if (before >= 20 && v < 20) {
            KeyOffNoise();
            // The record byte is centred on 127: 127 leaves the levels alone and 100 lowers them
            // by 54. Tick then glides each note to its new level.
            const int correction = record_ ? record_[kPnoDamperRelease] * 2 - 254 : 0;
            for (NKEY_C* k = first_; k; k = k->next)
                k->damperLevel = static_cast<int16_t>(std::clamp(k->damperLevel + correction, -128, 127));
        }
        return;
    }
    flags |= 0x40;
    for (NKEY_C* k = first_; k; k = k->next) {
        // Each note takes its pedal-down level once; a nonzero sustainAtKeyOn shows that it
        // already has one.
        if (k->sustainAtKeyOn) continue;
        const int age = static_cast<int>(std::min<uint32_t>(tick_ - notes_[k->note & 127].struck, kAgeLimit));
        k->damperLevel = static_cast<int16_t>(std::clamp(DamperLevel(v, age), -128, 127));
        k->sustainAtKeyOn = static_cast<uint8_t>(v);
    }
}

void VKPC_C::Sustain(int value) {
    sustain_ = std::clamp(value, 0, 127);
    // The dampers follow the raw pedal position at once, while the value passed to ApplySustain is
    // first filtered by HalfPedal.
    for (int i = 0; i < 128; ++i) Recompute(i);
    if (voice && part_ && part_->currentKey() == this) {
        const int apply = HalfPedal(sustain_);
        if (apply != 255) ApplySustain(apply);
    }
    VKEYN_C::Sustain(value);
}

void VKPC_C::PedalNoise(int index, int s) {
    if (pedalNoise_ == kOff || !aobj_ || !voice) return;
    index = std::clamp(index, 0, 30);
    KeyOnRecord r;
    r.note = 0;
    r.velocity = kPedalVelocity[index];
    r.computedVelocity = static_cast<uint8_t>(r.velocity + 1);
    r.shiftedNote = r.elementNote = 0;
    r.voice = voice;
    r.selector = kGroupPedal;
    r.classLevel[6] = static_cast<int16_t>(pedalNoise_);
    // Keeps the ApplySustain call that follows a pedal press from giving the noise note a damper
    // level of its own.
    r.sustainAtKeyOn = static_cast<uint8_t>(s >= 64 ? s : 0);
    NKEY_C* key = aobj_->GetFreeNkey();
    if (!key || key->KeyOn(this, r, NKEY_C::kPiano) != 0) return;
    Append(key);
}

void VKPC_C::Tick() {
    ++tick_;
    // The pedal stayed between the thresholds too long to count as a press, so its actual position
    // is applied. From 64 up it also makes the softest pedal noise.
    if (halfPedal_ && tick_ - sweepStart_ > 30) {
        halfPedal_ = false;
        if (last_[0] >= 64) PedalNoise(30, last_[0]);
        ApplySustain(last_[0]);
    }
    // A divisor of zero is read as 1, which reaches the target in one step.
    const int rise = record_ && record_[kPnoRiseDivisor] ? record_[kPnoRiseDivisor] : 1;
    const int fall = record_ && record_[kPnoFallDivisor] ? record_[kPnoFallDivisor] : 1;
    for (NKEY_C* k = first_; k; k = k->next) {
        const int diff = k->damperLevel - k->damperCurrent;
        if (diff == 0) continue;
        // Each step is a fraction of what remains, but at least 1, so the target is reached
        // exactly. A difference of 50 with divisor 8 moves by 6, then 44 moves by 5.
        const int step = diff > 0 ? std::max(1, diff / rise) : std::min(-1, diff / fall);
        k->damperCurrent = static_cast<int16_t>(k->damperCurrent + step);
        // Flag 0x10 marks the elements that FillRecord started at the damper level through
        // classLevel[3].
        k->SetChOffset(k->damperCurrent, 0x10);
    }
    keyOffKey_.Tick();
    if (tick_ % 20 != 0) return;
    // Released strings' dampers settle, also after their note keys ended
    // (a held key keeps the value 127).
    for (int i = 0; i < 128; ++i) {
        NoteEntry& e = notes_[i];
        if (e.held < 1 || e.held > 126) continue;
        // Loses 45 every 20 ticks, so the highest released value, 90, is gone after two rounds.
        e.held = static_cast<uint8_t>(e.held < 46 ? 0 : e.held - 45);
        Recompute(i);
    }
}

void VKPC_C::AllNotesOff() {
    VKEY_BASE_C::AllNotesOff();
    keyOffKey_.AllNotesOff();
    for (NoteEntry& e : notes_) e.pedalHeld = e.resonancePending = false;
}

void VKPC_C::AllSoundOff() {
    VKEY_BASE_C::AllSoundOff();
    keyOffKey_.AllSoundOff();
    resonanceKey_.AllSoundOff();
    ResetNotes();
}

void VKPC_C::Sostenuto(int v) {
    VKEY_BASE_C::Sostenuto(v);
    for (NKEY_C* k = first_; k; k = k->next) {
        NoteEntry& e = notes_[k->note & 127];
        if (v >= 64 && !(k->state & NKEY_C::kReleased)) {
            // resonancePending keeps the string a candidate for resonance after its key comes up,
            // for as long as the pedal holds it.
            e.pedalHeld = e.resonancePending = true;
            Recompute(k->note);
        }
    }
    // Goes through the note table rather than the key list, because a held string's note key may
    // have ended already.
    if (v < 64)
        for (int i = 0; i < 128; ++i)
            if (notes_[i].pedalHeld) {
                notes_[i].pedalHeld = notes_[i].resonancePending = false;
                Recompute(i);
            }
}

void VKPC_C::Deactivate() {
    PortaCtrl(128);
    active = false;
    if (!first_) flags &= static_cast<uint8_t>(~0x08);
    KeyOffNoise();
    ResetNotes();
    // No damper glide or settling runs from here on; SetVoice joins the timer again.
    TimerStop(&timer_);
}

void VKPC_C::RlsNkey(NKEY_C* key, int mode) {
    // Mode 6 reports a key without channels. A string that has died away under a held key or
    // sostenuto keeps its note key, because NoteOff counts unreleased keys to decide on the
    // key-off noise. Once the key is up and sostenuto has let go, KeyOff asks again and the
    // request passes.
    if (mode == 6 && key && !((key->state & NKEY_C::kReleased) && !(key->state & NKEY_C::kSostenuto))) return;
    VKEY_BASE_C::RlsNkey(key, mode);
}

bool VKPC_C::HasNotes() const { return first_ || resonanceKey_.HasNotes() || keyOffKey_.HasNotes(); }

void VKPC_C::Setting(int setting, int v) {
    if (setting < 0 || setting > 2) return;
    // Zero switches the sound off; otherwise higher settings give lower offsets: 1 gives 126, 64
    // gives 0 and 72 gives -16. Setting 2 may go on to 80, which gives -32.
    const int value = v == 0 ? kOff : (64 - std::min(v, setting == 2 ? 80 : 72)) * 2;
    if (setting == 0) resonance_ = value;
    else if (setting == 1) pedalNoise_ = value;
    else keyOffNoise_ = resonanceOffset = static_cast<int16_t>(value);  // the key-off elements' level too
}
