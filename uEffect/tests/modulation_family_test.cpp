// The modulation and delay family on the recording host: its variant table,
// descriptors and marker maxima, and the chorus, flanger, rotary, tremolo,
// auto-pan and switched-modulation handlers.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "support/ModuleChecks.h"
#include "uEffect/com/up_com.h"
#include "uEffect/frame/up_modules.h"
#include "uEffect/testing/RecordingHost.h"

namespace keff::up {
namespace {

using testing::HostCall;
using testing::HostOptions;
using testing::RecordingHost;

// Descriptor kind and type (type * 256 + sub-type) of each variant, listed
// here independently of the module's table.
struct Row {
    // Rows are indexed by variant. The descriptor number selects the expected counts in the first
    // test, so variants that share a number must report the same counts.
    int descriptor;
    uint16_t type;
};
// Packs the type into the high byte and the sub-type into the low byte, so T(65, 2) is 65 x 256 +
// 2 = 16642.
constexpr uint16_t T(int t, int s) { return static_cast<uint16_t>(t * 256 + s); }
const Row kRows[40] = {
    {0, T(0, 0)},    {1, T(64, 0)},   {2, T(65, 0)},   {2, T(65, 1)},  {13, T(65, 2)},  {2, T(65, 8)},
    {3, T(66, 0)},   {3, T(66, 1)},   {3, T(66, 2)},   {3, T(66, 8)},  {2, T(65, 3)},   {2, T(65, 4)},
    {2, T(65, 5)},   {2, T(65, 6)},   {2, T(65, 7)},   {2, T(67, 0)},  {2, T(67, 1)},   {2, T(67, 8)},
    {2, T(67, 7)},   {4, T(68, 0)},   {5, T(5, 0)},    {6, T(6, 0)},   {7, T(7, 0)},    {7, T(8, 0)},
    {6, T(21, 0)},   {6, T(21, 8)},   {7, T(22, 0)},   {8, T(69, 0)},  {9, T(86, 0)},   {10, T(70, 0)},
    {11, T(71, 0)},  {12, T(88, 0)},  {2, T(107, 0)},  {6, T(141, 0)}, {10, T(119, 0)}, {14, T(148, 0)},
    {15, T(148, 1)}, {10, T(120, 0)}, {11, T(121, 0)}, {4, T(150, 0)},
};

TEST(ModulationFamily, EveryVariantHasItsTypeAndDescriptorCounts) {
    // This has to be an ASSERT: the loop below indexes kRows and creates a host for all 40
    // variants.
    ASSERT_EQ(ModulationFamily.variantCount, 40u);
    for (int v = 0; v < 40; ++v) {
        SCOPED_TRACE(v);
        RecordingHost host(ModulationFamily, v);
        EXPECT_EQ(ModulationFamily.GetTypeNumber(&host.prm(), 0), kRows[v].type);
        EXPECT_EQ(ModulationFamily.GetTypeNumber(&host.prm(), 1), 0);
        ProgramDescriptor d;
        ModulationFamily.GetProgram(&host.prm(), &d);
        const int k = kRows[v].descriptor;
        // Kind 0 has no coefficients, kind 1 has 12, kinds 5 to 7 have 22, kind 9 has 28 and the
        // rest have 26. Kinds 0 and 1 are also the only ones without addresses.
        const int coefficients = k == 0 ? 0 : k == 1 ? 12 : (k >= 5 && k <= 7) ? 22 : k == 9 ? 28 : 26;
        EXPECT_EQ(d.coefficientCount, coefficients);
        EXPECT_EQ(d.addressCount, k <= 1 ? 0 : 10);
        EXPECT_EQ(d.fourthCount, 0);
    }
    RecordingHost past(ModulationFamily, 0);
    // The host is built with a valid variant and the number is changed afterwards, so the lookup
    // itself has to handle the first value past the table.
    past.prm().variant = 40;
    EXPECT_EQ(ModulationFamily.GetTypeNumber(&past.prm(), 0), 0);
}

TEST(ModulationFamily, VariantsWithoutHandlerMakeNoHostCall) {
    for (int v : {0, 1, 40, 41, 255}) {
        SCOPED_TRACE(v);
        // Numbers of 40 and above have no table row, so the host starts as variant 0 and receives
        // the tested number directly.
        RecordingHost host(ModulationFamily, v < 40 ? v : 0);
        host.prm().variant = static_cast<uint8_t>(v);
        // Set beforehand so the last check can tell a handler that clears the flag from one that
        // leaves it alone. Only variant 1 clears it, and it does so without a host call.
        host.prm().wetForced = 1;
        ModulationFamily.Dispatch(&host.prm(), 0, 0);
        for (int i = 0; i < 16; ++i) ModulationFamily.Dispatch(&host.prm(), 1, i);
        ModulationFamily.Dispatch(&host.prm(), 2, 0);
        ModulationFamily.Dispatch(&host.prm(), 20, 11);
        EXPECT_TRUE(host.log().empty());
        EXPECT_EQ(host.prm().wetForced, v == 1 ? 0 : 1);
    }
}

TEST(ModulationFamily, MarkerMaximaFollowMemoryRateAndMode) {
    // Maxima are in tenths of a millisecond, rounded down and held to 16 bits. For 65536 words at
    // 44100 Hz the whole memory lasts 14860.8 tenths, giving 14860, and half of it gives 7430. At
    // 900000 words and 96000 Hz the half is 46875, while the whole, 93750, stops at 65535. A rate
    // of 0 gives 0 rather than a division by zero.
    struct Case {
        uint32_t rate, words;
        uint16_t half, whole;
    } cases[] = {
        {44100, 65536, 7430, 14860}, {48000, 65536, 6826, 13653}, {0, 65536, 0, 0}, {44100, 1u << 20, 65535, 65535},
        // memory x 5000 passes 2^32 from 858 994 words
        {44100, 900000, 65535, 65535}, {96000, 900000, 46875, 65535},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate * 10 + c.words);
        HostOptions o;
        o.sampleRate = c.rate;
        o.memoryWords = c.words;
        RecordingHost d5(ModulationFamily, 33, o);  // half-memory delays
        RecordingHost d1(ModulationFamily, 20, o);  // whole-memory delays
        EXPECT_EQ(d5.range(0, 0), c.half);
        EXPECT_EQ(d1.range(0, 0), c.whole);
        EXPECT_EQ(d1.range(1, 0), 1);
    }
    for (int mode : {0, 1, 2}) {
        HostOptions o;
        o.mode = static_cast<uint8_t>(mode);
        // In each pair the second number is the index of the variant's sync parameter. Its maximum
        // is 2 in mode 1 and 0 in the other modes, so sync cannot be chosen there.
        for (auto [variant, index] : {std::pair{32, 4}, {37, 15}, {38, 15}}) {
            RecordingHost host(ModulationFamily, variant, o);
            EXPECT_EQ(host.range(0, index), mode == 1 ? 2 : 0) << variant;
        }
    }
    RecordingHost host(ModulationFamily, 2);
    // The first argument picks the bound: 0 and 1 are the maximum and minimum of a parameter, 2
    // and 3 those of an extra. Extra 0 therefore runs from 52 to 76, which is 64 plus or minus 12.
    EXPECT_EQ(host.range(2, 0), 76);
    EXPECT_EQ(host.range(3, 0), 52);
    EXPECT_EQ(host.range(2, 1), 0);
    uint16_t count;
    const uint16_t* list;
    ModulationFamily.GetParamMap(&host.prm(), 1, &count, &list);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(list[0], 251);
}

// ---- chorus, flanger ----

uint32_t addr(const RecordingHost& h, int s) { return h.addresses()[static_cast<std::size_t>(s)]; }
int16_t coef(const RecordingHost& h, int s) { return h.coefficients()[static_cast<std::size_t>(s)]; }

TEST(ModulationFamily, ChorusMonoForcesWetByItsRule) {
    // The last field is the wetForced value expected once parameter 14 is set to mono. Variants 2
    // and 35 force wet in mono with either connection, while 4 and 36 do so only with connection
    // 1.
    struct Case {
        int variant;
        uint8_t connection;
        uint8_t forced;
    } cases[] = {{2, 0, 1}, {2, 1, 1}, {35, 0, 1}, {4, 0, 0}, {4, 1, 1}, {36, 0, 0}, {36, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant * 10 + c.connection);
        HostOptions o;
        o.connection = c.connection;
        RecordingHost host(ModulationFamily, c.variant, o);
        host.setStartParam(14, 1);
        host.start();
        // In stereo only connection 1 forces wet, and not for variants 4 and 36. The host is
        // started in stereo first so that the later set has to change the flag itself.
        EXPECT_EQ(host.prm().wetForced, c.connection == 1 && c.variant != 4 && c.variant != 36 ? 1 : 0);
        host.set(14, 0);  // mono
        EXPECT_EQ(host.prm().wetForced, c.forced);
        EXPECT_EQ(coef(host, 0x2E), 0x4000);
    }
}

TEST(ModulationFamily, ChorusOffsetIsFiftyMillisecondsAtTheTop) {
    RecordingHost host(ModulationFamily, 2);
    host.setStartParam(3, 127);
    host.start();
    // 50 ms at 44100 Hz is 2205 samples, but the scaled product comes out one lower, at 2204. The
    // handler then adds a fixed 1 for the first tap and 65 for the other.
    EXPECT_EQ(addr(host, 0), 2204u + 1);
    EXPECT_EQ(addr(host, 2), 2204u + 65);
}

TEST(ModulationFamily, CentredChorusCentresByTheImageWords) {
    for (int variant : {4, 36}) {
        SCOPED_TRACE(variant);
        // Depth and delay offset sit one index higher in variant 36 than in variant 4, here and in
        // the later set of the delay.
        const int depthIndex = variant == 4 ? 1 : 2;
        RecordingHost host(ModulationFamily, variant);
        host.setStartParam(depthIndex, 127);
        host.start();
        // H comes from these two words: (16400 - 10512) / 32 = 184. The same rule gives (9000 -
        // 1000) / 32 = 250 for the replaced image below.
        EXPECT_EQ(coef(host, 0x04), 1025 * 16);
        EXPECT_EQ(coef(host, 0x30), 657 * 16);
        // H = 184: the centred taps sit H - 1 after the straight ones.
        EXPECT_EQ(addr(host, 2) - addr(host, 0), 183u);
        EXPECT_EQ(addr(host, 7) - addr(host, 5), 184u);
        if (variant == 36) {
            for (int s = 0x08; s <= 0x0B; ++s) EXPECT_EQ(coef(host, s), 0);
        }
        // A host image holding other words moves the taps to match.
        std::array<int16_t, RecordingHost::kSlots> image{};
        image[0x04] = 9000;
        image[0x30] = 1000;  // H = 250
        // The handler reads the words back through this pointer, not from what it last wrote, so
        // the array must outlive the set call that follows.
        host.prm().coefficientImage = image.data();
        // Setting the delay offset recomputes the tap addresses and so picks up the new image.
        host.set(variant == 4 ? 3 : 4, 127);
        EXPECT_EQ(addr(host, 2) - addr(host, 0), 249u);
        EXPECT_EQ(addr(host, 7) - addr(host, 5), 250u);
    }
}

TEST(ModulationFamily, CentreTablesNeverCross) {
    for (int d = 0; d < 128; ++d) {
        RecordingHost host(ModulationFamily, 4);
        host.setStartParam(1, static_cast<uint16_t>(d));
        host.start();
        // The centre distance H is the difference of these two words, so a crossing at any depth
        // would make it negative and put the centred taps ahead of the straight ones.
        EXPECT_GE(coef(host, 0x04), coef(host, 0x30)) << d;
        if (d > 0) {
            // A second host one depth lower checks that neither word falls as depth grows.
            RecordingHost lower(ModulationFamily, 4);
            lower.setStartParam(1, static_cast<uint16_t>(d - 1));
            lower.start();
            EXPECT_GE(coef(host, 0x04), coef(lower, 0x04)) << d;
            EXPECT_GE(coef(host, 0x30), coef(lower, 0x30)) << d;
        }
    }
}

TEST(ModulationFamily, TempoFlangerPhaseWraps) {
    // The field is the setting plus 30, less 120 once the sum reaches 124. So 93 gives 123, 94
    // gives 124 - 120 = 4, and 124 gives 154 - 120 = 34, the same phase as setting 4.
    struct Case {
        uint16_t setting;
        int field;
    } cases[] = {{93, 123}, {94, 4}, {4, 34}, {124, 34}};
    for (const Case& c : cases) {
        RecordingHost host(ModulationFamily, 32);
        host.start();
        host.set(13, c.setting);
        // The expected words start as a copy of the host's own, so the edit changes only the phase
        // field. If the host had written another phase, the edited copy would differ from it.
        uint16_t expected[2] = {host.oscillators()[2], host.oscillators()[3]};
        EditOscillatorWord(4, c.field, 0, expected);
        EXPECT_EQ(host.oscillators()[3], expected[1]) << c.setting;
    }
}

// ---- rotary, tremolo, auto-pan, switched modulation ----

TEST(ModulationFamily, RotaryAmplitudeStopsFromDepth32) {
    for (int d : {0, 16, 31, 32, 33, 127}) {
        RecordingHost host(ModulationFamily, 27);
        host.setStartParam(1, static_cast<uint16_t>(d));
        host.start();
        // Below 32 the word follows 2d x 32768 / 127 with the fraction cut: d = 16 gives -8256 and
        // d = 31 gives -15996. From 32 on it stays at -16513, one beyond the -16512 that the cut
        // formula would give at 32.
        const int expected = d < 32 ? -(2 * d * 32768 / 127) : -16513;
        for (int s = 0x08; s <= 0x0A; ++s) EXPECT_EQ(coef(host, s), static_cast<int16_t>(expected)) << d;
    }
}

TEST(ModulationFamily, AutoPanDirections) {
    for (int dir = 0; dir <= 5; ++dir) {
        SCOPED_TRACE(dir);
        RecordingHost host(ModulationFamily, 30);
        host.setStartParam(2, 100);
        host.setStartParam(3, static_cast<uint16_t>(dir));
        host.start();
        // Only directions 3 and 4 use the front and rear words; in the other directions both slots
        // must be zero.
        const int16_t frontRear = dir == 3 || dir == 4 ? static_cast<int16_t>(up_CalWordB(25)) : 0;
        EXPECT_EQ(coef(host, 0x04), frontRear);
        EXPECT_EQ(coef(host, 0x05), frontRear);
        for (int n = 0; n < 2; ++n) {
            // Each oscillator takes two words and the fields tested here are in the second, at
            // index 2n + 1. Bit 15 is set for direction 5 alone, and the three bits from 12 hold 4
            // in the other directions and 0 in direction 5.
            const uint16_t w1 = host.oscillators()[static_cast<std::size_t>(2 * n + 1)];
            EXPECT_EQ((w1 >> 15) & 1, dir == 5 ? 1 : 0);
            EXPECT_EQ((w1 >> 12) & 7, dir == 5 ? 0 : 4);
        }
        EXPECT_EQ(coef(host, 0x45), dir == 5 ? 0x4000 : 0);
        EXPECT_EQ(coef(host, 0x47), dir == 5 ? 0x3C00 : 0x0800);
    }
}

TEST(ModulationFamily, TremoloAndSwitchedUseFixedStereoAddresses) {
    for (int variant : {29, 34}) {
        SCOPED_TRACE(variant);
        HostOptions o;
        RecordingHost host(ModulationFamily, variant, o);
        host.setStartParam(14, 1);
        host.start();
        // Variant 29 has its taps in slots 0 to 2, variant 34 in slots 2 to 6. In stereo the first
        // sits at 1024 and the rest at 1025, whatever the delay setting.
        const int first = variant == 29 ? 0 : 2, count = variant == 29 ? 3 : 5;
        EXPECT_EQ(addr(host, first), 1024u);
        for (int i = 1; i < count; ++i) EXPECT_EQ(addr(host, first + i), 1025u);
        EXPECT_EQ(host.prm().wetForced, 0);
        // Going to mono brings the taps back to the delay base, so the first address falls from
        // 1024 to 0.
        host.set(14, 0);
        EXPECT_EQ(addr(host, first), 0u);
        EXPECT_EQ(addr(host, first + 1), 1u);  // delay base 0, + 1
    }
}

TEST(ModulationFamily, TremoloAndAutoPanWriteNoDryWetWords) {
    for (int variant : {29, 30, 37, 38}) {
        SCOPED_TRACE(variant);
        RecordingHost host(ModulationFamily, variant);
        host.start();
        // Writing each parameter back with its current value runs every handler without changing
        // the sound settings.
        for (int i = 0; i < 16; ++i) host.set(i, host.prm().param[i]);
        host.setExtra(0, 70);
        // The log has not been cleared, so the calls made by start are checked as well. Slots 0 to
        // 3 are the dry and wet words, which these variants must leave alone.
        for (const HostCall* c : test::callsOf(host, HostCall::Kind::Coefficients))
            for (const auto& [s, w] : c->pairs)
                EXPECT_GT(s, 3u) << "slot " << s;
        // Shows that extra 0 still reaches its own level slot, so the check above does not pass
        // merely because nothing was written.
        EXPECT_EQ(coef(host, 0x35), up_GetLvlCoe(70, 2));
    }
}

TEST(ModulationFamily, TempoEventsRestartOnlyTheSyncedTempoVariant) {
    // The tempo flag marks variants that react to events. Variants 15, 29 and 30 are there to show
    // that the same parameter values cause no restart elsewhere.
    struct Case {
        int variant, syncIndex;
        bool tempo;
    } cases[] = {{32, 4, true}, {37, 15, true}, {38, 15, true}, {15, 4, false}, {29, 15, false}, {30, 15, false}};
    for (const Case& c : cases)
        for (int sync = 0; sync <= 2; ++sync)
            for (int event : {12, 13, 14}) {
                SCOPED_TRACE(c.variant * 1000 + sync * 100 + event);
                RecordingHost host(ModulationFamily, c.variant);
                host.setStartParam(c.syncIndex, static_cast<uint16_t>(sync));
                host.start();
                // Without this the calls made by start would be counted, and the total of one call
                // or none could not be checked.
                host.clearLog();
                host.event(event);
                // Each sync setting listens to one event: setting 1 to event 12 and setting 2 to
                // event 13. Setting 0 and event 14 restart nothing.
                const bool restart = c.tempo && ((event == 12 && sync == 1) || (event == 13 && sync == 2));
                EXPECT_EQ(test::callsOf(host, HostCall::Kind::Restart).size(), restart ? 1u : 0u);
                EXPECT_EQ(host.log().size(), restart ? 1u : 0u);
            }
    // Event 11 re-applies the rate of the tempo variants only.
    RecordingHost flanger(ModulationFamily, 32);
    flanger.start();
    // The tempo is in tenths of a BPM, so 600 is 60 BPM. Changing the field alone writes nothing
    // to the host; event 11 makes the module read it again.
    flanger.prm().tempo = 600;
    flanger.event(11);
    EXPECT_EQ(test::callsOf(flanger, HostCall::Kind::Commit).size() >= 1, true);
    // The rate code takes the low ten bits of the oscillator's first word, so both sides are
    // masked before they are compared.
    EXPECT_EQ(flanger.oscillators()[0] & 0x3FF, up_SyncLfoRateCode(600, flanger.prm().param[0]) & 0x3FF);
}

}  // namespace
}  // namespace keff::up
