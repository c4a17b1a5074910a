/*
 * Turns a part's note events into note keys, kept per voice key on a doubly linked list in playing
 * order. NoteOn scales the velocity, releases the keys the new note replaces, fills a KeyOnRecord
 * and starts a key from the AOBJ_C pool; the key joins the list only once KeyOn has succeeded.
 * NoteOff and the pedal methods then find their keys by walking that list. The base class owns the
 * list, the normal key adds mono play, glides and note replay, and the drum key adds per-note
 * settings and alternate groups. Loops that may release a key read its next pointer first, because
 * RlsNkey clears the links.
 */
#include "sources_softsynth/keys/VoiceKey.h"

#include "sources_softsynth/TgMain.h"
#include "sources_softsynth/VoiceLibrary.h"
#include "sources_softsynth/WaveTableFormat.h"
#include "sources_softsynth/keys/VoiceAssign.h"
#include "sources_softsynth/parts/Part.h"

#include <algorithm>
#include <cstdlib>

using namespace nwtbl;

// --- common ---

int VKEY_BASE_C::Row(int n) const { return part_ ? part_->GetPrm(n) : 0; }

// Bit 1 of kind sets flag 0x80, which makes the normal key start its notes as kKeyOffType. Note
// 128 is out of range for PortaCtrl, which VKEYN_C takes as an order to drop the pending
// portamento notes.
void VKEY_BASE_C::SetVoice(const uint8_t* v, int kind) {
    voice = v;
    flags = (kind & 2) ? 0x88 : 0x08;
    if (v && (v[kVceHold] >> 4) == 3) flags |= 0x20;
    GlideFlags(v);
    PortaCtrl(128);
}

void VKEY_BASE_C::GlideFlags(const uint8_t* v) {
    glideFromLast_ = v && (v[kVceHold] & 1);
    legato_ = v && (v[kVceHold] & 2);
}

// Answers 0 when the note must not sound, which is unambiguous because played notes are clamped to
// 2..128. With depth 64 and offset 64, velocity 100 gives 128 + 100 - 127 = 101; depth 32 halves
// the velocity first and gives 51.
int VKEY_BASE_C::Computed(int note, int velocity) const {
    if (velocity < Row(112) || velocity > Row(113) || note < Row(25) || note > Row(26)) return 0;
    int v = velocity;
    const VCE_LIB* lib = aobj_ ? aobj_->voices() : nullptr;
    const PVD_C* pvd = lib ? lib->OwnerOfVce(voice) : nullptr;
    if (const uint8_t* curve = pvd ? pvd->VelocityCurve(voice) : nullptr) {
        const int c = curve[std::clamp(velocity, 0, 127)];
        // A curve value of 0 becomes 1 and one with the top bit set becomes 127, so v stays within
        // 1..127 whatever the curve holds.
        v = c == 0 ? 1 : (c & 0x80) ? 127 : c;
    }
    const int d = Row(22), o = Row(23);
    const int t = d == 64 ? v : d * v / 64;
    return std::clamp(2 * o + t - 127, 2, 128);
}

// Both the row and the group transpose are centred on 64, hence the 128 taken off. A result
// outside 0..127 is folded back by octaves, so 130 plays as 118 and keeps its pitch class.
int VKEY_BASE_C::NoteShift(int note) const {
    int transpose = part_ ? part_->GroupGet(3, 6) : 64;
    if (transpose < 0 || transpose > 127) transpose = 64;
    int n = Row(18) + note + transpose - 128;
    while (n >= 128) n -= 12;
    while (n < 0) n += 12;
    return n;
}

void VKEY_BASE_C::Append(NKEY_C* k) {
    k->owner = this;
    k->prev = last_;
    k->next = nullptr;
    if (last_) last_->next = k;
    else first_ = k;
    last_ = k;
}

// The owner is left set; the check on it keeps a key that belongs to another voice key from
// damaging this list.
void VKEY_BASE_C::Unlink(NKEY_C* k) {
    if (k->owner != this) return;
    if (k->prev) k->prev->next = k->next;
    else if (first_ == k) first_ = k->next;
    if (k->next) k->next->prev = k->prev;
    else if (last_ == k) last_ = k->prev;
    k->prev = k->next = nullptr;
}

void VKEY_BASE_C::RlsNkey(NKEY_C* key, int mode) {
    if (!key || key->owner != this) return;
    Unlink(key);
    key->Remove(mode);
}

void VKEY_BASE_C::AllNotesOff() {
    for (NKEY_C* k = first_; k;) {
        NKEY_C* next = k->next;
        if (!(k->state & NKEY_C::kReleased)) k->KeyOff();
        k = next;
    }
}

void VKEY_BASE_C::AllSoundOff() {
    while (first_) RlsNkey(first_, 0);
    last_ = nullptr;
}

void VKEY_BASE_C::Sustain(int value) {
    for (NKEY_C* k = first_; k;) {
        NKEY_C* next = k->next;
        k->Sustain(value);
        k = next;
    }
}

// Pressing the pedal captures only the keys not yet released at that moment, and lifting it
// touches only captured ones. sostenuto_ stays set meanwhile for PlayNote.
void VKEY_BASE_C::Sostenuto(int value) {
    sostenuto_ = value >= 64;
    for (NKEY_C* k = first_; k;) {
        NKEY_C* next = k->next;
        if (value >= 64) {
            if (!(k->state & NKEY_C::kReleased)) k->Sostenuto(true);
        } else if (k->state & NKEY_C::kSostenuto) {
            k->Sostenuto(false);
        }
        k = next;
    }
}

// Flag 0x08 stays up while keys remain on the list.
void VKEY_BASE_C::Deactivate() {
    active = false;
    if (!first_) flags &= static_cast<uint8_t>(~0x08);
}

// Lists the newest note first, so a short buffer loses the oldest ones.
int VKEY_BASE_C::HoldNotes(KeyNote* out, int capacity) const {
    int n = 0;
    for (NKEY_C* k = last_; k && n < capacity; k = k->prev)
        if (!(k->state & NKEY_C::kReleased)) out[n++] = {k->note, k->velocity, k->source};
    return n;
}

// --- the normal key ---

NKEY_C* VKEYN_C::HighestHeld(NKEY_C* except) const {
    NKEY_C* best = nullptr;
    for (NKEY_C* k = first_; k; k = k->next) {
        // This is the negation of Held: a released key still counts while its state is 0xC0 or
        // above.
        if (k == except || ((k->state & NKEY_C::kReleased) && k->state < 0xC0)) continue;
        if (!best || k->note > best->note) best = k;
    }
    return best;
}

bool VKEYN_C::Held(const NKEY_C* k) const { return !(k->state & NKEY_C::kReleased) || k->state >= 0xC0; }

// The pending notes form a 128-bit set, with note 70 at bit 6 of the second word. pendingCount_
// rises only for a new bit, so it equals the number of set bits and can serve as the loop limit in
// PendingPorta.
void VKEYN_C::PortaCtrl(int note) {
    if (note < 0 || note >= 128) {
        pending_[0] = pending_[1] = 0;
        pendingCount_ = 0;
        return;
    }
    uint64_t& word = pending_[note >> 6];
    const uint64_t bit = uint64_t(1) << (note & 63);
    if (!(word & bit)) ++pendingCount_;
    word |= bit;
}

void VKEYN_C::Deactivate() {
    PortaCtrl(128);
    VKEY_BASE_C::Deactivate();
}

// Tries the pending notes from the lowest up and discards those with no held key of the same voice
// and a matching source; source 128 matches any. The note that does match stays pending, and
// PlayNote clears it once the new key has started.
NKEY_C* VKEYN_C::PendingPorta(int source) {
    for (int note = 0; note < 128 && pendingCount_ > 0; ++note) {
        uint64_t& word = pending_[note >> 6];
        const uint64_t bit = uint64_t(1) << (note & 63);
        if (!(word & bit)) continue;
        for (NKEY_C* k = first_; k; k = k->next)
            if (k->note == note && Held(k) && (k->source == source || source == 128) && k->voice == voice)
                return k;
        word &= ~bit;
        --pendingCount_;
    }
    return nullptr;
}

// The new note takes over the velocity of the key it glides from, and its elements are chosen by
// the higher of the two notes. From 40 to 60 is kind 5 and from 60 to 40 kind 6, while a distance
// of 11 semitones or less turns either into kind 7. That last step comes after the element note is
// set, so 67 to 60 is kind 7 with element note 67.
void VKEYN_C::PortaGlide(KeyOnRecord* r, NKEY_C* from) const {
    const int n = r->shiftedNote;
    r->glideTime = 0;
    r->previousKey = from;
    r->previousNote = from->shiftedNote;
    r->velocity = from->velocity;
    r->computedVelocity = from->computedVelocity;
    r->glideKind = from->shiftedNote > n ? 6 : 5;
    if (r->glideKind == 6) r->elementNote = from->shiftedNote;
    if (std::abs(from->shiftedNote - n) <= 11) r->glideKind = 7;
}

// Kinds 1 and 2 start from a remembered note only, 3 to 6 from a key still on the list; odd ones
// go up or stay, even ones go down. Legato in mono is kind 7 and keeps the new note's own
// velocity. lastNote_ still holds the preceding note here, since Play updates it only after KeyOn.
void VKEYN_C::GlideDecision(KeyOnRecord* r, bool mono, NKEY_C* previous) const {
    const int n = r->shiftedNote;
    r->glideKind = 0;
    if (Row(106) == 0) return;  // portamento switch off
    r->glideTime = static_cast<uint8_t>(Row(107));
    if (mono) {
        if (previous) {
            r->previousNote = previous->shiftedNote;
            r->previousKey = previous;
            if (legato_) {
                r->glideKind = 7;
                return;
            }
            r->velocity = previous->velocity;
            r->computedVelocity = previous->computedVelocity;
            r->glideKind = previous->shiftedNote > n ? 6 : 5;
            if (r->glideKind == 6) r->elementNote = previous->shiftedNote;
        } else if (glideFromLast_) {
            r->previousNote = lastNote_;
            r->glideKind = lastNote_ > n ? 2 : 1;
            if (r->glideKind == 2) r->elementNote = lastNote_;
        }
        return;
    }
    // Poly: from the last note; from its key when that is the list's last and still held.
    const NKEY_C* heldKey = nullptr;
    for (NKEY_C* k = first_; k && !heldKey; k = k->next)
        if (!(k->state & NKEY_C::kReleased) || k->state >= 0xC0) heldKey = k;
    if (!heldKey && !glideFromLast_) return;
    r->previousNote = lastNote_;
    // With 64 held as the last key, a new 60 gets kind 4 and element note 64; if the last key has
    // been let go while another is held, it gets kind 2 instead.
    const bool lastQualifies = heldKey && last_ && (!(last_->state & NKEY_C::kReleased) || last_->state >= 0xC0) &&
                               last_->shiftedNote == lastNote_;
    if (lastQualifies) {
        r->previousKey = last_;
        r->glideKind = lastNote_ > n ? 4 : 3;
    } else {
        r->glideKind = lastNote_ > n ? 2 : 1;
    }
    if (r->glideKind == 2 || r->glideKind == 4) r->elementNote = lastNote_;
}

NKEY_C* VKEYN_C::Play(KeyNote n, int computed, int shifted, bool mono, NKEY_C* previous, bool porta, bool asked) {
    if (!aobj_) return nullptr;
    NKEY_C* key = aobj_->GetFreeNkey();
    KeyOnRecord r;
    r.note = n.note;
    r.velocity = n.velocity;
    r.computedVelocity = static_cast<uint8_t>(computed);
    r.source = n.source;
    r.shiftedNote = static_cast<uint8_t>(shifted);
    r.elementNote = static_cast<uint8_t>(shifted);
    r.voice = voice;
    if (porta) PortaGlide(&r, previous);
    else if (!asked) GlideDecision(&r, mono, previous);
    // Runs after the glide fields are set, so an overriding key sees the finished record and has
    // the last word on it.
    FillRecord(&r);
    const auto type = (flags & 0x80) ? NKEY_C::kKeyOffType : piano ? NKEY_C::kPiano : NKEY_C::kNormal;
    if (key->KeyOn(this, r, type) != 0) return nullptr;
    lastNote_ = static_cast<uint8_t>(shifted);
    return key;
}

void VKEYN_C::NoteOn(KeyNote n) {
    if (!voice) return;
    const int c = Computed(n.note, n.velocity);
    if (c == 0) return;
    // With this row at 0 a repeated note replaces its older keys; otherwise they go on sounding
    // beside it.
    if (Row(16) == 0)
        for (NKEY_C* k = first_; k;) {
            NKEY_C* next = k->next;
            if (k->note == n.note) RlsNkey(k, 2);
            k = next;
        }
    PlayNote(n, c);
}

NKEY_C* VKEYN_C::PlayNote(KeyNote n, int c) {
    const int shifted = NoteShift(n.note);
    const bool mono = Row(15) == 0;
    NKEY_C* previous = nullptr;
    const bool asked = pendingCount_ > 0;  // a portamento-control note is pending
    NKEY_C* porta = asked ? PendingPorta(n.source) : nullptr;
    if (asked && !porta && !mono) PortaCtrl(128);
    if (mono && !porta) {
        if (Row(119) && !asked) {
            previous = HighestHeld(nullptr);
            // With 72 held, a new 60 is only listed, and NoteOff can fall back to it when 72 ends.
            // retrigger_ skips this branch during that replay, because the key being released is
            // still on the list and would hold the lower note back again.
            if (previous && previous->note > n.note && !retrigger_) {
                // High-note priority: the lower note only stands in the list.
                NKEY_C* key = aobj_ ? aobj_->GetFreeNkey() : nullptr;
                if (!key) return nullptr;
                key->note = n.note;
                key->velocity = n.velocity;
                key->computedVelocity = static_cast<uint8_t>(c);
                key->shiftedNote = static_cast<uint8_t>(shifted);
                key->source = n.source;
                key->state = NKEY_C::kKept;
                Append(key);
                return nullptr;
            }
        } else {
            for (NKEY_C* k = last_; k; k = k->prev)
                if (!(k->state & NKEY_C::kReleased) || k->state >= 0xC0) {
                    previous = k;
                    break;
                }
        }
    }
    NKEY_C* key = Play(n, c, shifted, mono, porta ? porta : previous, porta != nullptr, asked);
    if (!key) return nullptr;
    if (porta) {
        // The consumed note's key ends (a legato takeover left it empty).
        const int note = porta->note;
        // Cleared only after Play succeeded, so a failed start leaves the request pending.
        pending_[note >> 6] &= ~(uint64_t(1) << (note & 63));
        --pendingCount_;
        RlsNkey(porta, 1);
    }
    // Drops the replaced key and the released ones but keeps other held notes, which NoteOff needs
    // for its replay. The new key is not on the list yet, so this loop cannot release it.
    if (mono) {
        for (NKEY_C* k = first_; k;) {
            NKEY_C* next = k->next;
            if (k == previous || (k->state & NKEY_C::kReleased)) RlsNkey(k, 1);
            k = next;
        }
    }
    // A note struck again while the pedal holds an older key of the same note is captured as well.
    // The search must run before Append so that it sees older keys only.
    if (sostenuto_) {
        for (NKEY_C* k = first_; k; k = k->next)
            if ((k->state & NKEY_C::kSostenuto) && k->note == n.note) {
                key->Sostenuto(true);
                break;
            }
    }
    Append(key);
    return key;
}

// A velocity of 128 matches the note from any source. In mono, ending the sounding key brings back
// another held one: the highest under high-note priority, otherwise the most recent.
void VKEYN_C::NoteOff(KeyNote n) {
    NKEY_C* key = nullptr;
    for (NKEY_C* k = first_; k; k = k->next)
        if (!(k->state & NKEY_C::kReleased) && k->note == n.note && (n.velocity == 128 || k->source == n.source)) {
            key = k;
            break;
        }
    if (!key) return;
    if (Row(15) == 0) {
        NKEY_C* replay = nullptr;
        if (Row(119)) {
            if (HighestHeld(nullptr) == key) replay = HighestHeld(key);
        } else if (key == last_) {
            for (NKEY_C* k = key->prev; k && !replay; k = k->prev)
                if (!(k->state & NKEY_C::kReleased)) replay = k;
        }
        if (replay) {
            // The values are copied before the release, since the pool may hand the same key out
            // again for the replay. The replay sounds at the release velocity, or at 64 when that
            // is 128.
            const KeyNote again {replay->note, static_cast<uint8_t>(n.velocity >= 128 ? 64 : n.velocity),
                                 replay->source};
            RlsNkey(replay, 1);
            retrigger_ = true;
            NoteOn(again);
            retrigger_ = false;
            if (key->owner == this && key->attached() == 0 && !(key->state & NKEY_C::kReleased)) {
                RlsNkey(key, 1);
                return;
            }
        }
    }
    // The replay may already have released this key as its predecessor, in which case it no longer
    // belongs to this list.
    if (key->owner != this) return;
    if (key->attached() == 0 && key->channels() == 0) {
        RlsNkey(key, 6);  // a note that only stood in the list
        return;
    }
    key->KeyOff();
}

// --- the drum key ---

void VKEYD_C::SetVoice(const uint8_t* v, int) {
    // Ignores kind and sets up no glides, since drum notes are started without them.
    voice = v;
    flags = 0x28;
}

void VKEYD_C::NoteOn(KeyNote n) {
    if (!voice || !part_ || !aobj_) return;
    const int c = Computed(n.note, n.velocity);
    // Beyond the velocity and note limits of the rows, only notes 13 to 91 play, and only if their
    // drum data enables them in byte 10.
    if (c == 0 || n.note < 13 || n.note > 91) return;
    const uint8_t* drum = part_->DrumNoteData(n.note);
    if (!drum || drum[10] == 0) return;
    const int assign = Row(16);
    int same = 0;
    NKEY_C* oldest = nullptr;
    for (NKEY_C* k = first_; k;) {
        NKEY_C* next = k->next;
        if (k->note == n.note) {
            // Assign 0 always cuts the same note, and assign 2 does so when byte 8 of the drum
            // data is 0. Otherwise strikes stack up to four: with four already listed the oldest
            // goes before the new one starts.
            if (assign == 0 || (assign == 2 && drum[8] == 0)) {
                RlsNkey(k, 2);
            } else {
                if (!oldest) oldest = k;
                ++same;
            }
        }
        k = next;
    }
    if (same > 3 && oldest) RlsNkey(oldest, 2);
    // A nonzero alternate group cuts the other drums of that group. These releases come before
    // GetFreeNkey, so the new note can use what they give back.
    if (drum[3] != 0)
        for (NKEY_C* k = first_; k;) {
            NKEY_C* next = k->next;
            if (k->altGroup == drum[3]) RlsNkey(k, 2);
            k = next;
        }
    NKEY_C* key = aobj_->GetFreeNkey();
    KeyOnRecord r;
    r.note = n.note;
    r.elementNote = n.note;
    // The shifted note is fixed at 60 for each drum; the struck note travels in elementNote.
    r.shiftedNote = 60;
    r.velocity = n.velocity;
    r.computedVelocity = static_cast<uint8_t>(c);
    r.source = n.source;
    r.voice = voice;
    r.drum = drum;
    if (key->KeyOn(this, r, (flags & 0x80) ? NKEY_C::kKeyOffType : NKEY_C::kNormal) != 0) return;
    key->receiveNoteOff = drum[9] != 0;
    key->altGroup = drum[3];
    Append(key);
}

// The source is not compared, and one note-off ends only the oldest held strike of its note.
void VKEYD_C::NoteOff(KeyNote n) {
    for (NKEY_C* k = first_; k; k = k->next)
        if (!(k->state & NKEY_C::kReleased) && k->note == n.note) {
            if (k->receiveNoteOff) k->KeyOff();
            else k->KeyOffMark();
            return;
        }
}

// Replaces the base version, which would send KeyOff even to drums that do not receive note-offs.
void VKEYD_C::AllNotesOff() {
    for (NKEY_C* k = first_; k;) {
        NKEY_C* next = k->next;
        if (!(k->state & NKEY_C::kReleased)) {
            if (k->receiveNoteOff) k->KeyOff();
            else k->KeyOffMark();
        }
        k = next;
    }
}
