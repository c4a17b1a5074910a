// The main thread edits tracks that a second thread plays: inserts, removes,
// moves, batch inserts, track adds and removes, and render-thread jobs, over
// 10^6 ticks. Meant for ThreadSanitizer (data races) and AddressSanitizer
// (removed events, dropped commands and removed tracks must outlive every tick
// that could still reach them; freed event slots are poisoned).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <thread>

#include "platform/dispatch/Dispatch.h"
#include "sequencer/EventPool.h"
#include "sequencer/RenderEpoch.h"
#include "sequencer/SongSeq.h"
#include "support/TrackChecks.h"

namespace nw::sequencer {
namespace {

// Counts what the render thread sends; shared by every track.
struct Counters : SongTrackDelegate, SongTrackNoteOffDelegate {
    std::atomic<std::uint64_t> ons{0}, offs{0}, others{0};
    void trackSendNoteOnCh(SongTrack&, std::uint8_t, std::uint8_t, std::uint8_t, std::uint16_t, std::uint32_t) override {
        ons.fetch_add(1, std::memory_order_relaxed);
    }
    void trackSendControlChangeCh(SongTrack&, std::uint8_t, std::uint8_t, std::uint8_t, std::uint32_t) override {
        others.fetch_add(1, std::memory_order_relaxed);
    }
    void trackSendNoteOffCh(SongTrackNoteOff&, std::uint8_t, std::uint8_t, std::uint32_t) override {
        offs.fetch_add(1, std::memory_order_relaxed);
    }
};

struct Edited {
    SongTrackRef track;
    std::vector<SongEventRef> events;
};

TEST(SongSeqConcurrency, MainThreadEditsWhileTheRenderThreadPlays) {
    constexpr int kTicks = 1'000'000;
    dispatch::markMainThread();
    Counters counters;
    auto seq = std::make_shared<SongSeq>();
    seq->setNoteOffTrackDelegate(&counters);
    ASSERT_TRUE(seq->setLoopRangeWithStartPosition(0, 1920, false));
    ASSERT_TRUE(seq->setLoop(true));

    std::mt19937 rng(7);
    auto newNote = [&](std::uint32_t range) {
        return makeEvent<SongEventNoteOn>(rng() % range, std::uint8_t(rng() % 128), 100, std::uint16_t(1 + rng() % 400));
    };
    std::vector<Edited> tracks;
    auto addTrack = [&] {
        Edited e{std::make_shared<SongTrack>(), {}};
        e.track->setDelegate(&counters);
        for (int i = 0; i < 40; ++i) {
            e.events.push_back(newNote(1920));
            EXPECT_TRUE(e.track->SEQInsertEventOnMainThreadOnly(e.events.back(), false));
        }
        e.events.push_back(makeEvent<SongEventControlChange>(0, 64, 127));
        EXPECT_TRUE(e.track->SEQInsertEventOnMainThreadOnly(e.events.back(), false));
        EXPECT_TRUE(seq->addTrack(e.track));
        seq->startTrack(e.track);
        tracks.push_back(std::move(e));
    };
    for (int i = 0; i < 4; ++i) addTrack();
    ASSERT_TRUE(seq->startSeqWithPreCountMeasure(0));

    std::atomic<bool> done{false};
    std::thread render([&] {
        for (int i = 0; i < kTicks; ++i) seq->proceedSeqTimer(1);
        done.store(true, std::memory_order_release);
    });

    std::uint64_t edits = 0;
    while (!done.load(std::memory_order_acquire)) {
        Edited& t = tracks[rng() % tracks.size()];
        const unsigned op = rng() % 100;
        if (op < 30) {
            t.events.push_back(newNote(1920));
            EXPECT_TRUE(t.track->SEQInsertEventOnMainThreadOnly(t.events.back(), true));
        } else if (op < 55 && !t.events.empty()) {
            const std::size_t i = rng() % t.events.size();
            EXPECT_TRUE(t.track->SEQRemoveEventOnMainThreadOnly(t.events[i], true));
            t.events[i] = t.events.back();
            t.events.pop_back();  // the last reference: the event is retired
        } else if (op < 80 && !t.events.empty()) {
            const auto& e = t.events[rng() % t.events.size()];
            const std::uint32_t to = rng() % 1920;
            EXPECT_EQ(t.track->SEQMoveEventOnMainThreadOnly(e, to, true), to != e->positionTick());
        } else if (op < 88) {
            EventList batch;
            for (int i = 0; i < 5; ++i) batch.push_back(newNote(1920));
            EXPECT_TRUE(t.track->SEQInsertEventsOnMainThreadOnly(batch, true));
            t.events.insert(t.events.end(), batch.begin(), batch.end());
        } else if (op < 92) {
            seq->flushNoteOffAsynchronouslyOnTrack(t.track);
            seq->cleanupSoundAsynchronouslyOnTrack(t.track);
        } else if (op < 94) {
            seq->setMuteAsynchronously(rng() % 2 == 0, t.track);
        } else if (op < 96 && tracks.size() > 2) {
            // Removed while it may be playing; the undo history is cleared now
            // and then so that removed tracks and their events really go.
            const std::size_t i = rng() % tracks.size();
            EXPECT_TRUE(seq->removeTrack(tracks[i].track));
            tracks[i] = std::move(tracks.back());
            tracks.pop_back();
            if (rng() % 2) seq->clearSeqUndo();
        } else if (op < 98 && tracks.size() < 8) {
            addTrack();
        } else {
            seq->tracksInTrackBlockRangeAsynchronously([](const std::vector<SongTrack*>&) {});
        }
        ++edits;
        if (edits % 16 == 0) {
            dispatch::drainMainQueue();
            RenderEpoch::collect();
            std::this_thread::yield();
        }
    }
    render.join();
    dispatch::drainMainQueue();

    // Stop: every note that sounded ends.
    ASSERT_TRUE(seq->stopSeq());
    seq->proceedSeqTimer(1);
    seq->proceedSeqTimer(1);  // the clean-up jobs the stop asked for
    dispatch::drainMainQueue();
    EXPECT_GT(edits, 100u);
    EXPECT_GT(counters.ons.load(), 1000u);
    EXPECT_EQ(counters.ons.load(), counters.offs.load());
    EXPECT_EQ(seq->noteOffTrack()->eventCount(), 0u);
    for (auto& t : tracks) {
        EXPECT_TRUE(testing::chainAndIndexHold(*t.track));
        EXPECT_EQ(t.track->eventCount(), t.events.size() + 1) << "plus the loop marker";
    }
    seq->clearSeqUndo();
    EXPECT_EQ(RenderEpoch::collect(), 0u);
}

// The main thread may ask any track of a sequence, the note-off track
// included, how many events it holds while the render thread schedules and
// ends notes in it.
TEST(SongSeqConcurrency, NoteOffTrackCountsWhileNotesComeAndGo) {
    constexpr int kTicks = 200'000;
    dispatch::markMainThread();
    Counters counters;
    auto seq = std::make_shared<SongSeq>();
    seq->setNoteOffTrackDelegate(&counters);
    ASSERT_TRUE(seq->setLoopRangeWithStartPosition(0, 960, false));
    ASSERT_TRUE(seq->setLoop(true));
    auto track = std::make_shared<SongTrack>();
    track->setDelegate(&counters);
    for (std::uint32_t tick = 0; tick < 960; tick += 10)
        ASSERT_TRUE(track->SEQInsertEventOnMainThreadOnly(makeEvent<SongEventNoteOn>(tick, 60, 100, 25), false));
    ASSERT_TRUE(seq->addTrack(track));
    seq->startTrack(track);
    ASSERT_TRUE(seq->startSeqWithPreCountMeasure(0));

    std::atomic<bool> done{false};
    std::thread render([&] {
        for (int i = 0; i < kTicks; ++i) seq->proceedSeqTimer(1);
        done.store(true, std::memory_order_release);
    });
    std::uint32_t most = 0;
    while (!done.load(std::memory_order_acquire)) {
        most = std::max(most, seq->noteOffTrack()->eventCount());
        std::this_thread::yield();
    }
    render.join();
    dispatch::drainMainQueue();
    EXPECT_LE(most, 3u) << "notes of 25 ticks every 10 ticks overlap by three at most";
    EXPECT_GT(counters.offs.load(), 1000u);
}

// Jobs pushed by the main thread run on the render thread in order, and each
// comes back to the main queue to be released.
TEST(SongSeqConcurrency, RenderInvokerRunsEveryJobInOrderAndHandsItBack) {
    constexpr int kJobs = 100'000;
    dispatch::markMainThread();
    CommandInvoker invoker(4096, 1, 1, CommandInvoker::HandBack::ToMainThread);
    std::atomic<int> ran{0};
    std::atomic<bool> inOrder{true};
    std::atomic<bool> stop{false};
    std::thread render([&] {
        while (!stop.load(std::memory_order_acquire)) {
            RenderTickScope tick;
            invoker.invokeAllCommands();
        }
        invoker.invokeAllCommands();
    });
    auto alive = std::make_shared<int>(0);
    int pushed = 0;
    while (pushed < kJobs) {
        auto cmd = std::make_shared<Command>("SeqThreadCommand_Test", [&ran, &inOrder, n = pushed, alive](Command&) {
            if (ran.load(std::memory_order_relaxed) != n) inOrder.store(false);
            ran.fetch_add(1, std::memory_order_relaxed);
            return kCommandDone;
        });
        if (invoker.pushCommand(std::move(cmd))) {
            ++pushed;
        } else {
            dispatch::drainMainQueue();
            std::this_thread::yield();
        }
        if (pushed % 256 == 0) dispatch::drainMainQueue();
    }
    while (ran.load() < kJobs) dispatch::drainMainQueue();
    stop.store(true, std::memory_order_release);
    render.join();
    while (invoker.pendingHandBackCount() > 0) {
        dispatch::drainMainQueue();
        invoker.invokeAllCommands();
    }
    dispatch::drainMainQueue();
    EXPECT_EQ(ran.load(), kJobs);
    EXPECT_TRUE(inOrder.load());
    EXPECT_EQ(alive.use_count(), 1) << "every job was released";
}

// Main-queue notices of one track, with the thread each arrived on.
struct NoticeCounter : SongTrackDelegate {
    std::atomic<int> ranges{0}, operations{0}, offMain{0};
    std::atomic<std::uint64_t> lastLocation{0};
    void trackDidChangedTrackBlockRange(SongTrack&, TrackBlockRange r) override {
        if (!dispatch::isMainThread()) offMain.fetch_add(1);
        lastLocation.store(r.location);
        ranges.fetch_add(1);
    }
    void trackDidOperateTrack(SongTrack&, std::int32_t) override {
        if (!dispatch::isMainThread()) offMain.fetch_add(1);
        operations.fetch_add(1);
    }
};

// A worker thread (neither main nor render) changes a track's block range
// while the render thread plays it and mutes and unmutes it: the worker's
// notices go through the main queue, never into the render thread's ring,
// and every notice arrives on the main thread.
TEST(SongSeqConcurrency, WorkerSetsABlockRangeWhileTheRenderThreadTicksAndMutes) {
    constexpr int kRanges = 2000;
    constexpr int kMutes = 200;
    dispatch::markMainThread();
    auto seq = std::make_shared<SongSeq>();
    auto track = std::make_shared<SongTrack>();
    NoticeCounter notices;
    track->setDelegate(&notices);
    dispatch::drainMainQueue();
    const int initial = notices.ranges.load();
    ASSERT_TRUE(seq->addTrack(track));
    seq->startTrack(track);
    ASSERT_TRUE(seq->startSeqWithPreCountMeasure(0));

    std::atomic<bool> stop{false};
    std::thread render([&] {
        while (!stop.load(std::memory_order_acquire)) seq->proceedSeqTimer(1);
    });
    std::thread worker([&] {
        while (seq->totalSeqProceededTick() < 100) std::this_thread::yield();  // the render thread is ticking
        for (int i = 1; i <= kRanges; ++i) {
            track->setTrackBlockRange({std::uint64_t(i), 960});
            if (i % 16 == 0) std::this_thread::yield();
        }
    });
    for (int i = 0; i < kMutes; ++i) {
        seq->setMuteAsynchronously(i % 2 == 0, track);
        dispatch::drainMainQueue();
    }
    worker.join();
    EXPECT_TRUE(dispatch::runMainQueueUntil(
        [&] { return notices.ranges.load() == initial + kRanges && notices.operations.load() == kMutes; }, 60.0));
    stop.store(true, std::memory_order_release);
    render.join();
    dispatch::drainMainQueue();
    EXPECT_EQ(notices.ranges.load(), initial + kRanges);
    EXPECT_EQ(notices.lastLocation.load(), std::uint64_t(kRanges)) << "told in order, the last one last";
    EXPECT_EQ(notices.operations.load(), kMutes);
    EXPECT_EQ(notices.offMain.load(), 0);
    EXPECT_EQ(dispatch::renderPostsDropped(), 0u);
}

// The block range and both loop ranges are two numbers each: the render
// thread must read the two of one change, never the location of one range
// with the length of the other.
TEST(SongSeqConcurrency, RangesAreReadWhole) {
    constexpr int kFlips = 200'000;
    dispatch::markMainThread();
    auto seq = std::make_shared<SongSeq>();
    auto track = std::make_shared<SongTrack>();
    ASSERT_TRUE(seq->addTrack(track));
    track->setTrackBlockRange({0, 100});
    ASSERT_TRUE(seq->setLoopRangeWithStartPosition(0, 960, false));
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::thread render([&] {
        while (!stop.load(std::memory_order_acquire)) {
            dispatch::RenderThreadScope mark;
            const TrackBlockRange b = track->trackBlockRange();
            if (!(b == TrackBlockRange{0, 100}) && !(b == TrackBlockRange{5000, 960})) torn.fetch_add(1);
            const LoopRange l = track->loopStartEvent()->SEQLoopRange();
            if (!(l.start == 0 && l.length == 960) && !(l.start == 7680 && l.length == 1920)) torn.fetch_add(1);
            const auto [start, end] = seq->loopRange();
            if (!(start == 0 && end == 960) && !(start == 7680 && end == 9600)) torn.fetch_add(1);
        }
    });
    for (int i = 0; i < kFlips; ++i) {
        const bool odd = i % 2 != 0;
        track->setTrackBlockRange(odd ? TrackBlockRange{5000, 960} : TrackBlockRange{0, 100});
        ASSERT_TRUE(seq->setLoopRangeWithStartPosition(odd ? 7680 : 0, odd ? 9600 : 960, false));
        if (i % 1024 == 0) dispatch::drainMainQueue();
    }
    stop.store(true, std::memory_order_release);
    render.join();
    dispatch::drainMainQueue();
    EXPECT_EQ(torn.load(), 0);
}

}  // namespace
}  // namespace nw::sequencer
