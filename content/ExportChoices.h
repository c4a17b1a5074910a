// The export command's plain choices: the section range the export dialog
// shows, the eight export targets with their names, whether a choice sends
// to the instrument or saves a file, and the exported file's name and the
// checks it must pass. No Qt. Any thread (pure).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/PropertyList.h"

namespace nw::content {

// The instrument whose voice mapping the file is written for; 2 (Cantor9)
// is the only one that can receive the file.
inline constexpr std::int64_t kExportTargetCount = 8;
inline constexpr std::int64_t kExportTargetCantor = 2;

// The names the export dialog shows, 0 "SMF" to 7 "QDL6/QDL8"; none outside.
std::optional<std::string> exportTargetNameAt(std::int64_t target);
bool isExportTarget(std::int64_t target);

// The letters of the first and last sections of `chain` (section indexes):
// 'A' advanced by the display position `positions` holds for the section.
// Both are '-' when the chain is empty, when an end lies beyond `positions`,
// or when its position is not a letter's (0 to 25).
std::pair<char, char> sectionRangeLetters(const std::vector<std::int32_t>& chain, const plist::Array& positions);

// Sending to the instrument is chosen only for its own target.
inline bool isTransmission(bool toInstrument, std::int64_t target) {
    return toInstrument && target == kExportTargetCantor;
}

// The exported file's name: the entered text with the extension "mid".
inline std::string exportFileName(const std::string& text) { return text + ".mid"; }

}  // namespace nw::content
