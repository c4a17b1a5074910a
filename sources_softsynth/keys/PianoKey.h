// The piano key VKPC_C (voices of type 2) and its two sub-keys: it plays its
// voice as the normal key does and models the dampers (a per-note damper
// state from the keys and the pedal, a damper level on the damper elements
// that follows the pedal and the note's age), the half-pedal sweep with its
// pedal noise, sympathetic string resonance (VKSRC_C) and key-off noises
// (VKKOF_C). Its tables come from the voice's piano parameter record
// (WAVETABLE.md). Render thread only; the timer runs in the 10 ms tick.
#pragma once

#include "sources_softsynth/TgTimer.h"
#include "sources_softsynth/keys/VoiceKey.h"

#include <cstdint>

class VKPC_C;

// Element groups of the piano voice's waves (the element query's selector).
enum PianoGroup : uint16_t { kGroupKeyOff = 2, kGroupResonance = 8, kGroupShortKeyOff = 32, kGroupPedal = 128 };

class VKPC_SUB_C : public VKEY_BASE_C {
public:
    void Bind(VKPC_C* piano) { piano_ = piano; }
    const uint8_t* DamperPosition(int note) const override;

protected:
    VKPC_C* piano_ = nullptr;
};

// Sympathetic resonance: free strings sounding with the note just played.
class VKSRC_C final : public VKPC_SUB_C {
public:
    void NoteOn(KeyNote n) override;
    void NoteOff(KeyNote n) override;
};

// Key-off noises: a short note at each key release, released on its second tick.
class VKKOF_C final : public VKPC_SUB_C {
public:
    void NoteOn(KeyNote n) override;
    void NoteOff(KeyNote) override {}
    // Counts its keys' ticks and releases those at their second.
    void Tick();
};

class VKPC_C final : public VKEYN_C {
public:
    static constexpr int kOff = 256;
    struct NoteEntry {
        uint8_t damper = 0;   // 0 damped .. 127 free
        uint8_t held = 0;     // key-held value: 127 while a key holds the string
        bool pedalHeld = false;
        bool resonancePending = false;
        uint32_t struck = 0;  // the tick the note was last struck
        uint8_t struckVelocity = 0;
    };

    VKPC_C();
    void Attach(PART_C* part, AOBJ_C* aobj, int index) override;
    void SetVoice(const uint8_t* v, int kind) override;
    void NoteOn(KeyNote n) override;
    void NoteOff(KeyNote n) override;
    void AllNotesOff() override;
    void AllSoundOff() override;
    void Sustain(int value) override;
    void Sostenuto(int value) override;
    void Deactivate() override;
    void RlsNkey(NKEY_C* key, int mode) override;
    bool HasNotes() const override;
    const uint8_t* DamperPosition(int note) const override;
    // Part message 7/99: setting 0 resonance, 1 pedal noise, 2 key-off noise.
    void Setting(int setting, int value);
    // The 10 ms timer (also called by tests through the main object's tick).
    void Tick();

    // What the sub-keys and tests read.
    const NoteEntry& entry(int note) const { return notes_[note & 127]; }
    const uint8_t* record() const { return record_; }
    uint32_t tick() const { return tick_; }
    bool halfPedal() const { return halfPedal_; }
    int resonanceSetting() const { return resonance_; }
    int pedalNoise() const { return pedalNoise_; }
    int keyOffNoise() const { return keyOffNoise_; }
    // 0x80 when the part's bank MSB was 108 as the voice was set (no sound
    // of this model reads it).
    uint8_t bankFlag() const { return bankFlag_; }
    // The record's table at index i (a curve row; 0 without one).
    int Table(size_t word, int i) const;
    // The damper level for a sustain value and a note age in ticks.
    int DamperLevel(int sustain, int age) const;
    static int AgeIndex(int ticks);
    int Sustained() const;
    int PolyCount() const;
    VKSRC_C& resonanceKey() { return resonanceKey_; }
    VKKOF_C& keyOffKey() { return keyOffKey_; }

protected:
    void FillRecord(KeyOnRecord* r) override;

private:
    void ResetNotes();
    // Recomputes note i's damper state; notice 18 goes to its channels when it changed.
    void Recompute(int i);
    // 255: wait; otherwise the sustain value to apply.
    int HalfPedal(int value);
    void ApplySustain(int value);
    void PedalNoise(int index, int sustain);
    // Releases the pedal noise (note 0) and plays the key-off noise in its place.
    void KeyOffNoise();
    void JoinTimer();

    VKSRC_C resonanceKey_;
    VKKOF_C keyOffKey_;
    NoteEntry notes_[128];
    int sustain_ = 0;        // the note table's current sustain
    int applied_ = 0;        // the last sustain applied to the dampers
    int last_[2] = {0, 0};   // the last two sustain values received
    const uint8_t* record_ = nullptr;
    int keyOffNoise_ = kOff, pedalNoise_ = kOff, resonance_ = kOff;
    TgTimerNode timer_;
    uint32_t tick_ = 0, sweepStart_ = 0;
    bool halfPedal_ = false;
    int16_t pending_ = 0;  // damper level of the note being started
    uint8_t pendingSustain_ = 0;
    uint8_t bankFlag_ = 0;
};
