// The hub under its three threads at once: the render thread runs cycles
// (tick drive, track MIDI, reports) while the main thread seeks, changes the
// tempo and the parts' settings, registers and removes tracks and drains the
// main queue, and an input thread feeds received MIDI into queue 2.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "model/ModelManager.h"
#include "platform/dispatch/Dispatch.h"
#include "sequencer/EventPool.h"
#include "sequencer/RenderEpoch.h"
#include "support/HubFixture.h"

namespace nw::sequencer {
namespace {

using test::HubFixture;

TEST(HubConcurrency, RenderMainAndInputThreadsShareTheHubWithoutRaces) {
    HubFixture f;
    auto& mm = model::ModelManager::sharedManager();
    std::vector<SongTrackRef> tracks;
    for (std::uint8_t ch = 0; ch < 4; ++ch) {
        auto t = std::make_shared<SongTrack>();
        t->setTrackCh(ch);
        t->setDelegate(f.hub.get());
        for (std::uint32_t tick = 0; tick < 1920; tick += 60) {
            ASSERT_TRUE(t->SEQInsertEventOnMainThreadOnly(makeEvent<SongEventNoteOn>(tick, 60 + ch, 90, 30), false));
            ASSERT_TRUE(t->SEQInsertEventOnMainThreadOnly(makeEvent<SongEventControlChange>(tick, 7, 100), false));
        }
        f.hub->renderCopies().setOwner(kSeqModeSong, ch, t.get(), packVoice(0, 0, ch));
        tracks.push_back(t);
        ASSERT_TRUE(f.hub->addSongTrack(t, 0, kSeqModeSong));
    }
    f.hub->setIsClockOut(true);
    f.hub->setBpm(240);
    ASSERT_TRUE(f.hub->songSeq()->startSeqWithPreCountMeasure(0));
    ASSERT_TRUE(f.hub->pattSeq()->startSeqWithPreCountMeasure(0));

    std::atomic<bool> done{false};
    std::atomic<int> rendered{0};
    std::thread render([&] {
        for (; !done.load(); rendered.fetch_add(1)) {
            f.clock.advance(HubFixture::kCycleSeconds);
            f.driver->renderCycles(1);
        }
    });
    std::thread input([&] {
        const std::uint8_t cc[3] = {0xB2, 7, 64}, note[3] = {0x92, 62, 80};
        while (!done.load()) {
            f.hub->receivedMidiMessageFromExternal(cc, 3);
            f.hub->receivedMidiMessageFromExternal(note, 3);
            std::this_thread::yield();
        }
    });
    auto* part = mm.trackModelAtIndex(1);
    const std::int64_t savedVolume = part->volume();
    for (int i = 0; i < 300; ++i) {
        // Each step overlaps at least one cycle, however busy the machine.
        for (const int seen = rendered.load(); rendered.load() == seen;) std::this_thread::yield();
        f.hub->setCurrentTimeStamp((i * 7) % 32);
        f.hub->forwardMeasure(1, true);
        f.hub->setBpm(static_cast<float>(120 + i % 60));
        part->setVolume(i % 128);
        f.hub->refreshRenderCopiesFromModel();
        f.hub->setInstAppDispToPart(i % 8, static_cast<std::uint8_t>(i % 9 == 0 ? 255 : i % 8));
        const auto& t = tracks[static_cast<std::size_t>(i) % tracks.size()];
        if (f.hub->isRegistered(t.get(), kSeqModeSong)) {
            f.hub->removeSongTrack(t, i % 2 ? 240 : 0, kSeqModeSong);
        } else {
            f.hub->addSongTrack(t, 0, kSeqModeSong);
        }
        dispatch::drainMainQueue();
        RenderEpoch::collect();
    }
    done.store(true);
    render.join();
    input.join();
    dispatch::drainMainQueue();
    part->setVolume(savedVolume);
    EXPECT_GT(f.hub->songSeq()->totalSeqProceededTick(), 0u);
}

}  // namespace
}  // namespace nw::sequencer
