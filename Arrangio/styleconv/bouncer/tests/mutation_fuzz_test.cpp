// Mutated styles rendered against the core map: every case ends, with 0 or a
// status, and the unmutated style still renders to the reference. Run under
// the sanitizers by CI, where a bad read or write is a failure of its own.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <random>

#include "RenderRig.h"
#include "platform/testing/Process.h"

using render_test::Rig;

namespace {

// CI runs 20 000 cases; elsewhere a quick 400 (NW_FUZZ_CASES overrides).
int caseCount() {
    if (const char* n = std::getenv("NW_FUZZ_CASES")) return std::atoi(n);
    return nw::testing::underCi() ? 20000 : 400;
}

std::vector<std::size_t> chunksNamed(const Rig::Bytes& b, const char* id) {
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i + 8 <= b.size(); ++i)
        if (std::memcmp(b.data() + i, id, 4) == 0) at.push_back(i);
    return at;
}

Rig::Bytes mutate(const Rig::Bytes& style, std::mt19937& rng) {
    Rig::Bytes b = style;
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
    switch (pick(4)) {
        case 0:  // byte edits
            for (std::size_t k = 1 + pick(4); k > 0; --k) b[pick(b.size())] = std::uint8_t(rng());
            break;
        case 1:  // truncation
            b.resize(pick(b.size()));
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

}  // namespace

TEST(BouncerFuzz, MutatedStylesEndWithAStatusAndTheReferenceHolds) {
    NW_REQUIRE_PYTHON("mido");
    Rig rig;
    const std::string map = rig.coreMap();
    // M with every extension chunk puts the containers, ghosts, revoice and
    // one-touch data under the mutations too.
    const Rig::Bytes styles[] = {rig.phraseStyle("P", 0x000101), rig.phraseStyle("B", 0x008102),
                                 rig.fixtureStyle("M"), rig.fixtureStyle("M_ext")};
    constexpr std::size_t kStyles = std::size(styles);
    std::vector<Rig::Bytes> references;
    for (const auto& s : styles) {
        const auto r = rig.render(s, map);
        ASSERT_EQ(r.status, 0);
        references.push_back(r.file);
    }
    std::mt19937 rng(20261228);
    const int cases = caseCount();
    int rendered = 0, refused = 0;
    for (int i = 0; i < cases; ++i) {
        const std::size_t which = std::size_t(i) % kStyles;
        const Rig::Bytes mutated = mutate(styles[which], rng);
        const auto t0 = std::chrono::steady_clock::now();
        const auto r = rig.render(mutated, map);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ASSERT_LT(seconds, 20.0) << "case " << i;
        ASSERT_TRUE(r.status == 0 || (std::uint32_t(r.status) & 0x80000000u)) << "case " << i;
        if (r.status != 0) {
            ASSERT_TRUE(r.file.empty()) << "case " << i;
            ++refused;
        } else {
            ++rendered;
        }
        if (i % 1000 == 999) {
            for (std::size_t k = 0; k < kStyles; ++k) ASSERT_EQ(rig.render(styles[k], map).file, references[k]) << i;
        }
    }
    // The mutations reach both the renders and the refusals.
    EXPECT_GT(rendered, cases / 10);
    EXPECT_GT(refused, cases / 10);
}
