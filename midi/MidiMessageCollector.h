// A parser receiver that rebuilds every delivered message as its raw bytes, in
// delivery order: channel messages with their status byte (also when they came
// under running status), each real-time byte on its own. Used by the
// nw-midiparse harness and by tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "midi/MidiParserDelegate.h"

namespace nw::midi {

class MidiMessageCollector : public MidiParserDelegate {
public:
    using Message = std::vector<std::uint8_t>;

    std::vector<Message> messages;

    bool receiveNoteOnOfChannel(std::uint8_t ch, std::uint8_t note, std::uint8_t vel, std::uint8_t) override {
        return add({std::uint8_t(0x90 | ch), note, vel});
    }
    bool receiveNoteOffOfChannel(std::uint8_t ch, std::uint8_t note, std::uint8_t vel, std::uint8_t) override {
        return add({std::uint8_t(0x80 | ch), note, vel});
    }
    bool receivePolyAfterTouchOfChannel(std::uint8_t ch, std::uint8_t note, std::uint8_t v, std::uint8_t) override {
        return add({std::uint8_t(0xA0 | ch), note, v});
    }
    bool receiveControlChangeOfChannel(std::uint8_t ch, std::uint8_t n, std::uint8_t v, std::uint8_t) override {
        return add({std::uint8_t(0xB0 | ch), n, v});
    }
    bool receiveProgramChangeOfChannel(std::uint8_t ch, std::uint8_t p, std::uint8_t) override {
        return add({std::uint8_t(0xC0 | ch), p});
    }
    bool receiveAfterTouchOfChannel(std::uint8_t ch, std::uint8_t v, std::uint8_t) override {
        return add({std::uint8_t(0xD0 | ch), v});
    }
    bool receivePitchBendOfChannel(std::uint8_t ch, std::uint8_t lsb, std::uint8_t msb, std::uint8_t) override {
        return add({std::uint8_t(0xE0 | ch), lsb, msb});
    }
    bool receiveSysCommon(const std::uint8_t* b, std::uint8_t n, std::uint8_t) override { return add(Message(b, b + n)); }
    bool receiveRealtime(std::uint8_t b, std::uint8_t) override { return add({b}); }
    bool receiveSysEx(const std::uint8_t* b, std::uint16_t n, std::uint8_t) override { return add(Message(b, b + n)); }

    // "90 3C 64": upper-case hex bytes separated by spaces.
    static std::string hex(const Message& m);

private:
    bool add(Message m) {
        messages.push_back(std::move(m));
        return true;
    }
};

}  // namespace nw::midi
