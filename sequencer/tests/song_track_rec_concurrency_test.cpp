// A take runs on a render thread while the main thread seeks the sequence,
// queries and edits the recording track (refused) and edits another track.
// Meant for ThreadSanitizer: the take writes the chain, holder and tick index
// of its track while the main thread's seeks read them.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/dispatch/Dispatch.h"
#include "sequencer/EventPool.h"
#include "sequencer/SongSeq.h"
#include "sequencer/SongTrackRec.h"

namespace nw::sequencer {
namespace {

// One thread ticks a looping sequence and feeds it notes for a track in a take, while the main
// thread seeks, tries queries and edits on that track and edits a second one, until the ticking
// thread is done. The delegate's counters may be bumped from both threads, so they are atomic;
// relaxed order is enough because the totals are read only after the join. The take has to be
// armed before the thread starts and stopped after it ends, or the exact refusal counts would not
// hold.
struct Counters : SongTrackDelegate, SongTrackNoteOffDelegate {
    std::atomic<std::uint64_t> added{0}, removed{0};
    void trackDidAddEvent(SongTrack&, SongEvent&) override { added.fetch_add(1, std::memory_order_relaxed); }
    void trackDidRemoveEvent(SongTrack&, SongEvent&) override { removed.fetch_add(1, std::memory_order_relaxed); }
    void trackSendNoteOffCh(SongTrackNoteOff&, std::uint8_t, std::uint8_t, std::uint32_t) override {}
};

TEST(SongTrackRecConcurrency, ATakeOnTheRenderThreadBesideMainThreadSeeksQueriesAndEdits) {
    dispatch::markMainThread();
    Counters counters;
    auto seq = std::make_shared<SongSeq>();
    seq->setNoteOffTrackDelegate(&counters);
    ASSERT_TRUE(seq->setLoopRangeWithStartPosition(0, 1920, false));
    ASSERT_TRUE(seq->setLoop(true));
    auto rec = std::make_shared<SongTrackRec>();
    auto other = std::make_shared<SongTrack>();
    rec->setDelegate(&counters);
    // These are 64 older notes on key 40, below the recorded keys 60 to 83. Replace mode removes
    // them as the head passes, which feeds the removed counter.
    for (std::uint32_t t = 0; t < 1920; t += 30) {
        ASSERT_TRUE(rec->SEQInsertEventOnMainThreadOnly(makeEvent<SongEventNoteOn>(t, 40, 90, 10), false));
    }
    rec->enableToReplaceNote();
    for (const auto& t : {SongTrackRef(rec), other}) {
        ASSERT_TRUE(seq->addTrack(t));
        seq->startTrack(t);
    }
    // Drops the undo steps of the setup, so that the final count can be exactly one.
    seq->clearSeqUndo();
    ASSERT_TRUE(seq->recStandby(rec, 0, 0));
    ASSERT_TRUE(seq->startSeqWithPreCountMeasure(0));

    std::atomic<bool> done{false};
    std::thread render([&] {
        dispatch::RenderThreadScope mark;
        for (int i = 0; i < 20000; ++i) {
            const auto note = static_cast<std::uint8_t>(60 + i % 24);
            if (i % 25 == 0) {
                const std::uint8_t on[] = {0x90, note, 100};
                seq->recMidiMessage(on, 3, rec);
            } else if (i % 25 == 12) {
                const std::uint8_t off[] = {0x80, static_cast<std::uint8_t>(note - 12), 0};
                seq->recMidiMessage(off, 3, rec);
            }
            seq->proceedSeqTimer(1);
        }
        done.store(true);
    });
    int refusedEdits = 0, refusedQueries = 0, rounds = 0;
    std::uint32_t tick = 0;
    do {
        ++rounds;
        // 97 shares no factor with 1920, so the seeks visit every tick of the loop before one
        // repeats.
        tick = (tick + 97) % 1920;
        seq->seekSeqPosition(tick);
        // A refused query has no value at all, which differs from an empty list.
        refusedQueries += !seq->eventsOfEventType(0, rec).has_value();
        refusedQueries += !rec->SEQControlChangeEventsOfControlNumberOnMainThreadOnly(1, 0, 1920).has_value();
        refusedEdits += !seq->setEvent(makeEvent<SongEventNoteOn>(tick, 30, 80, 10), rec);
        refusedEdits += !rec->SEQRemoveAllEventsOnMainThreadOnlyNotifyingToDelegate(true);
        refusedEdits += !seq->setEvents({makeEvent<SongEventNoteOn>(tick, 31, 80, 10)}, rec);
        refusedEdits += !seq->removeEventsOfEventType(0, rec);
        refusedEdits += !seq->replaceControlChangeEventsOfControlNumber(1, 0, 0, 480, 127, 60, rec);
        // The other track stays editable during the take; each round adds one event and removes it
        // again.
        auto e = makeEvent<SongEventControlChange>(tick, 7, 100);
        EXPECT_TRUE(seq->setEvent(e, other));
        EXPECT_TRUE(seq->removeEventFromTrack(e));
        dispatch::drainMainQueue();
    } while (!done.load());
    render.join();
    EXPECT_EQ(refusedQueries, 2 * rounds);
    EXPECT_EQ(refusedEdits, 5 * rounds);
    EXPECT_TRUE(rec->isRecording());
    // This discards the steps from editing the other track. It must come before the stop, or the
    // take's own step would go too.
    seq->clearSeqUndo();
    ASSERT_TRUE(seq->recStop(rec));
    // recStop only requests the stop; one more tick on a render thread carries it out.
    std::thread([&] {
        dispatch::RenderThreadScope mark;
        seq->proceedSeqTimer(1);
    }).join();
    dispatch::drainMainQueue();
    EXPECT_EQ(rec->recTrackState(), kRecStateOff);
    EXPECT_EQ(seq->availableUndoCount(), 1u);
    // The setup inserts only 64 notes, so a total above 100 needs recorded ones.
    EXPECT_GT(counters.added.load(), 100u);
    EXPECT_GT(counters.removed.load(), 0u);
    EXPECT_TRUE(seq->eventsOfEventType(0, rec).has_value());
}

}  // namespace
}  // namespace nw::sequencer
