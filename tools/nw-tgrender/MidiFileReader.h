// A small Standard MIDI File reader for the offline renderer: formats 0 and 1,
// running status, tempo changes, SysEx, metrical or SMPTE time. It turns a file
// into one list of messages in time order, each with its time in seconds.
// Main thread; it allocates freely (nothing here runs while audio renders).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace nw::tgrender {

struct TimedMessage {
    double seconds = 0.0;
    std::vector<std::uint8_t> bytes;  // a complete message; SysEx from F0 to F7
};

// False with a one-line reason when the bytes are not a MIDI file this
// reader can play (format 2 included).
bool ReadMidiFile(const std::vector<std::uint8_t>& file, std::vector<TimedMessage>* out, std::string* error);

}  // namespace nw::tgrender
