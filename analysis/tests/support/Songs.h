// Test songs with known chords: a python script (mido) writes the MIDI and
// the chord under every beat, fluidsynth renders it with the General MIDI
// SoundFont and sox normalises it to -1 dBFS.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace nw::analysis::testing {

struct Chord {
    int root;  // 0-11
    int code;  // 0 MAJ, 8 MIN, 19 7, 2 MAJ7, 10 MIN7
};

struct SongSpec {
    int bpm = 120;
    int bars = 30;
    std::vector<std::vector<Chord>> progression;  // per bar one chord or two (half a bar each), cycled
    std::vector<int> programs = {0};              // chord instruments: 0 piano, 25 steel guitar (strummed), 48 strings
    bool bass = true;                             // 33 on root and fifth
    bool drums = true;
};

struct BeatTruth {
    double time;  // seconds
    Chord chord;
};

// Empty on success; otherwise the reason. The oracles must be present
// (NW_REQUIRE_ORACLES(songOracles()...)).
std::string renderSong(const SongSpec& spec, const std::string& wavPath, std::vector<BeatTruth>* truth);

std::vector<std::string> songPrograms();
std::vector<std::string> songModules();
std::vector<std::string> songFiles();

}  // namespace nw::analysis::testing
