// The app-wide helpers that reach the sequencer or the cloud (the rest are
// in model/AppUtility.h). Main thread only.
#pragma once

#include <cstdint>
#include <vector>

namespace nw::model::store {

// The settings' cloud switch is on and the cloud has an account.
bool isCloudUsable();
// Bank select MSB (control 0), LSB (control 32), then the program change on
// `channel` (0..15), each value cut to 7 bits, through the store's sequencer:
// to the external ports only when `externalOnly`, else everywhere.
void sendBankAndProgram(std::uint8_t channel, std::int64_t msb, std::int64_t lsb, std::int64_t program,
                        bool externalOnly);

// Pattern playback on the shared hub: 0 stopped (or anything else), 1
// waiting to start, 2 playing. Without `force` everything is 0 while the
// pattern sequence is not playing.
std::int32_t trackPlaybackState(std::int64_t part, bool force);
// The current part's state when the current phrase is its active phrase, else 0.
std::int32_t currentPhrasePlaybackState();
// The highest state over the parts.
std::int32_t patternPlaybackState(bool force);
// Hands one phrase, or every phrase of a section, to the hub again for
// rendering and playback (the section's active phrases heard valid again
// by their observers first).
void reloadPatternPhrase(std::int64_t phrase);
void reloadSectionPhrases(std::int64_t section);
// Stops the parts' active phrases at once.
void stopAllPatternPhrases();
// The sections of the chain holding `section`, in chain order; a section
// outside any chain is its own chain.
std::vector<std::int32_t> sectionChainOfSection(std::int64_t section);

}  // namespace nw::model::store
