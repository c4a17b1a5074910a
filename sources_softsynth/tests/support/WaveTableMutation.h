// Seeded damage to plain wave-table images, for the tests that show a damaged
// table is either refused or safe to walk.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

namespace nwtest {

// Byte positions worth damaging in a plain image: header and library header
// fields, table entries and the start of every record.
std::vector<size_t> InterestingPositions(const std::vector<uint8_t>& plain);

// Applies one seeded mutation to a plain image (header, offsets, counts,
// record bytes); answers a short description.
const char* Mutate(std::vector<uint8_t>& plain, const std::vector<size_t>& positions, std::mt19937& rng);

struct MutationStats {
    int accepted = 0, refused = 0;
};
// Runs `count` mutations of `plain`; every `staleEvery`-th keeps its old
// checksum. Accepted images are walked through the voice data lookups, each
// wave holds a note for 0.1 s through the renderer (at most 32 spread over a
// large table), and
// the dump. Calls `onAccepted` with each accepted image (sealed form).
MutationStats RunMutations(const std::vector<uint8_t>& plain, int count, uint32_t seed, int staleEvery,
                           void (*onAccepted)(const std::vector<uint8_t>& sealed, int index) = nullptr);

}  // namespace nwtest
