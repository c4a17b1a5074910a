// What the module records share: the dispatch's variant guard, the output
// level extra and the descriptor settings' slot rule.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "uEffect/frame/up_module.h"
#include "uEffect/frame/up_modules.h"
#include "uEffect/testing/RecordingHost.h"

namespace keff::up {
namespace {

using testing::RecordingHost;

// A variant past a module's count is no instance: no message may reach a
// handler, so the host hears nothing.
TEST(ModuleDispatch, AVariantPastTheCountWritesNothing) {
    for (const ModuleTableEntry& e : ModuleTable) {
        SCOPED_TRACE(e.name);
        const EffectTypeModule& m = *e.module;
        RecordingHost host(m, static_cast<int>(m.variantCount));
        Prm* p = &host.prm();
        m.Dispatch(p, 0, 0);
        for (int i = 0; i < kMainParameterCount; ++i) m.Dispatch(p, 1, i);
        for (int i = 0; i < kMaxExtraParameters; ++i) m.Dispatch(p, 2, i);
        for (int n = 0; n < 16; ++n) m.Dispatch(p, 20, n);
        host.ticks(8);
        EXPECT_TRUE(host.log().empty()) << host.log().size() << " host calls";
        EXPECT_FALSE(host.deferredPending());
    }
}

// Where the output level (extra 0) only scales the wet word, as in the lo-fi
// and reflection modules, moving it writes what re-sending the dry/wet
// parameter (9) writes, and no other extra writes anything.
TEST(ModuleDispatch, TheOutputLevelExtraResendsTheDryWet) {
    for (const EffectTypeModule* m : {&Lofi, &ReflectionModule}) {
        for (int v = 0; v < static_cast<int>(m->variantCount); ++v) {
            SCOPED_TRACE("variant " + std::to_string(v) + " of " + std::to_string(m->variantCount));
            RecordingHost byExtra(*m, v), byParameter(*m, v);
            for (RecordingHost* h : {&byExtra, &byParameter}) {
                h->setStartExtra(0, h->range(3, 0));
                h->start();
                h->prm().extra[0] = h->range(2, 0);
                h->clearLog();
            }
            byExtra.setExtra(0, byExtra.range(2, 0));
            byParameter.set(9, byParameter.prm().param[9]);
            ASSERT_FALSE(byExtra.log().empty());
            EXPECT_EQ(byExtra.coefficients(), byParameter.coefficients());
            ASSERT_EQ(byExtra.log().size(), byParameter.log().size());
            for (std::size_t i = 0; i < byExtra.log().size(); ++i)
                EXPECT_EQ(byExtra.log()[i].pairs, byParameter.log()[i].pairs) << "call " << i;
            byExtra.clearLog();
            for (int i = 1; i < kMaxExtraParameters; ++i) byExtra.setExtra(i, 1);
            EXPECT_TRUE(byExtra.log().empty());
        }
    }
}

// The dry/wet rule's words: the output level (extra 0) moves the wet word
// only, and a higher level never gives a smaller one.
TEST(DryWetWords, TheOutputLevelMovesOnlyTheWetWord) {
    Prm p;
    for (int table : {0, 1}) {
        for (int wet : {16, 32, 64, 100, 127}) {
            SCOPED_TRACE("table " + std::to_string(table) + " wet " + std::to_string(wet));
            p.extra[0] = 52;
            const DryWetWords low = up_DryWetWords(&p, table, wet);
            int16_t previous = low.wet;
            for (uint16_t level = 53; level <= 76; ++level) {
                p.extra[0] = level;
                const DryWetWords w = up_DryWetWords(&p, table, wet);
                EXPECT_EQ(w.dry, low.dry);
                EXPECT_GE(w.wet, previous) << "level " << level;
                previous = w.wet;
            }
            EXPECT_GT(previous, low.wet);
        }
    }
}

// Descriptor settings: slot in the low half, value in the high, the slots
// consecutive from the first and the values taken in turn, repeated when
// there are more settings than values.
TEST(DescriptorSettings, ValuesRepeatOverConsecutiveSlots) {
    constexpr uint16_t kValues[3] = {0x1111, 0x2222, 0x8000};
    constexpr auto once = up_Settings(kValues, 0x100);
    constexpr auto longer = up_RepeatedSettings<7>(kValues, 0x42);
    const std::array<uint32_t, 3> expectOnce = {0x11110100, 0x22220101, 0x80000102};
    const std::array<uint32_t, 7> expectLonger = {0x11110042, 0x22220043, 0x80000044, 0x11110045,
                                                  0x22220046, 0x80000047, 0x11110048};
    EXPECT_EQ(once, expectOnce);
    EXPECT_EQ(longer, expectLonger);
}

}  // namespace
}  // namespace keff::up
