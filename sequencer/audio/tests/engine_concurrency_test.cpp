// A producer thread and the render thread move 10^6 records through an output
// queue and on through the external-output ring to the port, and 10^6 frames
// through the mixdown ring to the file, complete and in order; a timer the
// main thread replaces is free to go once setMidiTimer() returns.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/audio/AudioFile.h"
#include "platform/clock/Clock.h"
#include "platform/testing/TestHome.h"
#include "support/OfflineEngine.h"
#include "support/TestCore.h"

#include <sndfile.h>

namespace nw::sequencer {
namespace {

// Must stay within 2^21 = 2097152, the number of values that three 7-bit data bytes can tell
// apart.
constexpr std::uint32_t kRecords = 1000000;

// Reverses the producer's split, low seven bits first, skipping the 0xF0. Record 999999 travels as
// 63, 4, 61 and comes back as 63 + 4 * 128 + 61 * 16384.
std::uint32_t decode(const std::uint8_t* b) { return b[1] | (b[2] << 7) | (b[3] << 14); }

// The count received so far is also the number the next record must carry, so a single lost record
// makes the later ones count as out of order too. The separate load and store rely on one thread
// doing the sending.
struct CountingPort : MidiOutputPort {
    std::atomic<std::uint32_t> received{0};
    std::atomic<std::uint32_t> outOfOrder{0};
    void sendMidiMessage(const std::uint8_t* b, std::uint16_t n) override {
        const std::uint32_t k = received.load(std::memory_order_relaxed);
        if (n != 5 || decode(b) != k) outOfOrder.fetch_add(1);
        received.store(k + 1, std::memory_order_release);
    }
    void sendMidiForOxaWithMessage(const std::uint8_t*, std::uint16_t, std::int32_t) override {}
};

struct Engine : test::OfflineEngine {
    CountingPort port;
    Engine() {
        auto deps = dependencies();
        deps.outputPort = &port;
        play(std::move(deps));
    }
    // The engine belongs to the base, which is destroyed after this struct's members; without the
    // reset here it would outlive `port`.
    ~Engine() { engine.reset(); }  // before the port it sends to
};

TEST(EngineConcurrency, OutputQueueAndExternalRingCarryAMillionRecordsInOrder) {
    Engine e;
    std::atomic<std::uint32_t> queued{0};
    std::thread producer([&] {
        for (std::uint32_t k = 0; k < kRecords;) {
            const std::uint8_t m[5] = {0xF0, static_cast<std::uint8_t>(k & 0x7F), static_cast<std::uint8_t>((k >> 7) & 0x7F),
                                       static_cast<std::uint8_t>((k >> 14) & 0x7F), 0xF7};
            // A 5-byte message takes 7 bytes in the queue, two more than its own length. Only this
            // thread fills queue 0, so room seen here can only grow before the write, and k
            // advances only once its record is in.
            const std::uint32_t before = MidiByteRingFreeCount(&e.engine->outputQueueForTesting(0));
            if (before < 7) {
                std::this_thread::yield();
                continue;
            }
            e.engine->outMidiMessage(m, 5, kMidiRouteExternal, 0);
            ++k;
            queued.store(k, std::memory_order_release);
        }
    });
    std::thread render([&] {
        while (e.port.received.load(std::memory_order_acquire) < kRecords) {
            e.driver->renderCycles(1);
            // Pace like a device would, so the output thread keeps up.
            while (queued.load(std::memory_order_acquire) - e.port.received.load(std::memory_order_acquire) > 8000) {
                std::this_thread::yield();
            }
            if (e.engine->externalDrops() > 0) break;
        }
    });
    producer.join();
    render.join();
    EXPECT_EQ(e.engine->externalDrops(), 0u);
    EXPECT_EQ(e.port.received.load(), kRecords);
    EXPECT_EQ(e.port.outOfOrder.load(), 0u);
}

TEST(EngineConcurrency, MixdownRingCarriesAMillionFramesToTheFileInOrder) {
    Engine e;
    // The signal gives each frame its own sample value, so a lost, doubled or swapped frame shows
    // up in the file.
    e.cores.last->signal = test::TestCore::Signal::Counter;
    const auto path = e.home.root() / "count.wav";
    ASSERT_TRUE(e.engine->startRecordingWithFile(path, false));
    std::thread render([&] {
        for (std::uint32_t frames = 0; frames < kRecords; frames += 256) {
            // 1000000 is 3906 cycles of 256 frames and a last one of 64, so the file must hold
            // exactly kRecords frames.
            const std::uint32_t n = std::min<std::uint32_t>(256, kRecords - frames);
            // Cycles run here as fast as the loop allows, so after each one the thread waits until
            // the ring is no more than half full.
            e.driver->renderCycles(1, n);
            while (e.engine->mixdownQueuedFrames() > MixdownWriter::kRingFrames / 2) std::this_thread::yield();
        }
    });
    render.join();
    ASSERT_TRUE(e.engine->stopRecording());
    EXPECT_EQ(e.engine->mixdownWriteFailures(), 0u);

    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(info.frames, kRecords);
    // Two interleaved channels per frame; sf_readf_short() counts frames, not samples.
    std::vector<short> frames(static_cast<std::size_t>(info.frames) * 2);
    ASSERT_EQ(sf_readf_short(f, frames.data(), info.frames), info.frames);
    sf_close(f);
    for (std::uint32_t k = 0; k < kRecords; ++k) {
        // The counter climbs through the whole 16-bit range and wraps: frame 0 is -32768, frame
        // 65535 is 32767 and frame 65536 is -32768 again.
        const short expected = static_cast<short>(static_cast<int>(k % 65536) - 32768);
        ASSERT_EQ(frames[2 * k], expected) << k;
        ASSERT_EQ(frames[2 * k + 1], expected) << k;
    }
}

TEST(EngineConcurrency, AReplacedTimerMayBeDestroyedOnceSetMidiTimerReturns) {
    platform::ManualClock clock{10.0};
    platform::ScopedClock installed{clock};
    Engine e;
    // One counter serves all the timers, written on the render thread and read here, hence atomic.
    struct Count : MidiTimerDelegate {
        std::atomic<long> ticks{0};
        void midiTimer(MidiTimer&, std::uint16_t elapsedTick, const Timeval*, std::uint16_t) override {
            ticks.fetch_add(elapsedTick);
        }
    } count;
    std::atomic<bool> done{false};
    std::thread render([&] {
        while (!done.load()) e.driver->renderCycles(1);
    });
    constexpr int kTimers = 300;
    int used = 0;
    for (int i = 0; i < kTimers; ++i) {
        // Not paced by the engine: adding the delegate leaves the graph running.
        auto timer = std::make_unique<MidiTimer>(nullptr, 480);
        ASSERT_TRUE(timer->setMidiTimerDelegate(&count));
        // Taken before the timer is installed, so any change from it comes from this timer.
        const long before = count.ticks.load();
        e.engine->setMidiTimer(timer.get());
        // Long callbacks (a quarter second of ticks each) while the timer goes.
        for (int spin = 0; spin < 100000 && count.ticks.load() == before; ++spin) {
            clock.advance(0.25);
            std::this_thread::yield();
        }
        if (count.ticks.load() != before) ++used;
        // Makes ticks due just before the removal, so the render thread may well be inside
        // midiTimer() when setMidiTimer(nullptr) is called.
        clock.advance(0.25);
        e.engine->setMidiTimer(nullptr);
        timer.reset();
    }
    done.store(true);
    render.join();
    EXPECT_EQ(used, kTimers) << "each timer was clocked by the render thread before it went";
}

}  // namespace
}  // namespace nw::sequencer
