// Raw MIDI bytes to ALSA sequencer events and back, through libasound's MIDI
// event coder. Decoding writes every status byte (no running status). One
// coder per direction and per thread: it keeps parsing state.
#pragma once

#include <alsa/asoundlib.h>

#include <cstdint>
#include <vector>

namespace nw::coremidi {

struct AlsaEvent {
    snd_seq_event_t ev{};
    std::vector<std::uint8_t> ext;  // SysEx bytes; ev.data.ext.ptr points here after fix()
    snd_seq_event_t* fix();
};

class AlsaEventCoder {
public:
    static constexpr long kBufferSize = 4096;

    AlsaEventCoder();
    ~AlsaEventCoder();
    AlsaEventCoder(const AlsaEventCoder&) = delete;
    AlsaEventCoder& operator=(const AlsaEventCoder&) = delete;
    bool ok() const { return coder_ != nullptr; }

    // Complete events for these bytes; a partial message waits for the next call.
    std::vector<AlsaEvent> encode(const std::uint8_t* bytes, std::size_t length);
    // The raw bytes of one event; empty when it carries no MIDI message.
    std::vector<std::uint8_t> decode(const snd_seq_event_t& ev);
    void reset();

private:
    snd_midi_event_t* coder_ = nullptr;
};

}  // namespace nw::coremidi
