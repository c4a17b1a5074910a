// Stand-in for TgMidiParser until the MIDI-input issue lands: it records the
// messages MidiIn hands it (at most 4096 bytes each, as the parser takes) so
// the core can be tested; nothing reaches the main object through it yet.
// Render thread only; the record is preallocated and stops growing when full.
#pragma once

#include <cstdint>
#include <vector>

class UTG_C;

class TgMidiParser {
public:
    TgMidiParser() {
        messages.reserve(256);
        bytes.reserve(8192);
    }
    void SetMain(UTG_C* main) { main_ = main; }
    UTG_C* main() const { return main_; }
    void MidiIn(const uint8_t* data, int length) {
        if (!data || length <= 0 || length > 4096) return;
        if (messages.size() == messages.capacity() || bytes.size() + length > bytes.capacity()) return;
        messages.push_back({bytes.size(), static_cast<size_t>(length)});
        bytes.insert(bytes.end(), data, data + length);
    }
    struct Message {
        size_t offset, length;
    };
    std::vector<Message> messages;
    std::vector<uint8_t> bytes;

private:
    UTG_C* main_ = nullptr;
};
