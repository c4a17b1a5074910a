// The hub's render-thread work allocates and frees nothing: cycles on a
// render thread of their own, counted by the binary's replacement of global
// operator new and delete while the thread holds the render mark.
#include <gtest/gtest.h>

#include <thread>

#include "model/ModelManager.h"
#include "platform/dispatch/Dispatch.h"
#include "sequencer/EventPool.h"
#include "support/HubFixture.h"
#include "sequencer/testing/SourcePatternRenderer.h"
#include "support/RecordingHub.h"
#include "support/RenderAllocCount.h"

namespace nw::sequencer {
namespace {

using test::Bytes;
using test::HubFixture;

TEST(HubNoAlloc, PlayWithClockOutReportsSetUpVoicesAndProgramChangesAllocatesNothing) {
    HubFixture f;
    auto& mm = model::ModelManager::sharedManager();
    auto* part = mm.trackModelAtIndex(0);
    const bool savedLink = part->voiceLink();
    part->setVoiceLink(true);
    f.hub->refreshRenderCopiesFromModel();

    // A note every 60 ticks, a reported controller every 30, bank, program and bend each beat.
    auto track = std::make_shared<SongTrack>();
    track->setTrackCh(0);
    track->setDelegate(f.hub.get());
    EventList events;
    for (std::uint32_t t = 0; t < 1920; t += 30) {
        events.push_back(makeEvent<SongEventControlChange>(t, 7, static_cast<std::uint8_t>(t % 128)));
        if (t % 60 == 0)
            events.push_back(makeEvent<SongEventNoteOn>(t, static_cast<std::uint8_t>(48 + t % 24), 90, 50));
        if (t % 240 == 0) {
            events.push_back(makeEvent<SongEventControlChange>(t, 0, 1));
            events.push_back(makeEvent<SongEventControlChange>(t, 32, 2));
            events.push_back(makeEvent<SongEventProgramChange>(t, static_cast<std::uint8_t>(t / 240)));
            events.push_back(makeEvent<SongEventPitchBend>(t, 0, 64));
        }
    }
    for (const auto& e : events) ASSERT_TRUE(track->SEQInsertEventOnMainThreadOnly(e, false));
    f.hub->renderCopies().setOwner(kSeqModeSong, 0, track.get(), packVoice(0, 0, 5));
    ASSERT_TRUE(f.hub->addSongTrack(track, 0, kSeqModeSong));
    f.hub->setIsClockOut(true);
    f.hub->midiTimer()->setBpm(120);
    ASSERT_TRUE(f.hub->songSeq()->startSeqWithPreCountMeasure(0));
    ASSERT_TRUE(f.hub->pattSeq()->startSeqWithPreCountMeasure(0));

    const int allocs = test::renderAllocations(), frees = test::renderFrees();
    // 600 cycles: about 1670 ticks, 19 FE, 167 clocks. No drain between them:
    // every report waits in the render post ring.
    std::thread render([&] {
        for (int i = 0; i < 600; ++i) {
            f.clock.advance(HubFixture::kCycleSeconds);
            f.driver->renderCycles(1);
        }
    });
    render.join();
    EXPECT_EQ(test::renderAllocations() - allocs, 0);
    EXPECT_EQ(test::renderFrees() - frees, 0);
    f.flushOutput();
    // The work it guards did happen.
    const auto sent = f.port.take();
    EXPECT_GT(std::count(sent.begin(), sent.end(), Bytes{0xF8}), 150);
    EXPECT_GT(std::count(sent.begin(), sent.end(), Bytes{0xFE}), 15);
    const auto tg = f.toneGenerator();
    EXPECT_NE(std::find(tg.begin(), tg.end(), Bytes{0xC0, 5}), tg.end());       // the block's voice
    EXPECT_NE(std::find(tg.begin(), tg.end(), Bytes{0xB0, 121, 0}), tg.end());  // the set-up
    EXPECT_EQ(dispatch::renderPostsDropped(), 0u);
    dispatch::drainMainQueue();
    EXPECT_EQ(part->trackVcePgm(), 6);  // the last sequenced program, shown on the part
    part->setVoiceLink(savedLink);
}


// The measure handlers (a pattern restart owed to the song's measure, the
// dummy start of an empty section, chain play's step) and a song block
// entering its range with a voice of its own, on a render thread of their own.
TEST(HubNoAlloc, MeasureHandlersAndBlockEntryVoicesAllocateNothing) {
    auto& mm = model::ModelManager::sharedManager();
    mm.registerAllObservers();
    mm.newProject();
    for (int s = 0; s < 3; ++s) mm.sectionModelAtIndex(s)->setSectionLength(4);
    mm.phraseModelAtIndex(0)->setIsValid(true);
    mm.phraseModelAtIndex(8)->setIsValid(true);
    auto& block = *mm.songPhraseModelAtIndex(0);
    block.setTrackNumber(1);
    block.setStartPosition(4);
    block.setSongPhLength(4);
    block.setVoiceMSB(0);
    block.setVoiceLSB(0);
    block.setVoicePgm(9);
    block.setIsValid(true);
    mm.trackModelAtIndex(1)->setVoiceLink(true);
    auto renderer = std::make_shared<testing::SourcePatternRenderer>();
    HubFixture f(renderer);
    SequenceManager& h = *f.hub;
    ASSERT_TRUE(h.createPatternPhraseAtIndex(0, std::nullopt));
    ASSERT_TRUE(h.createSongPhraseAtIndex(0));
    EventList pattern, song;
    for (std::uint32_t t = 0; t < 960; t += 60) pattern.push_back(makeEvent<SongEventNoteOn>(t, 60, 90, 30));
    for (std::uint32_t t = 960; t < 1920; t += 60) song.push_back(makeEvent<SongEventNoteOn>(t, 50, 90, 30));
    ASSERT_TRUE(h.pattSeq()->setEvents(pattern, h.patternPhraseAtIndex(0)->songTrack()));
    ASSERT_TRUE(h.songSeq()->setEvents(song, h.songPhraseAtIndex(0)->songTrack()));
    h.enablePatternPhrasePlaybackAtIndexArray({16, 17, 18, 19, 20, 21, 22, 23}, 2, false);  // empty: dummy start
    ASSERT_TRUE(h.sectionDummyStartOn());
    h.enablePatternPhrasePlaybackAtIndexArray({0, 1, 2, 3, 4, 5, 6, 7}, 0, true);  // restart
    ASSERT_TRUE(h.isRestartOfPattern());
    h.enableSongTrackPlaybackAtIndex(1);  // part 1 back to its blocks
    mm.commonModel().setChainPlay(true);
    h.midiTimer()->setBpm(120);
    h.start();
    dispatch::drainMainQueue();

    const int allocs = test::renderAllocations(), frees = test::renderFrees();
    // About 1950 ticks: two song measures, the pattern's second beats.
    std::thread render([&] {
        for (int i = 0; i < 700; ++i) {
            f.clock.advance(HubFixture::kCycleSeconds);
            f.driver->renderCycles(1);
        }
    });
    render.join();
    EXPECT_EQ(test::renderAllocations() - allocs, 0);
    EXPECT_EQ(test::renderFrees() - frees, 0);
    // The work it guards did happen.
    EXPECT_FALSE(h.isRestartOfPattern());
    EXPECT_FALSE(h.sectionDummyStartOn());
    EXPECT_EQ(dispatch::renderPostsDropped(), 0u);
    f.flushOutput();
    const auto tg = f.toneGenerator();
    EXPECT_NE(std::find(tg.begin(), tg.end(), Bytes{0xC1, 9}), tg.end());  // the block's voice
    EXPECT_NE(std::find(tg.begin(), tg.end(), Bytes{0x90, 60, 90}), tg.end());
    EXPECT_NE(std::find(tg.begin(), tg.end(), Bytes{0x91, 50, 90}), tg.end());
    dispatch::drainMainQueue();
    EXPECT_GT(renderer->conversions, 0);  // the chain's next section was rendered
    renderer->waitForAsync();
    dispatch::drainMainQueue();
    h.stop();
    mm.newProject();
}

TEST(HubNoAlloc, ATakeThroughTheRecordRingWithItsNoticesAllocatesNothing) {
    test::RecHub f(16.0);
    f.hub->start();
    f.cycle();
    f.hub->recEntryWithSeqMode(kSeqModePattern, 0);
    f.hub->recStartWithSeqMode(kSeqModePattern, 0);
    dispatch::drainMainQueue();
    const int allocs = test::renderAllocations(), frees = test::renderFrees();
    // One thread: between cycles it is the MIDI input (queue 2's one
    // producer); inside each cycle the render thread, whose allocations count.
    std::thread render([&] {
        for (int i = 0; i < 1200; ++i) {
            if (i % 40 == 5) {
                const std::uint8_t on[3] = {0x90, static_cast<std::uint8_t>(48 + i / 40), 100};
                f.hub->receivedMidiMessageFromExternal(on, 3);
            } else if (i % 40 == 25) {
                const std::uint8_t off[3] = {0x80, static_cast<std::uint8_t>(48 + i / 40), 0};
                f.hub->receivedMidiMessageFromExternal(off, 3);
            }
            f.clock.advance(HubFixture::kCycleSeconds);
            f.driver->renderCycles(1);
        }
    });
    render.join();
    EXPECT_EQ(test::renderAllocations() - allocs, 0);
    EXPECT_EQ(test::renderFrees() - frees, 0);
    dispatch::drainMainQueue();
    // The take did happen, and its notices came out for the slot.
    int added = 0;
    while (auto n = f.hub->dequeSongTrackNotice()) {
        EXPECT_EQ(n->seqMode, kSeqModePattern);
        EXPECT_EQ(n->phraseIndex, 0);
        added += n->noticeType == kSongTrackNoticeAdded;
    }
    EXPECT_GE(added, 25);
    f.hub->recStopWithSeqMode(kSeqModePattern, 0);
    f.hub->recExitWithSeqMode(kSeqModePattern, 0, false);
    for (int i = 0; i < 10 && f.hub->isRecordingStandby(); ++i) f.cycle();
    f.hub->stop();
    f.cycle();
}

}  // namespace
}  // namespace nw::sequencer
