// The hub's track event notices: one value record per change, the owner's
// mode and index filled in when taken out, oldest first across the main and
// render rings, and what a full ring does on each thread.
#include <gtest/gtest.h>

#include <thread>

#include "platform/dispatch/Dispatch.h"
#include "sequencer/EventPool.h"
#include "support/HubFixture.h"

namespace nw::sequencer {
namespace {

using test::HubFixture;

// Plays the hub's listener and decides what a full main ring leads to. With drains true the
// overflow callback empties the ring from inside the hub's own call, so the notice that found no
// room can still be stored; with drains false the ring stays full and the drop can be counted.
// NoticeHub below ties it to a hub and one owned track, and the tests compare the notices they
// take out with these counters.
struct NoticeDelegate : SequenceManagerDelegate {
    SequenceManager* hub = nullptr;
    bool drains = true;
    int overflows = 0;
    int drained = 0;
    void sequenceManagerReceiveControlChange(SequenceManager&, std::uint8_t, std::uint8_t, std::uint8_t) override {}
    void sequenceManagerReceivePitchBend(SequenceManager&, std::uint8_t, std::uint8_t, std::uint8_t) override {}
    bool respondsToDidOverflowNotices() const override { return true; }
    void sequenceManagerDidOverflowNotices(SequenceManager&) override {
        ++overflows;
        while (drains && hub->dequeSongTrackNotice()) ++drained;
    }
};

// Enters its track as song index 5 straight in the render copies; a notice leaves the hub with
// kSeqModeSong and 5 because of that entry.
struct NoticeHub : HubFixture {
    NoticeDelegate d;
    SongTrackRef track = std::make_shared<SongTrack>();
    NoticeHub() {
        d.hub = hub.get();
        hub->setDelegate(&d);
        track->setTrackCh(2);
        track->setDelegate(hub.get());
        hub->renderCopies().setOwner(kSeqModeSong, 5, track.get(), kNoVoice);
    }
    // The delegate is a member here while the hub belongs to the base, so the delegate is
    // destroyed first and the hub must forget it before that.
    ~NoticeHub() { hub->setDelegate(nullptr); }
    int drainAll() {
        int n = 0;
        while (hub->dequeSongTrackNotice()) ++n;
        return n;
    }
};

TEST(HubNotices, EachEditGivesOneNoticeOfItsTypeWithTheOwnerFilledIn) {
    NoticeHub f;
    SongEventRef e = makeEvent<SongEventNoteOn>(480, 60, 100, 120);
    ASSERT_TRUE(f.track->SEQInsertEventOnMainThreadOnly(e, true));
    ASSERT_TRUE(f.track->SEQMoveEventOnMainThreadOnly(e, 960, true));
    f.hub->trackDidEditEvent(*f.track, *e);
    ASSERT_TRUE(f.track->SEQRemoveEventOnMainThreadOnly(e, true));
    struct Expected {
        SongTrackNoticeType type;
        std::uint32_t oldPosition;
    };
    // Only the move carries an old position, the 480 it came from; the other three leave it 0.
    for (const Expected& x : {Expected{kSongTrackNoticeAdded, 0}, Expected{kSongTrackNoticeMoved, 480},
                              Expected{kSongTrackNoticeEdited, 0}, Expected{kSongTrackNoticeRemoved, 0}}) {
        SCOPED_TRACE(x.type);
        const auto n = f.hub->dequeSongTrackNotice();
        ASSERT_TRUE(n);
        EXPECT_EQ(n->noticeType, x.type);
        EXPECT_EQ(n->oldPosition, x.oldPosition);
        EXPECT_EQ(n->seqMode, kSeqModeSong);
        EXPECT_EQ(n->phraseIndex, 5);
        EXPECT_EQ(n->track, f.track);
        EXPECT_EQ(n->event, e);
        EXPECT_EQ(n->event->positionTick(), 960u);  // the move had happened when the notice was made
    }
    EXPECT_FALSE(f.hub->dequeSongTrackNotice());
    // The removed event lived as long as its notice; now only the test holds it.
    EXPECT_EQ(e.use_count(), 1);
}

TEST(HubNotices, ANoticeWithoutOwnerIsDroppedAndTheNextComesAtTheFollowingDrain) {
    NoticeHub f;
    auto stray = std::make_shared<SongTrack>();
    stray->setDelegate(f.hub.get());
    ASSERT_TRUE(stray->SEQInsertEventOnMainThreadOnly(makeEvent<SongEventNoteOn>(0, 60, 100, 10), true));
    ASSERT_TRUE(f.track->SEQInsertEventOnMainThreadOnly(makeEvent<SongEventNoteOn>(0, 61, 100, 10), true));
    // The stray track has no owner entry, so this call uses up its notice and returns empty
    // although another is waiting. An empty result therefore does not prove that the rings are
    // empty.
    EXPECT_FALSE(f.hub->dequeSongTrackNotice());
    const auto n = f.hub->dequeSongTrackNotice();
    ASSERT_TRUE(n);
    EXPECT_EQ(n->track, f.track);
    stray->setDelegate(nullptr);
}

TEST(HubNotices, AFullMainRingIsReportedOnceAndTheNoticeFitsAfterTheDrain) {
    for (const bool drains : {true, false}) {
        SCOPED_TRACE(drains ? "delegate drains" : "delegate does not drain");
        NoticeHub f;
        f.d.drains = drains;
        SongEventRef e = makeEvent<SongEventNoteOn>(0, 60, 100, 10);
        // Passing false adds the event without a notice, so the ring is still empty when the
        // counted loop starts.
        ASSERT_TRUE(f.track->SEQInsertEventOnMainThreadOnly(e, false));
        for (int i = 0; i < 32767; ++i) f.hub->trackDidEditEvent(*f.track, *e);
        EXPECT_EQ(f.d.overflows, 0);
        // The 32768th notice is the first without room. If the delegate drains, 32767 come out and
        // this one is stored; otherwise it is dropped and the 32767 stay.
        f.hub->trackDidEditEvent(*f.track, *e);
        EXPECT_EQ(f.d.overflows, 1);
        EXPECT_EQ(f.d.drained, drains ? 32767 : 0);
        EXPECT_EQ(f.hub->droppedNotices(), drains ? 0u : 1u);
        EXPECT_EQ(f.drainAll(), drains ? 1 : 32767);
    }
}

TEST(HubNotices, AFullRenderRingDropsCountsAndPostsOneReportKeepingTheOrderWithMainNotices) {
    NoticeHub f;
    SongEventRef e = makeEvent<SongEventNoteOn>(0, 60, 100, 10);
    ASSERT_TRUE(f.track->SEQInsertEventOnMainThreadOnly(e, false));
    f.hub->trackDidEditEvent(*f.track, *e);  // main
    std::thread render([&] {
        dispatch::RenderThreadScope scope;
        f.hub->trackDidAddEvent(*f.track, *e);
        // With the add before it this makes 32770 notices for 32767 places, so the last three are
        // dropped.
        for (int i = 0; i < 32766 + 3; ++i) f.hub->trackDidEditEvent(*f.track, *e);
    });
    render.join();
    EXPECT_EQ(f.hub->droppedNotices(), 3u);
    EXPECT_EQ(f.d.overflows, 0);  // not on the render thread
    // The posted report must leave the rings alone, or its callback would take out the notices
    // whose order is checked below.
    f.d.drains = false;
    dispatch::drainMainQueue();
    EXPECT_EQ(f.d.overflows, 1);
    f.hub->trackDidRemoveEvent(*f.track, *e);  // main, after all of them
    const auto first = f.hub->dequeSongTrackNotice();
    const auto second = f.hub->dequeSongTrackNotice();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->noticeType, kSongTrackNoticeEdited);
    EXPECT_EQ(second->noticeType, kSongTrackNoticeAdded);
    int rest = 0;
    SongTrackNoticeType lastType = -1;
    while (auto n = f.hub->dequeSongTrackNotice()) {
        ++rest;
        lastType = n->noticeType;
    }
    // One of the 32767 render notices was taken as the second, which leaves 32766, and the removal
    // from the main thread adds one.
    EXPECT_EQ(rest, 32766 + 1);
    EXPECT_EQ(lastType, kSongTrackNoticeRemoved);
    EXPECT_EQ(e.use_count(), 4);  // the test, the track and the two notices kept here: the rest let go  // the test and the track: every notice let go
}

}  // namespace
}  // namespace nw::sequencer
