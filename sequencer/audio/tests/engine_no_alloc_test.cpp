// The render cycle allocates and frees nothing: global operator new and
// delete are counted whenever the calling thread holds the render mark
// (support/RenderAllocCount).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/audio/AudioFile.h"
#include "platform/clock/Clock.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/testing/TestHome.h"
#include "support/RenderAllocCount.h"
#include "support/OfflineEngine.h"
#include "support/TestCore.h"

namespace nw::sequencer {
namespace {

struct NullPort : MidiOutputPort {
    std::atomic<int> sends{0};
    std::atomic<int> clocks{0};  // the ticks' F8 bytes
    void sendMidiMessage(const std::uint8_t* bytes, std::uint16_t length) override {
        ++sends;
        if (length == 1 && bytes[0] == 0xF8) ++clocks;
    }
    void sendMidiForOxaWithMessage(const std::uint8_t*, std::uint16_t, std::int32_t) override { ++sends; }
};

// Takes what was recorded without allocating: records of a length byte
// (message length + 1) and the message.
struct Recorder : AudioUnitDelegate {
    int bytes = 0;
    std::atomic<int> tickNotes{0};  // the ticks' note-ons
    void recMessage(MidiByteRing& ring) override {
        std::uint8_t length;
        while (MidiByteRingGet(&ring, &length)) {
            std::uint8_t msg[256] = {};
            for (int i = 0; i + 1 < length && MidiByteRingGet(&ring, &msg[i]); ++i) ++bytes;
            if (length == 4 && msg[0] == 0x91 && msg[1] == 64 && msg[2] == 90) ++tickNotes;
        }
    }
};

// Plays the sequencer's part: each tick puts a note into queue 4 and sends a
// clock byte out through the render thread's external entry.
struct Ticker : MidiTimerDelegate {
    MultiChannelAUPlayer* engine = nullptr;
    std::atomic<int> ticks{0};
    void midiTimer(MidiTimer&, std::uint16_t elapsedTick, const Timeval*, std::uint16_t) override {
        if (elapsedTick == 0) return;
        ++ticks;
        const std::uint8_t on[] = {0x91, 64, 90};
        engine->outMidiMessage(on, 3, 7, 4);
        const std::uint8_t clock = 0xF8;
        engine->sendExternalFromRenderThread(&clock, 1);
    }
};

bool hosted(void*, int channel, int* slot, int* slotChannel) {
    *slot = channel;
    *slotChannel = 0;
    return channel == 5;
}

TEST(EngineNoAlloc, RenderCyclesWithEveryPathBusyAllocateNothing) {
    // The rig's own engine stays unset: this one lives on the stack, after the clock.
    test::OfflineEngine rig;
    auto& home = rig.home;
    auto& cores = rig.cores;
    auto& driver = rig.driver;
    NullPort port;
    auto deps = rig.dependencies();
    deps.outputPort = &port;
    // A tick every 1/512 s (60 bpm at 512 per quarter), exact in binary, on
    // a clock that moves only between rounds.
    constexpr double kTick = 1.0 / 512;
    constexpr int kTicksPerRound = 3;
    platform::ManualClock clock{10.0};
    platform::ScopedClock installed{clock};
    MultiChannelAUPlayer engine(std::move(deps));
    Recorder recorder;
    Ticker ticker;
    ticker.engine = &engine;
    engine.setAuDelegate(&recorder);
    MidiTimer timer(std::shared_ptr<MidiTimerSource>(&engine, [](MidiTimerSource*) {}), 512);
    timer.setBpm(60);
    ASSERT_TRUE(timer.setMidiTimerDelegate(&ticker));
    engine.setIsInstAppSlot({&hosted, nullptr});
    const auto click = home.root() / "c.aiff";
    ASSERT_TRUE(platform::audio::writeMonoAiff(click, 44100, std::vector<float>(3000, 0.25f)));
    engine.prepareClickSound(click, click);
    engine.playAudioUnit();
    cores.last->value = 0.0f;
    ASSERT_TRUE(engine.startRecordingWithFile(home.root() / "mix.wav", true));

    const int allocsBefore = test::renderAllocations(), freesBefore = test::renderFrees();
    std::atomic<bool> done{false};
    std::atomic<int> cycles{0};
    std::thread render([&] {
        while (!done.load()) {
            driver->renderCycles(1);
            ++cycles;
        }
    });
    auto waitCycles = [&](int n) {
        const int target = cycles.load() + n;
        while (cycles.load() < target) std::this_thread::yield();
    };
    waitCycles(1);  // the timer's time base is set before time moves
    for (int round = 0; round < 50; ++round) {
        clock.advance(kTicksPerRound * kTick);
        const std::uint8_t note[] = {0x95, 60, 100}, pc[] = {0xC2, 3}, bank[] = {0xB2, 0, 127},
                           sx[] = {0xF0, 0x43, 0x10, 0xF7};
        engine.outMidiMessage(bank, 3, 1, 0);
        engine.outMidiMessage(pc, 2, 7, 0);
        engine.outMidiMessage(note, 3, 3, 1);
        engine.outMidiMessage(note, 3, 5, 2);
        engine.outMidiMessage(note, 3, 13, 3);
        engine.outMidiForOxaWithMessage(sx, 4, 2);
        engine.sendClickWithAccent(round % 2 == 0);
        if (round == 10) engine.prepareClickSound(click, click);  // a new pair while running
        if (round == 20) cores.last->value = 0.25f;                // the armed mixdown starts writing
        waitCycles(2);
    }
    done.store(true);
    render.join();
    EXPECT_EQ(engine.audioRecState(), 1);
    ASSERT_TRUE(engine.stopRecording());
    engine.midiOutputThread().stop();
    EXPECT_EQ(test::renderAllocations() - allocsBefore, 0);
    EXPECT_EQ(test::renderFrees() - freesBefore, 0);
    EXPECT_EQ(ticker.ticks.load(), 50 * kTicksPerRound);
    EXPECT_EQ(port.clocks.load(), ticker.ticks.load()) << "every tick's clock byte left";
    EXPECT_EQ(engine.externalDrops(), 0u);
    EXPECT_GT(port.sends.load(), 100);
    EXPECT_GT(recorder.bytes, 0);
    EXPECT_EQ(recorder.tickNotes.load(), ticker.ticks.load()) << "every tick's queue-4 note was recorded";
}

}  // namespace
}  // namespace nw::sequencer
