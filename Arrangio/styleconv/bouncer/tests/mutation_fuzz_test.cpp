// Mutated styles rendered against the core map: every case ends, with 0 or a
// status, and the unmutated style still renders to the reference. Run under
// the sanitizers by CI, where a bad read or write is a failure of its own.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <iterator>
#include <random>

#include "Mutation.h"
#include "RenderRig.h"
#include "platform/testing/Process.h"

using render_test::Rig;

namespace {

// CI runs 20 000 cases; elsewhere a quick 400 (NW_FUZZ_CASES overrides).
int caseCount() {
    if (const char* n = std::getenv("NW_FUZZ_CASES")) return std::atoi(n);
    return nw::testing::underCi() ? 20000 : 400;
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
        const Rig::Bytes mutated = bouncer_test::mutateStyle(styles[which], rng);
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
