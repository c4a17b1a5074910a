// Pending note-offs: scheduled by the sequence from the notes its tracks send,
// fired when due, flushed on a stop and per track.
#include <gtest/gtest.h>

#include "platform/dispatch/Dispatch.h"
#include "sequencer/SongSeq.h"
#include "support/SeqRecorder.h"

namespace nw::sequencer {
namespace {

class NoteOffTrack : public ::testing::Test {
protected:
    void SetUp() override {
        dispatch::markMainThread();
        seq->setDelegate(&rec);
        seq->setNoteOffTrackDelegate(&rec);
        ASSERT_TRUE(seq->startSeqWithPreCountMeasure(0));
        rec.run(*seq, 1);  // playing
        rec.log.clear();
    }
    SongTrackRef trackWith(std::initializer_list<std::pair<std::uint8_t, std::uint16_t>> notesAt0, std::uint8_t ch) {
        auto t = std::make_shared<SongTrack>();
        t->setDelegate(&trackLog);
        t->setTrackCh(ch);
        for (auto [note, gate] : notesAt0)
            EXPECT_TRUE(t->SEQInsertEventOnMainThreadOnly(makeEvent<SongEventNoteOn>(10, note, 100, gate), false));
        EXPECT_TRUE(seq->addTrack(t));
        EXPECT_TRUE(seq->startTrack(t));
        return t;
    }
    SongSeqRef seq = std::make_shared<SongSeq>();
    testing::SeqRecorder rec;
    testing::TrackIntoSeqLog trackLog{rec};
};

TEST_F(NoteOffTrack, NotesOfOneTickEndTogetherInSendOrder) {
    trackWith({{60, 240}, {64, 240}, {67, 1}}, 0);
    rec.run(*seq, 11);  // the notes at 10 sound on the 11th playing tick
    EXPECT_EQ(rec.matching(" on "), (std::vector<std::string>{"t12 on 0 60", "t12 on 0 64", "t12 on 0 67"}));
    EXPECT_TRUE(rec.matching(" off ").empty());
    rec.run(*seq, 1);
    EXPECT_EQ(rec.matching(" off "), std::vector<std::string>{"t13 off 0 67"}) << "a note of length 1 ends on the next tick";
    rec.run(*seq, 239);
    EXPECT_EQ(rec.matching(" off "), (std::vector<std::string>{"t13 off 0 67", "t252 off 0 60", "t252 off 0 64"}));
    EXPECT_EQ(seq->noteOffTrack()->eventCount(), 0u);
}

// A note as long as its loop (or longer) ends just as the key is struck again
// on the next pass: its note-off goes first, so every pass sounds in full.
// Keys struck elsewhere keep their own note-offs.
TEST_F(NoteOffTrack, AKeyStruckAgainEndsItsPendingNoteFirst) {
    struct Case {
        std::uint16_t gate;
        std::vector<std::string> expected;  // on and off lines over three passes of 240 ticks
    };
    const std::vector<Case> cases = {
        {240, {"t12 on 0 60", "t12 on 0 64", "t76 off 0 64", "t252 off 0 60", "t252 on 0 60", "t252 on 0 64",
               "t316 off 0 64", "t492 off 0 60", "t492 on 0 60", "t492 on 0 64", "t556 off 0 64"}},
        {300, {"t12 on 0 60", "t12 on 0 64", "t76 off 0 64", "t252 off 0 60", "t252 on 0 60", "t252 on 0 64",
               "t316 off 0 64", "t492 off 0 60", "t492 on 0 60", "t492 on 0 64", "t556 off 0 64"}},
        {239, {"t12 on 0 60", "t12 on 0 64", "t76 off 0 64", "t251 off 0 60", "t252 on 0 60", "t252 on 0 64",
               "t316 off 0 64", "t491 off 0 60", "t492 on 0 60", "t492 on 0 64", "t556 off 0 64"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gate);
        ASSERT_TRUE(seq->setLoopRangeWithStartPosition(0, 240, false));
        ASSERT_TRUE(seq->setLoop(true));
        const SongTrackRef t = trackWith({{60, c.gate}, {64, 64}}, 0);
        rec.log.clear();
        rec.run(*seq, 11 + 2 * 240 + 100);
        // Ticks counted as if the case's first note sounded on tick 12.
        std::vector<std::string> notes;
        long first = -1;
        for (const std::string& l : rec.log) {
            if (l.find(" on ") == std::string::npos && l.find(" off ") == std::string::npos) continue;
            const std::size_t space = l.find(' ');
            const long tick = std::stol(l.substr(1, space - 1));
            if (first < 0) first = tick;
            notes.push_back("t" + std::to_string(tick - first + 12) + l.substr(space));
        }
        EXPECT_EQ(notes, c.expected);
        ASSERT_TRUE(seq->removeTrack(t));
        ASSERT_TRUE(seq->stopSeq());
        rec.run(*seq, 1);
        ASSERT_TRUE(seq->startSeqWithPreCountMeasure(0));
        rec.run(*seq, 1);
    }
}

TEST_F(NoteOffTrack, StopSendsEveryPendingNoteOffAtOnce) {
    trackWith({{60, 900}, {62, 900}, {64, 900}}, 1);
    rec.run(*seq, 11);  // the notes at 10 sound on the 11th playing tick
    ASSERT_EQ(seq->noteOffTrack()->eventCount(), 3u);
    rec.log.clear();
    ASSERT_TRUE(seq->stopSeq());
    rec.run(*seq, 1);
    EXPECT_EQ(rec.matching(" off "), (std::vector<std::string>{"t13 off 1 60", "t13 off 1 62", "t13 off 1 64"}));
    EXPECT_EQ(seq->noteOffTrack()->eventCount(), 0u);
    EXPECT_TRUE(seq->noteOffTrack()->isEmptyTrack());
    EXPECT_EQ(seq->noteOffTrack()->SEQLastFiredEvent(), seq->noteOffTrack()->chainStartEvent());
}

TEST_F(NoteOffTrack, FlushForOneTrackLeavesTheOthersSounding) {
    auto a = trackWith({{60, 500}}, 0);
    auto b = trackWith({{70, 300}}, 1);
    rec.run(*seq, 11);  // the notes at 10 sound on the 11th playing tick
    rec.log.clear();
    seq->flushNoteOffAsynchronouslyOnTrack(a);
    EXPECT_TRUE(rec.log.empty()) << "the job waits for the next tick";
    rec.run(*seq, 1);
    EXPECT_EQ(rec.matching(" off "), std::vector<std::string>{"t13 off 0 60"});
    rec.run(*seq, 300);
    EXPECT_EQ(rec.matching(" off ").back(), "t312 off 1 70");
    EXPECT_EQ(rec.matching(" off ").size(), 2u);
    dispatch::drainMainQueue();  // the jobs go back to the main queue for release
}

TEST_F(NoteOffTrack, SeeksLeaveItsPositionAndMovesAreRefused) {
    trackWith({{60, 100}}, 0);
    rec.run(*seq, 11);  // the notes at 10 sound on the 11th playing tick
    const std::uint32_t at = seq->noteOffTrack()->trackPositionTick();
    ASSERT_TRUE(seq->seekSeqPosition(5000));
    EXPECT_EQ(seq->noteOffTrack()->trackPositionTick(), at);
    auto off = makeEvent<SongEventNoteOff>(5, 0, 1, 0, nullptr);
    EXPECT_FALSE(seq->noteOffTrack()->SEQMoveEventOnMainThreadOnly(off, 10, false));
    rec.run(*seq, 100);
    EXPECT_EQ(rec.matching(" off ").size(), 1u) << "the note keeps its remaining length across the seek";
}

TEST_F(NoteOffTrack, CleanupOfAStoppedTrackEndsItsNotesAndSustain) {
    auto t = trackWith({{60, 900}}, 2);
    ASSERT_TRUE(t->SEQInsertEventOnMainThreadOnly(makeEvent<SongEventControlChange>(5, 64, 127), false));
    rec.run(*seq, 11);  // the notes at 10 sound on the 11th playing tick
    rec.log.clear();
    ASSERT_TRUE(seq->stopTrack(t));  // the track asks its sequence to clean up
    rec.run(*seq, 1);
    EXPECT_EQ(rec.matching(" off ").size(), 1u);
    EXPECT_EQ(rec.matching(" cc "), std::vector<std::string>{"t13 cc 2 64 0"});
}

// The note-off track is one of the sequence's tracks, so the event queries
// every track offers must be safe on it while notes are pending. Its events
// belong to its own pool and are not handed out.
TEST_F(NoteOffTrack, EventQueriesWhileNotesArePendingHandOutNothing) {
    auto& off = *seq->noteOffTrack();
    off.SEQScheduleNoteOffOnSeqThreadOnly(100, 0, 60, 0, nullptr);
    off.SEQScheduleNoteOffOnSeqThreadOnly(200, 0, 62, 0, nullptr);
    ASSERT_EQ(off.eventCount(), 2u);
    const auto all = off.SEQEventsOfEventTypeOnMainThreadOnly(0, 0, 960);
    ASSERT_TRUE(all.has_value());
    EXPECT_TRUE(all->empty());
    const auto offs = off.SEQEventsOfEventTypeOnMainThreadOnly(kSongEventNoteOff);
    ASSERT_TRUE(offs.has_value());
    EXPECT_TRUE(offs->empty());
    EXPECT_EQ(off.eventCount(), 2u) << "the queries change nothing";
}

TEST_F(NoteOffTrack, PoolExhaustionEndsTheEarliestNoteInsteadOfLosingOne) {
    auto& off = *seq->noteOffTrack();
    for (std::uint32_t i = 0; i < SongTrackNoteOff::kPoolSize; ++i)
        off.SEQScheduleNoteOffOnSeqThreadOnly(1000 + i, 0, static_cast<std::uint8_t>(i % 128), 0, nullptr);
    EXPECT_EQ(off.eventCount(), SongTrackNoteOff::kPoolSize);
    rec.log.clear();
    off.SEQScheduleNoteOffOnSeqThreadOnly(50, 3, 99, 0, nullptr);
    EXPECT_EQ(rec.log, std::vector<std::string>{"t1 off 0 0"});
    EXPECT_EQ(off.eventCount(), SongTrackNoteOff::kPoolSize);
    EXPECT_EQ(off.SEQTopEvent()->positionTick(), 50u);
}

}  // namespace
}  // namespace nw::sequencer
