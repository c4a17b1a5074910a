// Per destination: how many note-ons sent on each channel and note no note-off
// has matched yet, so the notes can be switched off when the port set changes.
#pragma once

#include <array>
#include <cstdint>

namespace nw::midi {

struct NoteOnLog {
    std::array<std::array<std::uint64_t, 128>, 16> count{};
};

}  // namespace nw::midi
