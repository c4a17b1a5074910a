// The MIDI lamps on the test clock: dark at the sixth tick, kept lit by a
// steady stream, independent lamps.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "app/controls/MidiIndicatorLamps.h"
#include "midi/NoteweaveMidiPort.h"
#include "platform/clock/Clock.h"
#include "platform/coremidi/VirtualMidi.h"

namespace nw::app::controls {
namespace {

// The fixture lets lamp timing run without waiting: the constructor marks the test's thread as the
// main one, and a tick moves the manual clock past one interval and drains the main queue.
// Requests and timer work take effect only in such a drain, so each test drains before it expects
// a change.
class LampTest : public ::testing::Test {
protected:
    LampTest() { dispatch::markMainThread(); }
    // One timer tick of the test clock.
    void tick() {
        clock.advance(kLampTickInterval + 1e-7);  // past the deadline despite rounding
        dispatch::drainMainQueue();
        ++ticks;
    }
    platform::ManualClock clock{50.0};
    platform::ScopedClock scoped{clock};
    int ticks = 0;
};

TEST_F(LampTest, OneMessageLightsTheLampUntilTheSixthTick) {
    std::vector<std::pair<int, bool>> shown;
    MidiIndicatorLamps lamps([&](MidiIndicatorLamps::Lamp l, bool on) { shown.emplace_back(int(l), on); });
    // Joining at once ensures the request is already queued, so the next check shows that posting
    // alone does not light the lamp.
    std::thread([&] { lamps.turnOnInputLEDOnMainThread(); }).join();  // from an input thread
    EXPECT_FALSE(lamps.isInputLit());  // queued to the main queue
    dispatch::drainMainQueue();
    EXPECT_TRUE(lamps.isInputLit());
    for (int i = 1; i <= 5; ++i) {
        tick();
        EXPECT_TRUE(lamps.isInputLit()) << "tick " << i;
    }
    tick();
    EXPECT_FALSE(lamps.isInputLit());
    // One show and one hide, both for lamp 0; the ticks between them report nothing.
    EXPECT_EQ(shown, (std::vector<std::pair<int, bool>>{{0, true}, {0, false}}));
    EXPECT_FALSE(lamps.isOutputLit());
}

TEST_F(LampTest, MessagesEveryTenthOfASecondKeepTheLampLitAndLampsTimeOutIndependently) {
    int offs = 0;
    MidiIndicatorLamps lamps([&](MidiIndicatorLamps::Lamp, bool on) { offs += on ? 0 : 1; });
    lamps.turnOnOutputLEDOnMainThread();
    lamps.turnOnInputLEDOnMainThread();
    dispatch::drainMainQueue();
    for (int i = 0; i < 20; ++i) {
        // A request every second tick renews the input lamp long before its sixth tick. The output
        // lamp had a single request, so it goes dark within the 20 ticks and accounts for the one
        // hide.
        if (i % 2 == 0) lamps.turnOnInputLEDOnMainThread();
        tick();
        EXPECT_TRUE(lamps.isInputLit()) << "tick " << i;
    }
    EXPECT_FALSE(lamps.isOutputLit());
    EXPECT_EQ(offs, 1);
}

TEST_F(LampTest, TheAppPortLightsTheInputLampForAMessageAndTheOutputLampForASend) {
    auto& midi = coremidi::VirtualMidi::install();
    coremidi::DeviceSpec d{"Keys", std::string("Acme"), 0, {{"Keys", {{"in", std::string("Keys In"), false, -1}},
                                                         {{"out", std::string("Keys Out"), false, -1}}}}};
    const auto keys = midi.addDevice(d);
    midi::NoteweaveMidiPort port;
    MidiIndicatorLamps lamps;
    port.setMidiIndicatorView(&lamps);
    midi.inject(midi.source(keys), {0xFE});  // active sensing does not light it
    dispatch::drainMainQueue();
    EXPECT_FALSE(lamps.isInputLit());
    midi.inject(midi.source(keys), {0x90, 0x3C, 0x64});
    dispatch::drainMainQueue();
    EXPECT_TRUE(lamps.isInputLit());
    // The count starts at the drain that lit the lamp: five ticks leave it lit and the next one
    // ends it.
    for (int i = 0; i < 5; ++i) tick();
    EXPECT_TRUE(lamps.isInputLit());
    tick();
    EXPECT_FALSE(lamps.isInputLit());
    const std::uint8_t cc[] = {0xB0, 0x07, 0x64};
    port.sendMidiMessage(cc, 3);
    dispatch::drainMainQueue();
    EXPECT_TRUE(lamps.isOutputLit());
    // The lamps are declared after the port and destroyed before it, so the port must let go of
    // their address first.
    port.setMidiIndicatorView(nullptr);
}

}  // namespace
}  // namespace nw::app::controls
