// Recording under three threads: the render thread runs cycles and records
// what the input thread feeds into queue 2 while the main thread arms and
// stops the take (the armed destination changing under the render thread),
// seeks, changes the tempo and the channels, and drains notices.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "model/ModelManager.h"
#include "platform/dispatch/Dispatch.h"
#include "sequencer/RenderEpoch.h"
#include "support/RecordingHub.h"

namespace nw::sequencer {
namespace {

TEST(HubRecordingConcurrency, TakesNoticesAndEditsShareTheHubWithoutRaces) {
    test::RecHub f(16.0);
    f.hub->start();
    f.cycle();  // playing: the entry enables the phrase at once
    f.hub->recEntryWithSeqMode(kSeqModePattern, 0);
    f.hub->recStartWithSeqMode(kSeqModePattern, 0);
    std::atomic<bool> done{false};
    std::atomic<int> rendered{0};
    std::thread render([&] {
        for (; !done.load(); rendered.fetch_add(1)) {
            f.clock.advance(test::HubFixture::kCycleSeconds);
            f.driver->renderCycles(1);
        }
    });
    std::thread input([&] {
        for (std::uint8_t i = 0; !done.load(); ++i) {
            const std::uint8_t on[3] = {0x90, static_cast<std::uint8_t>(40 + i % 40), 90};
            const std::uint8_t off[3] = {0x80, static_cast<std::uint8_t>(40 + i % 40), 0};
            const std::uint8_t cc[3] = {0xB0, 1, static_cast<std::uint8_t>(i & 0x7F)};
            f.hub->receivedMidiMessageFromExternal(on, 3);
            f.hub->receivedMidiMessageFromExternal(cc, 3);
            f.hub->receivedMidiMessageFromExternal(off, 3);
            std::this_thread::yield();
        }
    });
    auto& common = f.mm.commonModel();
    const plist::Array savedPositions = common.trackPositions();
    std::size_t notices = 0;
    for (int i = 0; i < 600; ++i) {
        // Each step overlaps at least one cycle, however busy the machine.
        for (const int seen = rendered.load(); rendered.load() == seen;) std::this_thread::yield();
        if (i % 60 == 30) {
            f.hub->recStopWithSeqMode(kSeqModePattern, 0);
            f.hub->recExitWithSeqMode(kSeqModePattern, 0, false);
        } else if (i % 60 == 59 && !f.hub->isRecordingStandby()) {
            f.hub->recEntryWithSeqMode(kSeqModePattern, 0);
            f.hub->recStartWithSeqMode(kSeqModePattern, 0);
        } else if (i % 60 < 30) {
            // The armed destination changes while the render thread records into it.
            f.hub->recStopWithSeqMode(kSeqModePattern, 0);
            f.hub->recStartWithSeqMode(kSeqModePattern, 0);
        }
        f.hub->setCurrentTimeStamp((i * 5) % 16);
        f.hub->setBpm(static_cast<float>(100 + i % 80));
        plist::Array positions = savedPositions;
        std::swap(positions[2], positions[3]);
        common.setTrackPositions(i % 2 ? positions : savedPositions);
        f.hub->refreshRenderCopiesFromModel();
        dispatch::drainMainQueue();
        while (f.hub->dequeSongTrackNotice()) ++notices;
        RenderEpoch::collect();
        std::this_thread::yield();
    }
    done.store(true);
    render.join();
    input.join();
    common.setTrackPositions(savedPositions);
    f.hub->recStopWithSeqMode(kSeqModePattern, 0);
    f.hub->recExitWithSeqMode(kSeqModePattern, 0, false);
    f.hub->stop();
    for (int i = 0; i < 5; ++i) f.cycle();
    while (f.hub->dequeSongTrackNotice()) ++notices;
    EXPECT_GT(notices, 0u);
}

}  // namespace
}  // namespace nw::sequencer
