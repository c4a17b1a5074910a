// Every variant of every built module, with or without an effect id, swept
// over its parameter ranges: no assertion, no host fault, stable filters,
// delay addresses inside the memory, `initialising` only during message 0,
// and deferred switches ending where a fresh instance starts.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/BuiltModules.h"
#include "uEffect/testing/RecordingHost.h"

namespace keff::up {
namespace {

using testing::HostCall;
using testing::HostOptions;
using testing::RecordingHost;

// The values to try from lo to hi, both ends included: all of them when there are at most 256,
// otherwise the two ends and 254 random draws, which may repeat. 0 to 127 gives 128 values and 0
// to 1000 gives 256. A range with hi below lo gives none, so the caller's loop does nothing.
std::vector<uint16_t> valuesOf(uint16_t lo, uint16_t hi, std::mt19937& rng) {
    std::vector<uint16_t> v;
    if (hi < lo) return v;
    if (hi - lo < 256) {
        // The counter is wider than the values: a 16-bit one would wrap from 65535 to 0 and never
        // end a range that reaches 65535.
        for (uint32_t x = lo; x <= hi; ++x) v.push_back(static_cast<uint16_t>(x));
        return v;
    }
    v.push_back(lo);
    std::uniform_int_distribution<uint32_t> d(lo, hi);
    for (int i = 0; i < 254; ++i) v.push_back(static_cast<uint16_t>(d(rng)));
    v.push_back(hi);
    return v;
}

// A failed assertion leaves only this function, not the sweep that called it, so `where` has to
// name the module and setting by itself.
void checkImages(RecordingHost& host, const test::BuiltModule& m, const std::string& where) {
    ASSERT_TRUE(host.fault().empty()) << where << ": " << host.fault();
    for (const test::FilterGroup& g : m.groups) {
        // A negative b2 or a2 marks a word the group does not have; the message shows it as 0 and
        // the image is not indexed with it.
        ASSERT_TRUE(test::groupStable(host, g)) << where << " group " << g.b0 << " words " << host.coefficients()[g.b0]
                                                << " " << host.coefficients()[g.b1] << " "
                                                << (g.b2 >= 0 ? host.coefficients()[g.b2] : 0) << " "
                                                << host.coefficients()[g.a1] << " "
                                                << (g.a2 >= 0 ? host.coefficients()[g.a2] : 0);
    }
    for (int s = 0; s < RecordingHost::kSlots; ++s) {
        // Only slots the module has written are checked, against a memory of 65536 words.
        if (host.addressWritten()[s]) {
            ASSERT_LT(host.addresses()[s], 65536u) << where << " address slot " << s;
        }
    }
}

int variantsOf(const test::BuiltModule& m) { return static_cast<int>(m.module->variantCount); }

TEST(ModuleSweep, InitialisingIsSetOnlyDuringMessageZero) {
    for (const auto& m : test::builtModules())
        for (int v = 0; v < variantsOf(m); ++v) {
            RecordingHost host(*m.module, v, test::optionsFor(m));
            ProgramDescriptor d;
            // The descriptor is fetched separately, only to learn how many settings it holds.
            m.module->GetProgram(&host.prm(), &d);
            host.start();
            // The log opens with one call for each descriptor setting, and those are left out of
            // the flag check. With 3 coefficients and 2 addresses, the calls from index 5 on must
            // carry the flag.
            const std::size_t descriptorCalls = d.coefficientCount + d.addressCount;
            ASSERT_GE(host.log().size(), descriptorCalls) << m.name << " " << v;  // equal: no handler
            for (std::size_t i = descriptorCalls; i < host.log().size(); ++i)
                EXPECT_TRUE(host.log()[i].initialising) << m.name << " " << v << " call " << i;
            EXPECT_EQ(host.prm().initialising, 0);
            host.clearLog();
            // Each parameter is sent again with the value it already has, so the handlers run as
            // ordinary messages and no call they log may carry the flag.
            for (int i = 0; i < 16; ++i) host.set(i, host.prm().param[i]);
            host.ticks(8);
            for (const auto& c : host.log()) EXPECT_FALSE(c.initialising) << m.name;
        }
}

TEST(ModuleSweep, EveryValueOfEveryParameterAt44100) {
    // The fixed seed makes a failing random value come up again on the next run.
    std::mt19937 rng(1234);
    for (const auto& m : test::builtModules())
        for (int v = 0; v < variantsOf(m); ++v) {
            HostOptions o;
            RecordingHost host(*m.module, v, test::optionsFor(m, o));
            host.setLogging(false);
            host.start();
            for (int i = 0; i < 16; ++i) {
                for (uint16_t x : valuesOf(host.range(1, i), host.range(0, i), rng)) {
                    host.set(i, x);
                    // The multiband preset reload lands on the fourth tick, so five ticks get past
                    // a switch of that length before the images are checked.
                    host.ticks(5);
                    checkImages(host, m, std::string(m.name) + " v" + std::to_string(v) + " p" + std::to_string(i) +
                                             "=" + std::to_string(x));
                }
                // Back to the low end before the next parameter, so each sweep runs with the
                // earlier parameters at their minimum and the later ones at their start values.
                host.set(i, host.range(1, i));
            }
            // Rows 3 and 2 of the range are the low and high ends of the extras, as rows 1 and 0
            // are for the parameters. An extra is not put back after its sweep and stays at its
            // high end for the next one.
            for (int e = 0; e < host.extraCount(); ++e)
                for (uint16_t x : valuesOf(host.range(3, e), host.range(2, e), rng)) {
                    host.setExtra(e, x);
                    host.ticks(5);
                    checkImages(host, m, std::string(m.name) + " extra " + std::to_string(e));
                }
        }
}

// Four rates, two modes, two memory modes and three connections make 48 hosts for each variant, so
// only three values of a parameter are tried here instead of its whole range.
TEST(ModuleSweep, EndsAndMiddlesAtEveryRateFlagAndConnection) {
    for (const auto& m : test::builtModules())
        for (int v = 0; v < variantsOf(m); ++v)
            for (uint32_t rate : {22050u, 32000u, 44100u, 48000u})
                for (uint8_t mode : {0, 1})
                    for (uint16_t memoryMode : {0, 1})
                        for (uint8_t connection : {0, 1, 2}) {
                            HostOptions o;
                            o.sampleRate = rate, o.mode = mode, o.memoryMode = memoryMode, o.connection = connection;
                            RecordingHost host(*m.module, v, test::optionsFor(m, o));
                            host.setLogging(false);
                            host.start();
                            const std::string where = std::string(m.name) + " v" + std::to_string(v) + " @" +
                                                      std::to_string(rate) + " m" + std::to_string(mode) + " mm" +
                                                      std::to_string(memoryMode) + " c" + std::to_string(connection);
                            checkImages(host, m, where);
                            for (int i = 0; i < 16; ++i) {
                                const uint16_t lo = host.range(1, i), hi = host.range(0, i);
                                // The sum is worked out as int and cannot overflow 16 bits; 0 and
                                // 127 give 63 as the middle. The last value sent is the high end,
                                // and it stays there while the later parameters are swept.
                                for (uint16_t x : {lo, static_cast<uint16_t>((lo + hi) / 2), hi}) {
                                    host.set(i, x);
                                    host.ticks(5);
                                    checkImages(host, m, where + " p" + std::to_string(i));
                                }
                            }
                            for (int e = 0; e < host.extraCount(); ++e)
                                for (uint16_t x : {host.range(3, e), host.range(2, e)}) {
                                    host.setExtra(e, x);
                                    host.ticks(5);
                                    checkImages(host, m, where + " extra");
                                }
                        }
}

// Changes one parameter on a running instance, lets the queued switch finish, then compares both
// images with an instance that had the value from the start. A word that the switch forgets to
// reload shows up as a difference.
TEST(ModuleSweep, DeferredSwitchesEndWhereAFreshInstanceStarts) {
    int switches = 0;
    for (const auto& m : test::builtModules())
        for (int v = 0; v < variantsOf(m); ++v)
            for (int i = 0; i < 16; ++i) {
                // This host is never started; it only supplies the range.
                RecordingHost probe(*m.module, v, test::optionsFor(m));
                const uint16_t lo = probe.range(1, i), hi = probe.range(0, i);
                for (uint16_t x : {lo, static_cast<uint16_t>((lo + hi) / 2), hi}) {
                    // A new host for each value, so exactly one parameter differs from the start
                    // values and the fresh instance can be given the same state.
                    RecordingHost host(*m.module, v, test::optionsFor(m));
                    host.start();
                    host.set(i, x);
                    // This has to be read before the first tick, while the switch is still queued.
                    if (host.prm().deferred.linked == 0) continue;  // only switches through the Prm's entry
                    ++switches;
                    host.ticks(20);
                    RecordingHost fresh(*m.module, v, test::optionsFor(m));
                    // Set before start, so message 0 already sees the value and no switch is
                    // needed.
                    fresh.setStartParam(i, x);
                    fresh.start();
                    for (int s = 0; s < RecordingHost::kSlots; ++s) {
                        ASSERT_EQ(host.coefficients()[s], fresh.coefficients()[s])
                            << m.name << " v" << v << " p" << i << "=" << x << " slot " << s;
                        ASSERT_EQ(host.addresses()[s], fresh.addresses()[s]) << m.name << " slot " << s;
                    }
                }
            }
    // Without this the test would pass even if no parameter ever queued a switch and nothing had
    // been compared.
    EXPECT_GT(switches, 0);
}

}  // namespace
}  // namespace keff::up
