// The offline renderer's view of a Standard MIDI File: the music-sequence
// layer reads it (formats 0 and 1, ticks-per-quarter time), and this turns
// its tracks and tempo map into one list of complete messages in time order,
// each with its time in seconds. Main thread; it allocates freely (nothing
// here runs while audio renders).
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
// reader can play (format 2 and SMPTE time included).
bool ReadMidiFile(const std::vector<std::uint8_t>& file, std::vector<TimedMessage>* out, std::string* error);

}  // namespace nw::tgrender
