/*
 * Runs a hub and its engine on an offline driver and a manual clock, so time passes only when a
 * test asks for it. The constructor builds the engine before the hub, which holds a raw pointer to
 * it, then runs one cycle and discards what start-up sent. cycles moves the clock before each
 * render and flushes the output thread at the end, so the port double is up to date.
 */
#include "support/HubFixture.h"

#include <gtest/gtest.h>

#include "platform/dispatch/Dispatch.h"

namespace nw::sequencer::test {

std::vector<Queued> drainQueue(MultiChannelAUPlayer& engine, int queueID) {
    MidiByteRing& ring = engine.outputQueueForTesting(queueID);
    std::vector<Queued> out;
    std::uint8_t len = 0;
    while (MidiByteRingGet(&ring, &len)) {
        // The length byte counts itself: a 3-byte message has length 5, leaving 4 bytes to read,
        // the last being the options.
        Bytes record(len - 1u);
        MidiByteRingRead(&ring, record.data(), len - 1u, false);
        const std::uint8_t options = record.back();
        record.pop_back();
        out.push_back({record, options});
    }
    return out;
}

HubFixture::HubFixture(std::shared_ptr<StyleRenderer> renderer) {
    dispatch::markMainThread();
    MultiChannelAUPlayer::Dependencies deps;
    deps.driver = driver;
    deps.toneGenerator = cores.factory();
    deps.machineName = "x86_64";
    deps.outputPort = &port;
    engine = std::make_unique<MultiChannelAUPlayer>(std::move(deps));
    SequenceManager::Dependencies h;
    h.engine = engine.get();
    h.port = &port;
    h.clock = &clock;
    h.renderer = std::move(renderer);
    hub = std::make_unique<SequenceManager>(std::move(h));
    dispatch::drainMainQueue();
    // The timer's first callback only sets its time base.
    cycles(1);
    clearToneGenerator();
    port.take();
}

HubFixture::~HubFixture() {
    // The hub goes first, while the engine, port and clock it points to still exist.
    hub.reset();
    dispatch::drainMainQueue();
}

void HubFixture::cycles(int n) {
    for (int i = 0; i < n; ++i) {
        clock.advance(kCycleSeconds);
        ASSERT_TRUE(driver->renderCycles(1));
    }
    flushOutput();
}

void HubFixture::flushOutput() {
    engine->midiOutputThread().stop();  // hands everything sent to the port double
    engine->midiOutputThread().start();
}

}  // namespace nw::sequencer::test
