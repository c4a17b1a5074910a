// A part's voice keys: the null key VKEY_C (every operation does nothing),
// and VKEY_BASE_C's normal key VKEYN_C for melodic voices, drum key VKEYD_C
// and piano key VKPC_C (voices of type 2). They turn the notes a part
// receives into note keys for the part's current voice: note limits, the
// velocity response, note shift, same-note handling, mono and poly play,
// drum alternate groups and key-off handling. Render thread only.
#pragma once

#include "sources_softsynth/keys/NoteKey.h"

#include <cstdint>

class PART_C;
class AOBJ_C;

struct KeyNote {
    uint8_t note, velocity, source;
};

class VKEY_C {
public:
    virtual ~VKEY_C() = default;
    virtual void Attach(PART_C* part, AOBJ_C* aobj, int index) {
        part_ = part;
        aobj_ = aobj;
        index_ = index;
    }
    virtual void SetVoice(const uint8_t* v, int /*kind*/) { voice = v; }
    virtual void NoteOn(KeyNote) {}
    virtual void NoteOff(KeyNote) {}
    virtual void AllNotesOff() {}
    virtual void AllSoundOff() {}
    virtual void PortaCtrl(int) {}
    virtual void Sustain(int) {}
    virtual void Sostenuto(int) {}
    virtual void Deactivate() { active = false; }
    virtual void RlsNkey(NKEY_C*, int) {}
    // The sounding notes from last to first, released keys skipped.
    virtual int HoldNotes(KeyNote* /*out*/, int /*capacity*/) const { return 0; }
    virtual bool HasNotes() const { return false; }
    // The piano key's damper state of a note (what the piano drivers read as
    // the stored damper position), none for the other keys.
    virtual const uint8_t* DamperPosition(int /*note*/) const { return nullptr; }

    PART_C* part() const { return part_; }
    AOBJ_C* aobj() const { return aobj_; }
    const uint8_t* voice = nullptr;
    bool active = false;
    bool piano = false;
    uint8_t flags = 0;  // 0x08 active, 0x80 key-off elements, 0x20 sustain may hold

protected:
    PART_C* part_ = nullptr;
    AOBJ_C* aobj_ = nullptr;
    int index_ = 0;
};

class VKEY_BASE_C : public VKEY_C {
public:
    void SetVoice(const uint8_t* v, int kind) override;
    void AllNotesOff() override;
    void AllSoundOff() override;
    void Sustain(int value) override;
    void Sostenuto(int value) override;
    void Deactivate() override;
    void RlsNkey(NKEY_C* key, int mode) override;
    int HoldNotes(KeyNote* out, int capacity) const override;
    bool HasNotes() const override { return first_ != nullptr; }

    NKEY_C* first() const { return first_; }
    int16_t baseOffset = 0;
    // The level offset of the key-off elements (element flag 0x01 alone); 256 off.
    int16_t resonanceOffset = 0;

protected:
    // Limits and velocity response: the computed velocity (kept plus one), 0 when refused.
    int Computed(int note, int velocity) const;
    int NoteShift(int note) const;
    void Append(NKEY_C* k);
    void Unlink(NKEY_C* k);
    int Row(int n) const;
    bool sostenuto_ = false;
    // The voice record's glide flags (byte 2): bit 0 glides from the last
    // note without a held key; bit 1 is legato: a mono note over a held key
    // takes over that key's channels (glide kind 7) while portamento is on.
    void GlideFlags(const uint8_t* v);
    bool glideFromLast_ = false;
    bool legato_ = false;
    uint8_t lastNote_ = 60;
    NKEY_C* first_ = nullptr;
    NKEY_C* last_ = nullptr;
};

class VKEYN_C : public VKEY_BASE_C {
public:
    void NoteOn(KeyNote n) override;
    void NoteOff(KeyNote n) override;
    // Portamento control (controller 84): the next note glides from the held
    // note named here; 128 forgets every pending note.
    void PortaCtrl(int note) override;
    void Deactivate() override;
    int pendingPortaCount() const { return pendingCount_; }

protected:
    // From the note shift on: mono and poly play, the glide decision, the
    // key-on and the mono clean-up. The new key, or none.
    NKEY_C* PlayNote(KeyNote n, int computed);
    // What a key adds to the key-on record before the note key starts.
    virtual void FillRecord(KeyOnRecord*) {}
    // porta: `previous` is a portamento-control note's key; asked: one was
    // pending (found or not), so no other glide is decided.
    NKEY_C* Play(KeyNote n, int computed, int shifted, bool mono, NKEY_C* previous, bool porta = false,
                 bool asked = false);
    NKEY_C* HighestHeld(NKEY_C* except) const;
    // The held key of the lowest pending portamento-control note that
    // matches the new note's source and this voice; pending notes without
    // one are forgotten on the way.
    NKEY_C* PendingPorta(int source);
    // A portamento-control glide from `from`: kind 5 or 6, 7 (legato) within 11 semitones.
    void PortaGlide(KeyOnRecord* r, NKEY_C* from) const;
    // Portamento: the glide kind, previous note and key of a new note.
    void GlideDecision(KeyOnRecord* r, bool mono, NKEY_C* previous) const;
    bool Held(const NKEY_C* k) const;
    bool retrigger_ = false;
    uint64_t pending_[2] = {0, 0};  // portamento-control notes, one bit each
    int pendingCount_ = 0;
};

class VKEYD_C final : public VKEY_BASE_C {
public:
    void SetVoice(const uint8_t* v, int kind) override;
    void NoteOn(KeyNote n) override;
    void NoteOff(KeyNote n) override;
    void AllNotesOff() override;
};

