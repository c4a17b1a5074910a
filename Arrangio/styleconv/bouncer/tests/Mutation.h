// What the bouncer's mutation tests share: a random pick and the two plain
// mutations (byte edits, a truncation) of the input under test.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

namespace bouncer_test {

// 0 .. n-1.
inline std::size_t pick(std::mt19937& rng, std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
}

// Kind 0: one to four bytes set at random; kind 1: cut at a random length.
inline void editOrTruncate(std::vector<std::uint8_t>& b, int kind, std::mt19937& rng) {
    if (b.empty()) return;
    if (kind == 0)
        for (std::size_t k = 1 + pick(rng, 4); k > 0; --k) b[pick(rng, b.size())] = std::uint8_t(rng());
    else
        b.resize(pick(rng, b.size()));
}

}  // namespace bouncer_test
