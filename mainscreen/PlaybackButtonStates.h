// The playing states the phrase grid's cells and the section strips'
// buttons show, by number, as the model observer and the sequencer reports
// set them and the grid and strips draw them. Any thread (plain values).
#pragma once

#include <cstdint>

namespace nw::mainscreen {

// A phrase cell: no phrase; a phrase; the part's active phrase, not
// playing; waiting to start; playing.
inline constexpr std::int32_t kPhraseButtonEmpty = 0;
inline constexpr std::int32_t kPhraseButtonIdle = 1;
inline constexpr std::int32_t kPhraseButtonActiveStopped = 2;
inline constexpr std::int32_t kPhraseButtonWaiting = 3;
inline constexpr std::int32_t kPhraseButtonPlaying = 4;

// A section button: stopped; stopped, the last one played; waiting to
// start; playing.
inline constexpr std::int32_t kSectionButtonIdle = 0;
inline constexpr std::int32_t kSectionButtonLastPlayed = 1;
inline constexpr std::int32_t kSectionButtonWaiting = 2;
inline constexpr std::int32_t kSectionButtonPlaying = 3;

}  // namespace nw::mainscreen
