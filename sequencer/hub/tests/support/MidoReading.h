// MIDI files read back by python3-mido for the export and recording checks
// of the hub and of nw-seq. Each helper expects the script to exit 0.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace nw::sequencer::test {

// The output lines of `script` run by the system python3 on `file`.
std::vector<std::string> pythonLines(const char* script, const std::filesystem::path& file);

// The file's channel messages with absolute ticks: first "type T", then per
// track "track N", "name 'X'", "ch note key tick", "ch cc n v tick",
// "ch pgm p tick".
std::vector<std::string> midoChannelLines(const std::filesystem::path& file);

}  // namespace nw::sequencer::test
