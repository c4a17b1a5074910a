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
#include "sequencer/testing/SourcePatternRenderer.h"
#include "support/HubFixture.h"

namespace nw::sequencer {
namespace {

using test::Bytes;
using test::HubFixture;

// The render thread, running cycles on the fixture's clock, and an input
// thread feeding `messages` over and over into queue 2, until stop().
class RenderAndInput {
public:
    RenderAndInput(HubFixture& f, std::vector<Bytes> messages)
        : render_([this, &f] {
              while (!done_.load()) {
                  f.clock.advance(HubFixture::kCycleSeconds);
                  f.driver->renderCycles(1);
                  rendered_.fetch_add(1);
              }
          }),
          input_([this, &f, messages = std::move(messages)] {
              while (!done_.load()) {
                  for (const Bytes& m : messages)
                      f.hub->receivedMidiMessageFromExternal(m.data(), static_cast<std::uint16_t>(m.size()));
                  std::this_thread::yield();
              }
          }) {}
    ~RenderAndInput() { stop(); }
    RenderAndInput(const RenderAndInput&) = delete;
    RenderAndInput& operator=(const RenderAndInput&) = delete;

    int cycles() const { return rendered_.load(); }
    // Main thread: waits until a cycle after the `before`th has run.
    void waitForCycleAfter(int before) const {
        while (rendered_.load() == before) std::this_thread::yield();
    }
    void stop() {
        done_.store(true);
        if (render_.joinable()) render_.join();
        if (input_.joinable()) input_.join();
    }

private:
    std::atomic<bool> done_{false};
    std::atomic<int> rendered_{0};
    std::thread render_, input_;
};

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

    RenderAndInput threads(f, {{0xB2, 7, 64}, {0x92, 62, 80}});
    auto* part = mm.trackModelAtIndex(1);
    const std::int64_t savedVolume = part->volume();
    // Each main-thread step lets at least one cycle through: seeks switch the
    // sequences' timer reception off, and a main thread that seeks without a
    // pause could keep every tick out.
    for (int i = 0; i < 300; ++i) {
        const int before = threads.cycles();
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
        threads.waitForCycleAfter(before);
    }
    threads.stop();
    dispatch::drainMainQueue();
    part->setVolume(savedVolume);
    EXPECT_GT(f.hub->songSeq()->totalSeqProceededTick(), 0u);
}


// Sections switched with and without restarts (chain play on), song blocks
// split, seeks, tempo and part-to-channel changes on the main thread while
// the render thread plays and an input thread feeds queue 2.
TEST(HubConcurrency, SectionsBlocksAndChannelsChangeWhileTheRenderThreadPlays) {
    auto& mm = model::ModelManager::sharedManager();
    mm.registerAllObservers();
    mm.newProject();
    for (int s = 0; s < 4; ++s) mm.sectionModelAtIndex(s)->setSectionLength(4);
    for (int slot : {0, 1, 8, 9, 16}) mm.phraseModelAtIndex(slot)->setIsValid(true);
    mm.commonModel().setSongLength(64);
    auto renderer = std::make_shared<testing::SourcePatternRenderer>();
    HubFixture f(renderer);
    SequenceManager& h = *f.hub;
    for (int slot : {0, 1, 8, 9, 16}) {
        ASSERT_TRUE(h.createPatternPhraseAtIndex(slot, std::nullopt));
        EventList events;
        for (std::uint32_t t = 0; t < 960; t += 60)
            events.push_back(makeEvent<SongEventNoteOn>(t, static_cast<std::uint8_t>(40 + slot), 90, 30));
        ASSERT_TRUE(h.pattSeq()->setEvents(events, h.patternPhraseAtIndex(slot)->songTrack()));
    }
    auto& block = *mm.songPhraseModelAtIndex(0);
    block.setTrackNumber(2);
    block.setStartPosition(0);
    block.setSongPhLength(64);
    block.setIsValid(true);
    ASSERT_TRUE(h.createSongPhraseAtIndex(0));
    EventList song;
    for (std::uint32_t t = 0; t < 64 * 240; t += 120) song.push_back(makeEvent<SongEventNoteOn>(t, 70, 90, 30));
    ASSERT_TRUE(h.songSeq()->setEvents(song, h.songPhraseAtIndex(0)->songTrack()));
    h.enableSongTrackPlaybackAtIndex(2);
    h.enablePatternPhrasePlaybackAtIndexArray({0, 1}, 0, false);
    mm.commonModel().setChainPlay(true);
    h.setIsClockOut(true);
    h.setBpm(240);
    h.start();

    RenderAndInput threads(f, {{0x93, 62, 80}});
    const plist::Array positions = mm.commonModel().trackPositions();
    int nextBlock = 1;
    for (int i = 0; i < 200; ++i) {
        const int before = threads.cycles();
        const int section = i % 3;
        std::vector<std::int32_t> slots;
        for (int part = 0; part < 8; ++part) slots.push_back(section * 8 + part);
        if (i % 4 == 0) {
            h.updateDataOfPatternPhraseAtIndexArray(slots, section, true, i % 8 == 0, false);
        } else {
            h.enablePatternPhrasePlaybackAtIndexArray(slots, section, i % 2 == 0);
        }
        if (nextBlock < 40 && i % 5 == 0) {
            const model::SongPhraseModel& m = *mm.songPhraseModelAtIndex(0);
            if (m.songPhLength() > 2) h.splitSongPhraseAtIndex(0, nextBlock++, m.startPosition() + m.songPhLength() / 2);
        }
        if (i % 7 == 0) h.enableSongTrackPlaybackAtIndex(2);
        h.setCurrentTimeStamp((i * 5) % 48);
        mm.commonModel().setTempo(100 + i % 80);
        plist::Array swapped = positions;
        if (i % 2) std::swap(swapped[2], swapped[3]);
        mm.commonModel().setTrackPositions(swapped);
        dispatch::drainMainQueue();
        threads.waitForCycleAfter(before);
    }
    threads.stop();
    renderer->waitForAsync();
    dispatch::drainMainQueue();
    h.stop();
    dispatch::drainMainQueue();
    EXPECT_GT(h.songSeq()->totalSeqProceededTick(), 0u);
    EXPECT_GT(nextBlock, 1);
    mm.newProject();
}

}  // namespace
}  // namespace nw::sequencer
