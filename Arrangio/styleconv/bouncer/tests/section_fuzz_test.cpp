// Mutated styles through the section-marker conversion of the style model:
// every style the model takes ends the conversion with 0 or a status, a
// converted style stores and loads back, and the unmutated styles still give
// their reference bytes. Run under the sanitizers by CI.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "Arrangio/styleconv/SmfStyle.h"
#include "Mutation.h"
#include "RenderRig.h"
#include "platform/testing/Process.h"

using render_test::Rig;
namespace sc = Arrangio::styleconv;

namespace {

// CI runs 5 000 cases; elsewhere a quick 500 (NW_FUZZ_CASES overrides).
int caseCount() {
    if (const char* n = std::getenv("NW_FUZZ_CASES")) return std::atoi(n);
    return nw::testing::underCi() ? 5000 : 500;
}

// 0 and the converted style's bytes, or the failing status (loading, converting or storing).
sc::Result convert(const Rig::Bytes& style, sc::Bytes& stored) {
    sc::CSmfStyleDecorator model;
    if (const sc::Result r = model.load(style.data(), style.size())) return r;
    if (const sc::Result r = model.convFromMakerToCC03()) return r;
    return model.store(stored);
}

}  // namespace

TEST(SectionFuzz, MutatedStylesConvertOrFailAndTheReferenceHolds) {
    NW_REQUIRE_PYTHON("mido");
    Rig rig;
    const Rig::Bytes styles[] = {rig.fixtureStyle("M"), rig.fixtureStyle("multi"), rig.fixtureStyle("sections_misc"),
                                 rig.fixtureStyle("second_main_a")};
    constexpr std::size_t kinds = sizeof styles / sizeof styles[0];
    std::vector<sc::Bytes> references(kinds);
    for (std::size_t k = 0; k < kinds; ++k) ASSERT_EQ(convert(styles[k], references[k]), 0u) << k;
    std::mt19937 rng(20261228);
    const int cases = caseCount();
    int converted = 0;
    for (int i = 0; i < cases; ++i) {
        sc::Bytes stored;
        const sc::Result r = convert(bouncer_test::mutateStyle(styles[std::size_t(i) % kinds], rng), stored);
        ASSERT_TRUE(r == 0 || sc::failed(r)) << "case " << i;
        if (r == 0) {
            // What the conversion leaves is a style the model loads again.
            sc::CSmfStyleDecorator again;
            ASSERT_EQ(again.load(stored.data(), stored.size()), 0u) << "case " << i;
            ++converted;
        }
        if (i % 1000 == 999) {
            for (std::size_t k = 0; k < kinds; ++k) {
                sc::Bytes again;
                ASSERT_EQ(convert(styles[k], again), 0u);
                ASSERT_EQ(again, references[k]) << "case " << i;
            }
        }
    }
    EXPECT_GT(converted, cases / 10);
    EXPECT_LT(converted, cases);
}
