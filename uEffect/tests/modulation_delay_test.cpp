// The delays of the modulation and delay family measured as time, and the
// tempo delays' halving, deferred recompute and mode swap.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "support/ModuleChecks.h"
#include "uEffect/com/up_com_tables.h"
#include "uEffect/frame/up_modules.h"
#include "uEffect/testing/RecordingHost.h"

namespace keff::up {
namespace {

using testing::HostCall;
using testing::HostOptions;
using testing::RecordingHost;

uint32_t addr(const RecordingHost& h, int s) { return h.addresses()[static_cast<std::size_t>(s)]; }
int16_t coef(const RecordingHost& h, int s) { return h.coefficients()[static_cast<std::size_t>(s)]; }

// Every delay parameter: its variant and index, the address slot it lands in,
// the base (0: first, 1: second), the fixed offset its handler adds, and
// whether the parameter goes through the 50 ms table.
struct DelayCase {
    int variant, index, slot, base;
    uint32_t fixed;
    bool table50;
};
const DelayCase kDelays[] = {
    {20, 0, 0, 0, 0, false},  {20, 1, 1, 0, 0, false}, {20, 2, 2, 0, 0, false}, {20, 3, 3, 0, 0, false},
    {21, 0, 0, 0, 0, false},  {21, 3, 3, 0, 0, false}, {33, 0, 0, 0, 0, false}, {33, 1, 1, 1, 0, false},
    {33, 2, 2, 0, 0, false},  {33, 3, 3, 1, 0, false}, {22, 0, 0, 0, 0, false}, {22, 2, 1, 1, 0, false},
    {22, 5, 2, 0, 0, false},  {22, 6, 3, 1, 0, false}, {23, 0, 0, 0, 0, false}, {23, 1, 1, 1, 0, false},
    {2, 3, 0, 0, 1, true},    {2, 3, 2, 0, 65, true},  {15, 3, 0, 0, 1, true},  {15, 3, 4, 1, 1, true},
    {19, 2, 0, 0, 2, true},   {19, 2, 4, 0, 130, true}, {31, 0, 0, 0, 1, true}, {4, 3, 0, 0, 1, true},
};

TEST(ModulationDelays, AddressesAreTheDelayInSamples) {
    for (uint32_t rate : {44100u, 48000u})
        for (const DelayCase& c : kDelays) {
            HostOptions o;
            o.sampleRate = rate;
            RecordingHost probe(ModulationFamily, c.variant, o);
            const uint16_t hi = probe.range(0, c.index), lo = probe.range(1, c.index);
            for (uint16_t v : {lo, static_cast<uint16_t>(lo + 1), static_cast<uint16_t>(lo + (hi - lo) / 3),
                               static_cast<uint16_t>(lo + (hi - lo) / 2), hi}) {
                SCOPED_TRACE(::testing::Message() << rate << " v" << c.variant << " p" << c.index << "=" << v);
                RecordingHost host(ModulationFamily, c.variant, o);
                host.setStartParam(c.index, v);
                host.start();
                const uint32_t tenths = c.table50 ? DelayTable50[v] : v;
                const double exact = tenths * static_cast<double>(rate) / 10000.0;
                const uint32_t base = c.base == 0 ? 0 : 32768;
                const double got = static_cast<double>(addr(host, c.slot)) - base - c.fixed;
                // Within one sample of the whole samples up to half a second;
                // beyond it the rate scale's 0.005% shows at the top of a
                // 65536-word memory.
                const double tolerance = tenths <= 5000 ? 1.0 : 1.0 + exact * 5e-5;
                EXPECT_NEAR(got, std::floor(exact), tolerance);
            }
        }
}

TEST(ModulationDelays, FixedPoints) {
    RecordingHost d1(ModulationFamily, 20);
    d1.setStartParam(0, 14860);
    d1.start();
    EXPECT_EQ(addr(d1, 0), 65531u);
    EXPECT_EQ(d1.range(0, 0), 14860);
}

struct TempoSetup {
    int variant;
    uint16_t tempo;
    uint32_t words;
    uint16_t note, offsetA, offsetB;
};

std::unique_ptr<RecordingHost> tempoHost(const TempoSetup& t, uint16_t mode = 0) {
    HostOptions o;
    o.tempo = t.tempo;
    o.memoryWords = t.words;
    auto host = std::make_unique<RecordingHost>(ModulationFamily, t.variant, o);
    host->setStartParam(0, t.note);
    if (t.variant == 26) {
        host->setStartParam(1, t.note);
        host->setStartParam(3, mode);
        host->setStartParam(5, t.offsetA);
    } else {
        host->setStartParam(3, t.offsetA);
        host->setStartParam(4, t.offsetB);
    }
    host->start();
    return host;
}

TEST(ModulationDelays, TempoDelayLengths) {
    // A quarter note at 120 BPM: 500 ms.
    auto quarter = tempoHost({24, 1200, 65536, 11, 64, 64});
    EXPECT_EQ(addr(*quarter, 0), 22049u);
    EXPECT_EQ(addr(*quarter, 2), 22049u);
    // A dotted whole note at 30 BPM (12 s) halves four times to 750 ms.
    auto dotted = tempoHost({24, 300, 65536, 19, 64, 64});
    for (int s = 0; s < 4; ++s) EXPECT_EQ(addr(*dotted, s), 33074u) << s;
    // Offsets A and B: taps B, A + B, B, B - A.
    auto offsets = tempoHost({24, 1200, 65536, 11, 74, 84});  // A = 100, B = 200 tenths
    EXPECT_NEAR(addr(*offsets, 0), 520.0 * 44.1, 1.0);
    EXPECT_NEAR(addr(*offsets, 1), 530.0 * 44.1, 1.0);
    EXPECT_NEAR(addr(*offsets, 3), 510.0 * 44.1, 1.0);
    // A sum below one sample gives one sample.
    auto negative = tempoHost({24, 1200, 65536, 0, 127, 1});  // q = 208, B = -630
    EXPECT_EQ(addr(*negative, 0), 1u);
}

TEST(ModulationDelays, RecomputeEndsWhenOnlyTheOffsetsDoNotFit) {
    for (int variant : {24, 25, 26})
        for (uint16_t tempo : {0, 300, 1200, 3000})
            for (uint16_t note : {0, 11, 19})
                for (uint16_t mode : {0, 1, 2}) {
                    SCOPED_TRACE(::testing::Message() << variant << " " << tempo << " " << note << " " << mode);
                    auto host = tempoHost({variant, tempo, 4096, note, 127, 127}, mode);
                    for (int s = 0; s < (variant == 26 ? 2 : 4); ++s) {
                        EXPECT_LE(addr(*host, s), 4095u);
                        EXPECT_GE(addr(*host, s), 1u);
                    }
                }
}

TEST(ModulationDelays, NoteChangeMutesThenBringsTheNewDelaysFourTicksLater) {
    for (int variant : {24, 25, 26}) {
        SCOPED_TRACE(variant);
        auto host = tempoHost({variant, 1200, 65536, 11, 64, 64});
        const uint32_t before = addr(*host, 1);
        const int16_t wet = coef(*host, 2);
        ASSERT_NE(wet, 0);
        host->set(0, 8);
        if (variant == 26) host->set(1, 8);
        for (int s = 0x0C; s <= 0x0F; ++s) EXPECT_EQ(coef(*host, s), 0);
        EXPECT_EQ(coef(*host, 2), 0);
        EXPECT_EQ(coef(*host, 3), 0);
        host->ticks(3);
        EXPECT_EQ(addr(*host, 1), before);
        EXPECT_EQ(coef(*host, 2), 0);
        host->tick();
        EXPECT_FALSE(host->deferredPending());
        auto fresh = tempoHost({variant, 1200, 65536, 8, 64, 64});
        for (int s = 0; s < 4; ++s) EXPECT_EQ(addr(*host, s), addr(*fresh, s));
        EXPECT_NE(addr(*host, 1), before);
        for (int s = 0; s <= 0x0F; ++s) EXPECT_EQ(coef(*host, s), coef(*fresh, s)) << s;
    }
}

TEST(ModulationDelays, ModeOneSwapsBasesAndFeedbackSlots) {
    for (int variant : {23, 26}) {
        SCOPED_TRACE(variant);
        for (uint16_t mode : {0, 1, 2}) {
            RecordingHost host(ModulationFamily, variant);
            host.setStartParam(3, mode);
            host.setStartParam(2, 100);  // feedback
            if (variant == 26) host.setStartParam(0, 11), host.setStartParam(1, 11), host.setStartParam(5, 64);
            else host.setStartParam(0, 100), host.setStartParam(1, 100);
            host.start();
            const bool swap = mode == 1;
            // D4: delay 1 to slot 0, delay 2 to slot 1. T3: right to slot 0, left to slot 1.
            const uint32_t lowSlot = variant == 23 ? (swap ? 1 : 0) : (swap ? 0 : 1);
            EXPECT_LT(addr(host, static_cast<int>(lowSlot)), 32768u);
            EXPECT_GE(addr(host, static_cast<int>(1 - lowSlot)), 32768u);
            EXPECT_LT(addr(host, static_cast<int>(1 - lowSlot)), 65536u);
            const int16_t f = (100 - 64) * 500;
            if (variant == 23) {
                EXPECT_EQ(coef(host, 0x0C), swap ? 0 : f);
                EXPECT_EQ(coef(host, 0x0E), swap ? f : 0);
            } else {
                EXPECT_EQ(coef(host, 0x0C), swap ? 0 : f);
                EXPECT_EQ(coef(host, 0x0D), swap ? f : 0);
                // The left tap on the second base keeps its full length: its
                // bound follows the base.
                if (swap) {
                    EXPECT_EQ(addr(host, 1), 32768u + 22049u);
                }
            }
        }
    }
}

TEST(ModulationDelays, HostMessagesOfTheTempoDelays) {
    auto host = tempoHost({24, 1200, 65536, 11, 64, 64});
    host->prm().tempo = 600;
    host->event(11);  // tempo changed: through the mute
    EXPECT_EQ(coef(*host, 2), 0);
    host->ticks(4);
    EXPECT_NEAR(addr(*host, 0), 1000.0 * 44.1, 1.0);  // a quarter note at 60 BPM
    host->clearLog();
    host->event(12);
    host->event(13);
    EXPECT_TRUE(host->log().empty());
}

}  // namespace
}  // namespace keff::up
