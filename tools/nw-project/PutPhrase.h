// nw-project put-phrase: a MIDI file's music as one phrase slot of a project
// file. Main thread.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/Project.h"

namespace nw::tools::project {

// The phrase data a MIDI file's bytes give: every track's channel messages
// merged into one track beside the file's tempo track, at 480 per quarter,
// and the phrase length in beats, the music's end rounded up to whole
// measures of `measureBeats` (one measure at least). Null, with `*error`
// saying why, when the bytes do not read as a MIDI file or hold no note.
struct PhraseData {
    std::vector<std::uint8_t> smf;
    double lengthBeats = 0;
};
std::optional<PhraseData> phraseFromMidiFile(const std::vector<std::uint8_t>& bytes, double measureBeats,
                                             std::string* error);

// Slot `part + section × 8` of `project` cleared and made a valid phrase of
// `data`, named `name`.
void putPhrase(model::Project& project, int section, int part, const PhraseData& data, const std::string& name);

}  // namespace nw::tools::project
