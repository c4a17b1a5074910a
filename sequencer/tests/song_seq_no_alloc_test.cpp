// The tick path allocates and frees nothing: global operator new and delete
// are counted while the test marks its thread as rendering.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

#include "platform/dispatch/Dispatch.h"
#include "sequencer/SongSeq.h"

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

}  // namespace
}  // namespace nw::sequencer
