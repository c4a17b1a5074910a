// The small project the hub's end-to-end checks play and export, built through
// the live model's setters and saved by the project archiver: 120 bpm, 4/4;
// sections A (0) and B (1) of 16 beats in C major; slot 0 (A, part 0) one note
// per beat, keys 60-75, gate 120 ticks; slot 8 (B, part 0) keys 80-95; on part
// 2 block 0 over beats 0-8 (keys 40-47) and block 1 over 8-16 (50-57); on part
// 3 block 2 at beat 4, length 4, looping (keys 30-33); song length 32;
// parts 2 and 3 on programs 1 and 81.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace nw::sequencer::test {

// A one-track MIDI file at 480 ticks per quarter: one note a beat from
// `firstKey` on channel `channel`, `count` notes, each `gateBeats` long.
std::vector<std::uint8_t> notePerBeatSmf(int firstKey, int count, int channel, double gateBeats = 0.5);

// Puts the project into the live model (replacing what it held) and, with a
// path, archives it there. False when archiving fails.
bool buildExportProject(const std::filesystem::path& path = {});

}  // namespace nw::sequencer::test
