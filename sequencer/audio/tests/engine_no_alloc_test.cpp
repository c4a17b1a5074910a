// The render cycle allocates and frees nothing: global operator new and
// delete are counted whenever the calling thread holds the render mark.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

#include "platform/audio/AudioFile.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/testing/TestHome.h"
#include "support/RenderAllocations.h"
#include "support/TestCore.h"

namespace nw::sequencer::test {
thread_local bool tCountAllocations = false;
std::atomic<int> gRenderAllocs{0};
std::atomic<int> gRenderFrees{0};
}  // namespace nw::sequencer::test

namespace {
bool counting() { return nw::sequencer::test::tCountAllocations || nw::dispatch::isRenderThread(); }
}  // namespace

// Every plain form is replaced, so whatever one form allocates another frees
// consistently (the tone generator's core uses the nothrow form).
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    if (counting()) nw::sequencer::test::gRenderAllocs.fetch_add(1);
    return std::malloc(n ? n : 1);
}
void* operator new(std::size_t n) {
    if (void* p = operator new(n, std::nothrow)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p) noexcept {
    if (p && counting()) nw::sequencer::test::gRenderFrees.fetch_add(1);
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { operator delete(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { operator delete(p); }

namespace nw::sequencer {
namespace {

struct NullPort : MidiOutputPort {
    std::atomic<int> sends{0};
    void sendMidiMessage(const std::uint8_t*, std::uint16_t) override { ++sends; }
    void sendMidiForOxaWithMessage(const std::uint8_t*, std::uint16_t, std::int32_t) override { ++sends; }
};

// Takes what was recorded without allocating.
struct Recorder : AudioUnitDelegate {
    int bytes = 0;
    void recMessage(MidiByteRing& ring) override {
        std::uint8_t b;
        while (MidiByteRingGet(&ring, &b)) ++bytes;
    }
};

// Plays the sequencer's part: each tick puts a note into queue 4 and sends a
// clock byte out through the render thread's external entry.
struct Ticker : standin::MidiTimerStandIn {
    MultiChannelAUPlayer* engine = nullptr;
    void timerCallbackFromTimerSource() override {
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
    testing::TestHome home;
    test::TestBundle bundle(home.root() / "bundle");
    test::TestCoreFactory cores;
    auto driver = std::make_shared<platform::audio::OfflineDriver>();
    NullPort port;
    MultiChannelAUPlayer::Dependencies deps;
    deps.driver = driver;
    deps.toneGenerator = cores.factory();
    deps.machineName = "x86_64";
    deps.outputPort = &port;
    MultiChannelAUPlayer engine(std::move(deps));
    Recorder recorder;
    Ticker ticker;
    ticker.engine = &engine;
    engine.setAuDelegate(&recorder);
    engine.setMidiTimer(&ticker);
    engine.setIsInstAppSlot({&hosted, nullptr});
    const auto click = home.root() / "c.aiff";
    ASSERT_TRUE(platform::audio::writeMonoAiff(click, 44100, std::vector<float>(3000, 0.25f)));
    engine.prepareClickSound(click, click);
    engine.playAudioUnit();
    cores.last->value = 0.0f;
    ASSERT_TRUE(engine.startRecordingWithFile(home.root() / "mix.wav", true));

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
    for (int round = 0; round < 50; ++round) {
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
    EXPECT_EQ(test::gRenderAllocs.load(), 0);
    EXPECT_EQ(test::gRenderFrees.load(), 0);
    EXPECT_GT(port.sends.load(), 100);
    EXPECT_GT(recorder.bytes, 0);
    engine.setMidiTimer(nullptr);
}

}  // namespace
}  // namespace nw::sequencer
