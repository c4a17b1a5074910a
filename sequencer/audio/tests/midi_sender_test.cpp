// The keyboard sender and its queue: motion-shaped velocities at rest,
// record order, the queue's bounds, and release on the accelerometer's
// schedule.
#include <gtest/gtest.h>

#include <vector>

#include "platform/clock/Clock.h"
#include "sequencer/audio/MidiSender.h"

namespace nw::sequencer {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Keeps a copy of each message sent, with its options, in order of arrival. The mutex is needed
// because the accelerometer's updates can deliver on another thread while the test polls count().
struct Recording : MidiSender {
    std::mutex mutex;
    std::vector<std::pair<Bytes, std::int32_t>> got;
    void sendMidiMessage(const std::uint8_t* b, std::uint16_t n, std::int32_t options) override {
        std::lock_guard lock(mutex);
        got.emplace_back(Bytes(b, b + n), options);
    }
    std::size_t count() {
        std::lock_guard lock(mutex);
        return got.size();
    }
};

// Monitoring is stopped first, so that only the update made by hand releases the queue. Notes with
// options 0 and 0x1FFE take the motion velocity, even the 0x90 with velocity 0, while the one with
// option 1 keeps its 0x64. Note-off, controller and system exclusive bytes pass unchanged.
TEST(MidiSender, AtRestMotionVelocityIsFiveAndOtherMessagesKeepTheirs) {
    platform::ManualClock clock;
    platform::ScopedClock scoped(clock);
    Recording s;
    s.stopMonitoringMotion();
    const std::vector<std::pair<Bytes, std::int32_t>> in = {
        {{0x90, 0x3C, 0x64}, 0}, {{0x91, 0x3D, 0x64}, 1}, {{0x80, 0x3C, 0x64}, 0},
        {{0x90, 0x3C, 0x00}, 0}, {{0xB0, 0x07, 0x64}, 0}, {{0x90, 0x3E, 0x50}, 0x1FFE},
        {{0xF0, 0x7D, 0x01, 0xF7}, 0},
    };
    for (const auto& [m, o] : in) ASSERT_TRUE(s.prepareToSendMidiMessage(m.data(), static_cast<std::uint16_t>(m.size()), o));
    s.motionDidUpdateWithData({});
    EXPECT_EQ(s.latestVelocity(), 5);
    const std::vector<std::pair<Bytes, std::int32_t>> expected = {
        {{0x90, 0x3C, 0x05}, 0}, {{0x91, 0x3D, 0x64}, 1}, {{0x80, 0x3C, 0x64}, 0},
        {{0x90, 0x3C, 0x05}, 0}, {{0xB0, 0x07, 0x64}, 0}, {{0x90, 0x3E, 0x05}, 0x1FFE},
        {{0xF0, 0x7D, 0x01, 0xF7}, 0},
    };
    EXPECT_EQ(s.got, expected);
}

// Updates are fed by hand, so no real schedule disturbs their number. The four after the jolt are
// held only to the floor of 5, as the filter may still be falling; the exact resting value is
// asked for after 300 more.
TEST(MidiSender, AJoltRaisesTheVelocityForFiveUpdates) {
    platform::ManualClock clock;
    platform::ScopedClock scoped(clock);
    Recording s;
    s.stopMonitoringMotion();
    s.motionDidUpdateWithData({0.5, 0, 0});
    const std::uint8_t jolted = s.latestVelocity();
    EXPECT_GT(jolted, 5);
    for (int i = 0; i < 4; ++i) {
        s.motionDidUpdateWithData({});
        EXPECT_GE(s.latestVelocity(), 5);
    }
    for (int i = 0; i < 300; ++i) s.motionDidUpdateWithData({});  // the filtered value settles
    EXPECT_EQ(s.latestVelocity(), 5);
}

TEST(MidiQueue, BoundsOfTheQueueAndItsRecords) {
    struct Sink : MidiQueueDelegate {
        std::vector<Bytes> got;
        void midiQueue(MidiQueue&, std::uint8_t* b, std::uint16_t n, std::int32_t) override { got.emplace_back(b, b + n); }
    } sink;
    MidiQueue q(8192);
    q.setDelegate(&sink);
    Bytes big(128, 0x10);
    // A valid status byte, so that the 128-byte message is refused for its length and not for its
    // start; 127 is the longest accepted below.
    big[0] = 0xF0;
    EXPECT_EQ(q.enqueueMidiMessage(big.data(), 128, 0), 0u);
    const Bytes noStatus = {0x10, 0x20};
    EXPECT_EQ(q.enqueueMidiMessage(noStatus.data(), 2, 0), 0u);
    EXPECT_EQ(q.enqueueMidiMessage(big.data(), 0, 0), 0u);
    // 8191 bytes of records: 62 x (127 + 3), 65 + 3 and 60 + 3.
    big.resize(127);
    // Each record costs three bytes beyond its message: 62 x 130 + 68 + 63 = 8191, which fills the
    // queue, so even one byte more is refused. The second round shows that draining gives all the
    // space back.
    for (int round = 0; round < 2; ++round) {
        sink.got.clear();
        for (int i = 0; i < 62; ++i) ASSERT_EQ(q.enqueueMidiMessage(big.data(), 127, i), 127u) << i;
        ASSERT_EQ(q.enqueueMidiMessage(big.data(), 65, 300), 65u);
        ASSERT_EQ(q.enqueueMidiMessage(big.data(), 60, 0), 60u);
        const Bytes one = {0xF8};
        EXPECT_EQ(q.enqueueMidiMessage(one.data(), 1, 0), 0u);  // full
        q.dequeueAllMidiMessages();
        ASSERT_EQ(sink.got.size(), 64u);
        EXPECT_EQ(sink.got[62].size(), 65u);
        EXPECT_EQ(sink.got[63].size(), 60u);
    }
}

// Queuing alone sends nothing; the manual clock has to reach an update first.
TEST(MidiSender, AccelerometerUpdatesReleaseQueuedNotesOnTheClock) {
    platform::ManualClock clock;
    platform::ScopedClock scoped(clock);
    Recording s;
    const Bytes on = {0x90, 0x3C, 0x64};
    ASSERT_TRUE(s.prepareToSendMidiMessage(on.data(), 3, 0));
    EXPECT_EQ(s.count(), 0u);
    clock.advance(MidiSender::kUpdateInterval);
    // The release happens on another thread, so the test polls in real time, for 2000 sleeps of 1
    // ms at least, and stops as soon as a message arrives.
    for (int i = 0; i < 2000 && s.count() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(s.count(), 1u);
    {
        std::lock_guard lock(s.mutex);
        EXPECT_EQ(s.got[0].first, (Bytes{0x90, 0x3C, 0x05}));
    }
    s.stopMonitoringMotion();
    ASSERT_TRUE(s.prepareToSendMidiMessage(on.data(), 3, 1));
    clock.advance(1.0);
    // Real time for a stray update to show itself, since moving the manual clock does not wait for
    // other threads.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(s.count(), 1u);  // no updates, nothing released
}

}  // namespace
}  // namespace nw::sequencer
