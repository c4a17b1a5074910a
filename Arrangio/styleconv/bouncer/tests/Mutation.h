// What the bouncer's mutation tests share: a random pick and the two plain
// mutations (byte edits, a truncation) of the input under test.
#pragma once

#include <cstdint>
#include <cstring>
#include <iterator>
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

// Where chunks of type `id` start.
inline std::vector<std::size_t> chunksNamed(const std::vector<std::uint8_t>& b, const char* id) {
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i + 8 <= b.size(); ++i)
        if (std::memcmp(b.data() + i, id, 4) == 0) at.push_back(i);
    return at;
}

// One of four mutations of a style: byte edits, a truncation, a chunk
// length field, a channel-table field.
inline std::vector<std::uint8_t> mutateStyle(const std::vector<std::uint8_t>& style, std::mt19937& rng) {
    std::vector<std::uint8_t> b = style;
    auto pick = [&](std::size_t n) { return bouncer_test::pick(rng, n); };
    switch (const int kind = int(pick(4))) {
        case 0:  // byte edits
        case 1:  // truncation
            bouncer_test::editOrTruncate(b, kind, rng);
            break;
        case 2: {  // a chunk length field
            const char* ids[] = {"MThd", "MTrk", "CASM", "CSEG", "Sdec", "Ctb2", "Rsec",
                                 "Rtrk", "Tdec", "Ghst", "Rvce", "WEXc", "FNRc"};
            const auto at = chunksNamed(b, ids[pick(std::size(ids))]);
            if (at.empty()) break;
            const std::size_t p = at[pick(at.size())] + 4 + pick(4);
            const std::uint8_t values[] = {0, 1, 0x7F, 0x80, 0xFF, std::uint8_t(rng())};
            b[p] = values[pick(6)];
            break;
        }
        default: {  // a channel-table field
            const auto at = chunksNamed(b, "Ctb2");
            if (at.empty()) break;
            const std::size_t p = at[pick(at.size())] + 8 + pick(57);
            const std::uint8_t values[] = {0, 0x7F, 0x80, 0xFF};
            if (p < b.size()) b[p] = values[pick(4)];
            break;
        }
    }
    return b;
}

}  // namespace bouncer_test
