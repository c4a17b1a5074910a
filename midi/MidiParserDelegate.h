// The receiver side of the MIDI byte-stream parser. Every operation is
// optional: the parser always calls the form that carries the host time stamp,
// whose default falls back to the plain form, whose default drops the message.
// Only receiveMessage's answer matters (YES consumes the whole chunk unparsed).
#pragma once

#include <cstdint>

namespace nw::midi {

class MidiParserDelegate {
public:
    virtual ~MidiParserDelegate() = default;

    // The whole raw chunk before parsing; `length` is the chunk length modulo 256.
    virtual bool receiveMessage(const std::uint8_t*, std::uint8_t /*length*/, std::uint8_t /*port*/) { return false; }
    virtual bool receiveMessageTimestamp(const std::uint8_t* bytes, std::uint8_t length, std::uint8_t port,
                                         std::uint64_t) {
        return receiveMessage(bytes, length, port);
    }

    // A velocity of 0 arrives here as a note-on.
    virtual bool receiveNoteOnOfChannel(std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t) { return false; }
    virtual bool receiveNoteOnOfChannelTimestamp(std::uint8_t ch, std::uint8_t note, std::uint8_t vel,
                                                 std::uint8_t port, std::uint64_t) {
        return receiveNoteOnOfChannel(ch, note, vel, port);
    }
    virtual bool receiveNoteOffOfChannel(std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t) { return false; }
    virtual bool receiveNoteOffOfChannelTimestamp(std::uint8_t ch, std::uint8_t note, std::uint8_t vel,
                                                  std::uint8_t port, std::uint64_t) {
        return receiveNoteOffOfChannel(ch, note, vel, port);
    }
    virtual bool receivePolyAfterTouchOfChannel(std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t) {
        return false;
    }
    virtual bool receivePolyAfterTouchOfChannelTimestamp(std::uint8_t ch, std::uint8_t note, std::uint8_t value,
                                                         std::uint8_t port, std::uint64_t) {
        return receivePolyAfterTouchOfChannel(ch, note, value, port);
    }
    virtual bool receiveControlChangeOfChannel(std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t) {
        return false;
    }
    virtual bool receiveControlChangeOfChannelTimestamp(std::uint8_t ch, std::uint8_t number, std::uint8_t value,
                                                        std::uint8_t port, std::uint64_t) {
        return receiveControlChangeOfChannel(ch, number, value, port);
    }
    virtual bool receiveProgramChangeOfChannel(std::uint8_t, std::uint8_t, std::uint8_t) { return false; }
    virtual bool receiveProgramChangeOfChannelTimestamp(std::uint8_t ch, std::uint8_t program, std::uint8_t port,
                                                        std::uint64_t) {
        return receiveProgramChangeOfChannel(ch, program, port);
    }
    virtual bool receiveAfterTouchOfChannel(std::uint8_t, std::uint8_t, std::uint8_t) { return false; }
    virtual bool receiveAfterTouchOfChannelTimestamp(std::uint8_t ch, std::uint8_t value, std::uint8_t port,
                                                     std::uint64_t) {
        return receiveAfterTouchOfChannel(ch, value, port);
    }
    virtual bool receivePitchBendOfChannel(std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t) { return false; }
    virtual bool receivePitchBendOfChannelTimestamp(std::uint8_t ch, std::uint8_t lsb, std::uint8_t msb,
                                                    std::uint8_t port, std::uint64_t) {
        return receivePitchBendOfChannel(ch, lsb, msb, port);
    }
    // Status first; `length` counts the status byte.
    virtual bool receiveSysCommon(const std::uint8_t*, std::uint8_t, std::uint8_t) { return false; }
    virtual bool receiveSysCommonTimestamp(const std::uint8_t* bytes, std::uint8_t length, std::uint8_t port,
                                           std::uint64_t) {
        return receiveSysCommon(bytes, length, port);
    }
    // 0xF8 to 0xFF.
    virtual bool receiveRealtime(std::uint8_t, std::uint8_t) { return false; }
    virtual bool receiveRealtimeTimestamp(std::uint8_t byte, std::uint8_t port, std::uint64_t) {
        return receiveRealtime(byte, port);
    }
    // F0 through F7 inclusive. The bytes live only for the call: copy what you keep.
    virtual bool receiveSysEx(const std::uint8_t*, std::uint16_t, std::uint8_t) { return false; }
    virtual bool receiveSysExTimestamp(const std::uint8_t* bytes, std::uint16_t length, std::uint8_t port,
                                       std::uint64_t) {
        return receiveSysEx(bytes, length, port);
    }
};

}  // namespace nw::midi
