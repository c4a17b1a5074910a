// The tick path allocates and frees nothing: global operator new and delete
// are counted while the test marks its thread as rendering.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

#include "platform/dispatch/Dispatch.h"
#include "sequencer/SongSeq.h"
#include "sequencer/SongTrackRec.h"

namespace {
thread_local bool tRendering = false;
std::atomic<int> gRenderAllocs{0};
std::atomic<int> gRenderFrees{0};
}  // namespace

void* operator new(std::size_t n) {
    if (tRendering) gRenderAllocs.fetch_add(1);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    if (p && tRendering) gRenderFrees.fetch_add(1);
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
// The no-throw forms too (the standard library's temporary buffers use them),
// so that every allocation and its release meet the same pair.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    if (tRendering) gRenderAllocs.fetch_add(1);
    return std::malloc(n ? n : 1);
}
void operator delete(void* p, const std::nothrow_t&) noexcept { operator delete(p); }

namespace nw::sequencer {
namespace {

struct Silent : SongTrackDelegate, SongTrackNoteOffDelegate {
    int offs = 0;
    void trackSendNoteOffCh(SongTrackNoteOff&, std::uint8_t, std::uint8_t, std::uint32_t) override { ++offs; }
};

TEST(SongSeqNoAlloc, TicksWithJobsLoopsNotesAndStopAllocateNothing) {
    dispatch::markMainThread();
    Silent silent;
    auto seq = std::make_shared<SongSeq>();
    seq->setNoteOffTrackDelegate(&silent);
    seq->setIsClickOn(true);
    ASSERT_TRUE(seq->setLoopRangeWithStartPosition(0, 960, false));
    ASSERT_TRUE(seq->setLoop(true));
    std::vector<SongTrackRef> tracks;
    for (int t = 0; t < 3; ++t) {
        auto track = std::make_shared<SongTrack>();
        track->setDelegate(&silent);
        for (std::uint32_t tick = 0; tick < 960; tick += 40) {
            ASSERT_TRUE(track->SEQInsertEventOnMainThreadOnly(makeEvent<SongEventNoteOn>(tick, 60, 100, 30), false));
            ASSERT_TRUE(track->SEQInsertEventOnMainThreadOnly(makeEvent<SongEventControlChange>(tick, 64, 127), false));
        }
        ASSERT_TRUE(seq->addTrack(track));
        seq->startTrack(track);
        tracks.push_back(track);
    }
    ASSERT_TRUE(seq->startSeqWithPreCountMeasure(1));
    // A thread of its own, as in the app: the main thread's own paths may allocate.
    auto render = [&](int n) {
        std::thread([&] {
            tRendering = true;
            for (int i = 0; i < n; ++i) seq->proceedSeqTimer(1);
            tRendering = false;
        }).join();
    };
    render(3000);
    seq->flushNoteOffAsynchronouslyOnTrack(tracks[0]);
    seq->cleanupSoundAsynchronouslyOnTrack(tracks[1]);
    seq->setMuteAsynchronously(true, tracks[2]);
    seq->tracksInTrackBlockRangeAsynchronously([](const std::vector<SongTrack*>& found) { EXPECT_EQ(found.size(), 3u); });
    render(500);
    ASSERT_TRUE(seq->stopSeq());
    render(2);
    dispatch::drainMainQueue();  // releases the jobs, delivers the notices, pushes the clean-ups
    render(2);
    dispatch::drainMainQueue();
    EXPECT_GT(silent.offs, 100);
    EXPECT_EQ(gRenderAllocs.load(), 0);
    EXPECT_EQ(gRenderFrees.load(), 0);
}


// A take records notes, controllers and pitch bend on the render thread,
// replaces older events, wraps the loop, and ends by a stop and, armed for one
// loop, by itself at the wrap: everything it needs was made at arming.
TEST(SongSeqNoAlloc, ATakeRecordsReplacesWrapsAndStopsAllocatingNothing) {
    dispatch::markMainThread();
    Silent silent;
    auto seq = std::make_shared<SongSeq>();
    seq->setNoteOffTrackDelegate(&silent);
    ASSERT_TRUE(seq->setLoopRangeWithStartPosition(0, 480, false));
    ASSERT_TRUE(seq->setLoop(true));
    auto track = std::make_shared<SongTrackRec>();
    track->setDelegate(&silent);
    for (std::uint32_t tick = 0; tick < 480; tick += 20) {
        ASSERT_TRUE(track->SEQInsertEventOnMainThreadOnly(makeEvent<SongEventNoteOn>(tick, 40, 90, 10), false));
        ASSERT_TRUE(track->SEQInsertEventOnMainThreadOnly(makeEvent<SongEventControlChange>(tick, 1, 5), false));
        ASSERT_TRUE(track->SEQInsertEventOnMainThreadOnly(makeEvent<SongEventPitchBend>(tick, std::uint16_t{100}), false));
    }
    track->enableToReplaceAll();
    ASSERT_TRUE(seq->addTrack(track));
    seq->startTrack(track);
    seq->clearSeqUndo();
    dispatch::drainMainQueue();  // an empty ring: what earlier tests left is not counted
    const std::uint64_t droppedBefore = dispatch::renderPostsDropped();
    auto render = [&](int n, bool play) {
        std::thread([&] {
            dispatch::RenderThreadScope mark;
            tRendering = true;
            for (int i = 0; i < n; ++i) {
                if (play && i % 7 == 0) {
                    const std::uint8_t note = static_cast<std::uint8_t>(60 + i % 12);
                    const std::uint8_t on[] = {0x90, note, 100}, off[] = {0x80, note, 0};
                    const std::uint8_t cc[] = {0xB0, 1, static_cast<std::uint8_t>(i & 0x7F)};
                    const std::uint8_t pb[] = {0xE0, 0, static_cast<std::uint8_t>(i & 0x7F)};
                    seq->recMidiMessage(on, 3, track);
                    seq->recMidiMessage(cc, 3, track);
                    seq->recMidiMessage(pb, 3, track);
                    if (i % 14 == 0) seq->recMidiMessage(off, 3, track);
                }
                seq->proceedSeqTimer(1);
            }
            tRendering = false;
        }).join();
    };
    ASSERT_TRUE(seq->recStandby(track, 0, 60));
    ASSERT_TRUE(seq->startSeqWithPreCountMeasure(0));
    render(1100, true);  // two wraps
    ASSERT_TRUE(track->isRecording());
    ASSERT_TRUE(seq->recStop(track));
    render(2, false);
    dispatch::drainMainQueue();  // the take's undo step is made here
    ASSERT_EQ(track->recTrackState(), kRecStateOff);
    ASSERT_EQ(seq->availableUndoCount(), 1u);

    ASSERT_TRUE(seq->recStandby(track, kRecOptionOneLoop, 0));
    render(1000, true);  // waits for the loop start, records one pass, stops at the wrap
    ASSERT_EQ(track->recTrackState(), kRecStateOff);
    ASSERT_TRUE(seq->stopSeq());
    render(2, false);
    dispatch::drainMainQueue();
    EXPECT_TRUE(seq->notifyRecStop(track));
    EXPECT_EQ(seq->availableUndoCount(), 2u);
    EXPECT_GT(track->eventCount(), 0u);
    EXPECT_EQ(dispatch::renderPostsDropped(), droppedBefore);
    EXPECT_EQ(gRenderAllocs.load(), 0);
    EXPECT_EQ(gRenderFrees.load(), 0);
}

}  // namespace
}  // namespace nw::sequencer
