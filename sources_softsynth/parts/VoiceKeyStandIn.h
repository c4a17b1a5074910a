// Stand-ins for a part's voice keys (the null key VKEY_C and the normal, drum
// and piano keys VKEYN_C, VKEYD_C, VKPC_C) until the voice-key work lands and
// replaces them: each records every call the part makes and plays nothing.
// Render thread only; the record is preallocated and stops growing when full.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

struct KeyNote {
    uint8_t note, velocity, source;
};

namespace standin {

struct VoiceKeyCall {
    enum Op : uint8_t { SetVoice, NoteOn, NoteOff, AllSoundOff, AllNotesOff, PortaCtrl, Sustain, Sostenuto, Deactivate };
    Op op;
    int a, b, c;
};

class VKEY_C {
public:
    static constexpr int kCalls = 512;
    virtual ~VKEY_C() = default;

    void SetVoice(const uint8_t* voice, int kind) {
        this->voice = voice;
        add({VoiceKeyCall::SetVoice, kind, voice != nullptr, 0});
    }
    void NoteOn(KeyNote n) { add({VoiceKeyCall::NoteOn, n.note, n.velocity, n.source}); }
    void NoteOff(KeyNote n) { add({VoiceKeyCall::NoteOff, n.note, n.velocity, n.source}); }
    void AllSoundOff() { add({VoiceKeyCall::AllSoundOff, 0, 0, 0}); }
    void AllNotesOff() { add({VoiceKeyCall::AllNotesOff, 0, 0, 0}); }
    void PortaCtrl(int note) { add({VoiceKeyCall::PortaCtrl, note, 0, 0}); }
    void Sustain(int value) { add({VoiceKeyCall::Sustain, value, 0, 0}); }
    void Sostenuto(int value) { add({VoiceKeyCall::Sostenuto, value, 0, 0}); }
    void Deactivate() {
        add({VoiceKeyCall::Deactivate, 0, 0, 0});
        active = false;
    }
    // The sounding notes, most recent first; the stand-in sounds none.
    int HoldNotes(KeyNote* /*out*/, int /*capacity*/) const { return 0; }
    bool HasNotes() const { return false; }

    const uint8_t* voice = nullptr;
    bool active = false;
    bool piano = false;
    int count() const { return count_; }
    const VoiceKeyCall& call(int i) const { return calls_[static_cast<size_t>(i)]; }
    void clear() { count_ = 0; }

private:
    void add(VoiceKeyCall c) {
        if (count_ < kCalls) calls_[static_cast<size_t>(count_++)] = c;
    }
    std::array<VoiceKeyCall, kCalls> calls_ {};
    int count_ = 0;
};

class VKEYN_C final : public VKEY_C {};
class VKEYD_C final : public VKEY_C {};
class VKPC_C final : public VKEY_C {
public:
    VKPC_C() { piano = true; }
};

}  // namespace standin

using VoiceKeyCall = standin::VoiceKeyCall;
using VKEY_C = standin::VKEY_C;
using VKEYN_C = standin::VKEYN_C;
using VKEYD_C = standin::VKEYD_C;
using VKPC_C = standin::VKPC_C;
