// The manager's slots with the test instrument and MDA TestTone: sharing one
// instance between slots, releasing held notes before a unit leaves or the
// channel changes, the held-note counters, slots out of range, a unit without
// MIDI, and the restart after a unit stops answering.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "platform/audio/MusicDeviceNodes.h"
#include "platform/clock/Clock.h"
#include "support/HostedEngine.h"

namespace nw::sequencer {
namespace {

using test::HostedEngine;
using namespace std::chrono_literals;

float report(const std::shared_ptr<Lv2Instrument>& unit, const char* symbol) { return unit->controlOutput(symbol); }

std::int32_t peakOf(const platform::audio::OfflineDriver& d) {
    std::int32_t peak = 0;
    for (std::size_t i = 0; i < 256; ++i) peak = std::max(peak, std::abs(d.left()[i]));
    return peak;
}

TEST(HostedSlots, OneUnitInTwoSlotsIsOneInstanceFreedWithItsLastSlot) {
    HostedEngine e;
    ASSERT_TRUE(e.connect(test::kTestSineURI, 0));
    ASSERT_TRUE(e.connect(test::kTestSineURI, 1));
    EXPECT_EQ(e.manager->hostedUnitCount(), 1);
    std::weak_ptr<Lv2Instrument> unit = e.manager->unitOnTGSlot(0);
    EXPECT_EQ(e.manager->unitOnTGSlot(1), unit.lock());
    e.routeFirstChannelsToSlots();

    e.manager->setEnableExternalInstrumentOnTGSlot(0, false);  // disabling disconnects
    EXPECT_EQ(e.manager->remoteAUOnTGSlot(0), nullptr);
    EXPECT_EQ(e.manager->hostedUnitCount(), 1);
    EXPECT_TRUE(e.manager->isExternalInstrumentConnected());
    e.noteOut(0x91, 69, 100);  // channel 1 plays slot 1: the kept instance still sounds
    e.cycles(3);
    EXPECT_GT(peakOf(*e.driver), (1 << 24) / 8);

    e.manager->setEnableExternalInstrumentOnTGSlot(1, false);
    EXPECT_EQ(e.manager->hostedUnitCount(), 0);
    EXPECT_FALSE(e.manager->isExternalInstrumentConnected());
    EXPECT_TRUE(unit.expired()) << "the last slot's removal frees the instance";
    e.cycles(1);
    EXPECT_EQ(peakOf(*e.driver), 0);
}

TEST(HostedSlots, ReplacingAUnitReleasesItsHeldNotesAndWaitsHalfASecondFirst) {
    platform::ManualClock clock(100);
    platform::ScopedClock scoped(clock);
    HostedEngine e;
    ASSERT_TRUE(e.connect(test::kTestSineURI, 0));
    e.routeFirstChannelsToSlots();
    for (std::uint8_t key : {60, 60, 62}) e.noteOut(0x90, key, 100);
    e.cycles(2);
    const auto old = e.manager->unitOnTGSlot(0);
    EXPECT_EQ(report(old, "note_ons"), 3.0f);
    EXPECT_EQ(e.manager->noteOnCount(0, 0, 60), 2u);

    std::promise<bool> answered;
    auto future = answered.get_future();
    e.manager->addRemoteUnit(test::HostedEngine::unit(test::kTestToneURI), 0,
                             [&answered](bool ok) { answered.set_value(ok); });
    // The releases reach the old unit while the queue waits.
    for (int i = 0; i < 200 && report(old, "note_offs") < 3.0f; ++i) {
        e.driver->renderCycles(1);
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(report(old, "note_offs"), 3.0f);
    EXPECT_EQ(future.wait_for(100ms), std::future_status::timeout) << "connected before the wait passed";
    clock.advance(0.49);
    EXPECT_EQ(future.wait_for(50ms), std::future_status::timeout);
    clock.advance(0.02);
    ASSERT_EQ(future.wait_for(5s), std::future_status::ready);
    EXPECT_TRUE(future.get());
    EXPECT_EQ(e.manager->remoteAUOnTGSlot(0)->_comp, test::kTestToneURI);
    EXPECT_EQ(e.manager->noteOnCount(0, 0, 60), 0u);
}

TEST(HostedSlots, HeldNoteCountersAndTheChannelChangeRelease) {
    HostedEngine e;
    ASSERT_TRUE(e.connect(test::kTestSineURI, 0));
    struct Step {
        std::uint8_t status, key, velocity;
        std::uint64_t count60, count61;  // channel 0's counters after the step
    };
    const Step steps[] = {
        {0x90, 60, 100, 1, 0}, {0x90, 60, 90, 2, 0}, {0x90, 60, 0, 1, 0},  // velocity 0 lowers
        {0x80, 61, 0, 1, 0},                                              // at 0 it stays
        {0x90, 61, 1, 1, 1},   {0x80, 61, 64, 1, 0}, {0x80, 61, 64, 1, 0},
        {0xB0, 60, 10, 1, 0},  // not a note
    };
    for (const Step& s : steps) {
        e.manager->setMIDIMessageWithStatus(s.status, s.key, s.velocity, 0);
        EXPECT_EQ(e.manager->noteOnCount(0, 0, 60), s.count60) << int(s.status) << " " << int(s.key);
        EXPECT_EQ(e.manager->noteOnCount(0, 0, 61), s.count61) << int(s.status) << " " << int(s.key);
    }
    e.manager->setMIDIMessageWithStatus(0x90, 61, 100, 0);
    e.cycles(1);
    const auto unit = e.manager->unitOnTGSlot(0);
    const float offsBefore = report(unit, "note_offs");
    // A message on channel 1 first releases both keys still held on channel 0.
    e.manager->setMIDIMessageWithStatus(0x91, 70, 100, 0);
    EXPECT_EQ(e.manager->noteOnCount(0, 0, 60), 0u);
    EXPECT_EQ(e.manager->noteOnCount(0, 0, 61), 0u);
    EXPECT_EQ(e.manager->noteOnCount(0, 1, 70), 1u);
    e.cycles(1);
    EXPECT_EQ(report(unit, "note_offs") - offsBefore, 2.0f);
}

TEST(HostedSlots, SlotSixteenAnswersNoAtOnceOnTheCallersThread) {
    HostedEngine e;
    for (int slot : {16, 17, -1}) {
        std::thread::id where;
        bool answer = true, called = false;
        e.manager->addRemoteUnit(test::HostedEngine::unit(test::kTestSineURI), slot, [&](bool ok) {
            where = std::this_thread::get_id();
            answer = ok;
            called = true;
        });
        EXPECT_TRUE(called) << slot;
        EXPECT_FALSE(answer) << slot;
        EXPECT_EQ(where, std::this_thread::get_id()) << slot;
        EXPECT_EQ(e.manager->remoteAUOnTGSlot(slot), nullptr);
        EXPECT_FALSE(e.manager->isEnableExternalInstrumentOnTGSlot(slot));
    }
}

TEST(HostedSlots, TestToneSoundsWithoutMidiAndDropsMidiWithoutCompletion) {
    HostedEngine e;
    ASSERT_TRUE(e.connect(test::kTestToneURI, 0));
    e.manager->setEnableExternalInstrumentOnTGSlot(0, true);
    EXPECT_FALSE(e.manager->unitOnTGSlot(0)->canReceiveMIDI());
    e.cycles(4);
    EXPECT_GT(peakOf(*e.driver), 0);
    bool completed = false;
    e.manager->setMIDIMessageWithStatus(0x90, 60, 100, 0, [&completed](std::int32_t, auto) { completed = true; });
    e.manager->queue().sync([] {});
    EXPECT_FALSE(completed);
}

TEST(HostedSlots, AUnitThatStopsAnsweringIsRestartedWithTheSameSetup) {
    dispatch::markMainThread();
    HostedEngine e;
    ASSERT_TRUE(e.connect(test::kTestSineURI, 0));
    ASSERT_TRUE(e.connect(test::kTestToneURI, 2));
    e.manager->setEnableExternalInstrumentOnTGSlot(0, true);
    e.manager->setEnableExternalInstrumentOnTGSlot(2, true);
    e.routeFirstChannelsToSlots();
    const auto stale = e.manager->unitOnTGSlot(0);
    const auto tone = e.manager->unitOnTGSlot(2);
    stale->deactivate();  // as if its process had ended; no cycle runs now

    EXPECT_EQ(stale->send(0x90, 60, 100), kUnitNotInitialized);
    // The engine's send meets the stale unit: its completion stashes, purges
    // and recalls on the main queue, which this thread drains below.
    e.noteOut(0x90, 64, 100);
    e.cycles(1);
    // Meanwhile the stale slot drops messages, without a completion.
    bool completed = false;
    e.manager->setMIDIMessageWithStatus(0x90, 61, 100, 0, [&completed](std::int32_t, auto) { completed = true; });
    e.manager->queue().sync([] {});
    EXPECT_FALSE(completed);

    const auto deadline = std::chrono::steady_clock::now() + 20s;
    auto restarted = [&] {
        const auto unit = e.manager->unitOnTGSlot(0);
        return unit && unit != stale && unit->isActive() && e.manager->isEnableExternalInstrumentOnTGSlot(0) &&
               e.manager->isEnableExternalInstrumentOnTGSlot(2);
    };
    while (!restarted() && std::chrono::steady_clock::now() < deadline) {
        dispatch::drainMainQueue();
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_TRUE(restarted());
    EXPECT_EQ(e.manager->remoteAUOnTGSlot(0)->_comp, test::kTestSineURI);
    EXPECT_EQ(e.manager->remoteAUOnTGSlot(2)->_comp, test::kTestToneURI);
    EXPECT_NE(e.manager->unitOnTGSlot(2), tone) << "every unit was reconnected";
    for (int slot : {1, 3, 15}) {
        EXPECT_EQ(e.manager->remoteAUOnTGSlot(slot), nullptr);
        EXPECT_FALSE(e.manager->isEnableExternalInstrumentOnTGSlot(slot));
    }
    // The fresh instance hears the engine's MIDI.
    e.noteOut(0x90, 64, 100);
    e.cycles(2);
    EXPECT_EQ(report(e.manager->unitOnTGSlot(0), "note_ons"), 1.0f);
}

}  // namespace
}  // namespace nw::sequencer

namespace nw::sequencer {
namespace {

TEST(HostedSlots, UnitsTheHostCannotServeAreRefused) {
    test::HostedEngine e;
    setenv("LV2_PATH", NW_TEST_LV2_REFUSED_PATH, 1);  // before the manager's first connection
    struct Case {
        const char* uri;
        bool connects;
    };
    const Case cases[] = {
        {"http://noteweave.test/lv2/needs-feature", false},
        {"http://noteweave.test/lv2/no-audio", false},
        {"http://noteweave.test/lv2/odd-port", false},
        {test::kTestSineURI, true},  // the same binary, described as we host it
    };
    for (const Case& c : cases) {
        ASSERT_NE(test::HostedEngine::unit(c.uri), nullptr) << c.uri;
        EXPECT_EQ(e.connect(c.uri, 3), c.connects) << c.uri;
        EXPECT_EQ(e.manager->remoteAUOnTGSlot(3) != nullptr, c.connects) << c.uri;
    }
}

}  // namespace
}  // namespace nw::sequencer
