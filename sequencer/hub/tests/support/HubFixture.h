// A hub on its own engine for tests: the offline driver, a capturing
// tone-generator core, a port double that records what the engine's MIDI
// output thread sends, a manual clock shared by the timer and the hub, and
// helpers to read what sits in an output queue before the engine drains it.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "platform/clock/Clock.h"
#include "platform/testing/TestHome.h"
#include "sequencer/hub/SequenceManager.h"
#include "support/TestCore.h"

namespace nw::sequencer::test {

using Bytes = std::vector<std::uint8_t>;

struct PortDouble : MidiOutputPort, MidiPortControl {
    std::mutex mutex;
    std::vector<Bytes> sent;  // output thread
    std::shared_ptr<NoteweaveMidiPortDelegate> delegate;
    std::shared_ptr<MidiTimer> timer;
    void sendMidiMessage(const std::uint8_t* b, std::uint16_t n) override {
        std::lock_guard lock(mutex);
        sent.emplace_back(b, b + n);
    }
    void sendMidiForOxaWithMessage(const std::uint8_t*, std::uint16_t, std::int32_t) override {}
    void setDelegate(std::shared_ptr<NoteweaveMidiPortDelegate> d) override { delegate = std::move(d); }
    void setMidiTimer(std::shared_ptr<MidiTimer> t) override { timer = std::move(t); }
    void setIsMidiAutoSync(bool) override {}
    void setTargetChannel(std::uint8_t) override {}
    std::vector<Bytes> take() {
        std::lock_guard lock(mutex);
        return std::exchange(sent, {});
    }
};

// One queued record: the message and its route bits.
struct Queued {
    Bytes message;
    std::uint8_t options;
    bool operator==(const Queued&) const = default;
};
std::vector<Queued> drainQueue(MultiChannelAUPlayer& engine, int queueID);

class HubFixture {
public:
    // 44.1 kHz, 256-frame cycles: each cycle moves the manual clock by one
    // cycle's time.
    // With `renderer`, the hub and its phrase objects render through it.
    explicit HubFixture(std::shared_ptr<StyleRenderer> renderer = nullptr);
    ~HubFixture();

    // Runs `n` render cycles, then flushes the engine's output thread into the
    // port double.
    void cycles(int n);
    void flushOutput();
    std::vector<Bytes> toneGenerator() const { return cores.last->midiLog(); }
    void clearToneGenerator() { cores.last->clearMidi(); }
    // Everything the tone generator received since the last call. A render
    // cycle drains only part of a long queue (a load sends every part's
    // settings), so cycles run until one brings nothing new, at most
    // `budget` of them (nothing here plays, but a stuck queue must not hang
    // the test).
    std::vector<Bytes> drainToneGenerator(int budget = 1000) {
        std::size_t before = 0;
        do {
            before = toneGenerator().size();
            cycles(1);
        } while (toneGenerator().size() != before && --budget > 0);
        std::vector<Bytes> got = toneGenerator();
        clearToneGenerator();
        return got;
    }

    nw::testing::TestHome home;
    TestBundle bundle{home.root() / "bundle"};
    TestCoreFactory cores;
    platform::ManualClock clock{100.0};
    platform::ScopedClock scopedClock{clock};
    std::shared_ptr<platform::audio::OfflineDriver> driver = std::make_shared<platform::audio::OfflineDriver>();
    PortDouble port;
    std::unique_ptr<MultiChannelAUPlayer> engine;
    std::unique_ptr<SequenceManager> hub;
    static constexpr double kCycleSeconds = 256.0 / 44100.0;
};

}  // namespace nw::sequencer::test
