// The undoable editing operations of a sequence: lines, event sets, moves,
// quantisation, value edits and the time signature, each with undo and redo.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/dispatch/Dispatch.h"
#include "sequencer/Quantize.h"
#include "sequencer/SongSeq.h"
#include "support/Recorders.h"
#include "support/TrackChecks.h"

namespace nw::sequencer {
namespace {

// One line per chained event: tick, type and its values.
std::string dump(SongTrack& t) {
    // A text dump lets a test compare order, ticks and values of the whole chain at once, before
    // an edit and after its undo.
    std::ostringstream out;
    // The walk stops at the chain's end event, which is left out of the text, or at null.
    for (SongEvent* e = t.SEQTopEvent(); e && e != t.chainEndEvent(); e = e->nextEvent()) {
        // Only the type is in hex: std::dec must follow at once, or the note and controller values
        // after it would print in hex too. A note-on at tick 100 gives "100 90 62 70 240".
        out << e->positionTick() << " " << std::hex << e->eventType() << std::dec;
        if (auto* n = dynamic_cast<SongEventNoteOn*>(e)) out << " " << int(n->note()) << " " << int(n->velocity()) << " " << n->gateTimeTickLength();
        if (auto* c = dynamic_cast<SongEventControlChange*>(e)) out << " " << int(c->number()) << " " << int(c->value());
        if (auto* p = dynamic_cast<SongEventPitchBend*>(e)) out << " " << p->pitchBendValue();
        out << "\n";
    }
    return out.str();
}

// The track is not added to the sequence: each edit finds it through its track argument or through
// the events it is given.
class SongSeqEditing : public ::testing::Test {
protected:
    void SetUp() override {
        dispatch::markMainThread();
        track->setDelegate(&rec);
        // Delivers whatever notices are still queued before a test starts, and the undo stack is
        // emptied next, so that counts in the tests begin at zero.
        dispatch::drainMainQueue();
        seq->clearSeqUndo();
    }
    // Inserts straight into the track, past the sequence, so set-up events leave no undo step. The
    // returned reference lets a test check the same event object after edits.
    SongEventRef add(SongEventRef e) {
        EXPECT_TRUE(track->SEQInsertEventOnMainThreadOnly(e, false));
        return e;
    }
    // (tick, value) of the track's controller events of `number`, in chain order.
    std::vector<std::pair<std::uint32_t, int>> controllers(std::uint8_t number) {
        std::vector<std::pair<std::uint32_t, int>> out;
        const auto events = track->SEQControlChangeEventsOfControlNumberOnMainThreadOnly(number, 0, 0xFFFFFFFF);
        // The cast is unchecked; it holds because the query above selects by controller number.
        for (const auto& e : *events)
            out.emplace_back(e->positionTick(), static_cast<SongEventControlChange&>(*e).value());
        return out;
    }
    SongSeqRef seq = std::make_shared<SongSeq>();
    SongTrackRef track = std::make_shared<SongTrack>();
    testing::TrackRecorder rec;
};

// A line from 0 to 127 over 960 ticks in steps of 60 rises 7.9375 a step, rounded to the nearest
// whole: step 8 is 63.5 and gives 64, step 9 is 71.44 and gives 71. Both ends get an event, which
// makes 17.
TEST_F(SongSeqEditing, ControllerLineReplacesTheRangeInclusiveAndUndoes) {
    const std::vector<int> values{0, 8, 16, 24, 32, 40, 48, 56, 64, 71, 79, 87, 95, 103, 111, 119, 127};
    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "ends reversed" : "in order");
        // Each pass starts with a new sequence and track, so the undo below can only meet this
        // pass's edit.
        seq = std::make_shared<SongSeq>();
        track = std::make_shared<SongTrack>();
        // Ticks 0 and 960 sit on the two ends and 500 between them, so all three must go; 961 is
        // the first tick past the range.
        for (std::uint32_t t : {0u, 500u, 960u, 961u}) add(makeEvent<SongEventControlChange>(t, 7, 99));
        add(makeEvent<SongEventControlChange>(510, 11, 99));  // distinct ticks: undo restores the same order
        const std::string before = dump(*track);
        // Giving the later point first must produce the same line as giving the earlier one first.
        ASSERT_TRUE(reversed ? seq->replaceControlChangeEventsOfControlNumber(7, 960, 127, 0, 0, 60, track)
                             : seq->replaceControlChangeEventsOfControlNumber(7, 0, 0, 960, 127, 60, track));
        std::vector<std::pair<std::uint32_t, int>> expected;
        for (std::size_t i = 0; i < values.size(); ++i) expected.emplace_back(std::uint32_t(60 * i), values[i]);
        expected.emplace_back(961, 99);  // outside the range: kept
        EXPECT_EQ(controllers(7), expected);
        EXPECT_EQ(controllers(11).size(), 1u) << "another controller is left alone";
        EXPECT_TRUE(testing::chainAndIndexHold(*track));
        // A single undo has to bring back the removed events and take out the line's, so the
        // replacement is one step.
        ASSERT_TRUE(seq->seqUndo());
        EXPECT_EQ(dump(*track), before);
        ASSERT_TRUE(seq->seqRedo());
        EXPECT_EQ(controllers(7), expected);
    }
}

// Lines whose ends differ by only a few units become constant. Pan 62 to 65 and bend 8190 to 8195
// pass their centres, 64 and 8192, and settle there; volume has no centre and takes the end value.
TEST_F(SongSeqEditing, NearlyLevelLinesFlatten) {
    struct Case {
        const char* what;
        bool pitchBend;
        std::uint8_t number;
        // Sixteen bits wide for the bend values; the controller cases are narrowed to a byte at
        // the call.
        std::uint16_t from, to, flat;
    };
    for (const Case& c : {Case{"pan to the centre", false, 10, 62, 65, 64}, Case{"volume to the later value", false, 7, 62, 65, 65},
                          Case{"pitch bend to the centre", true, 0, 8190, 8195, 8192}}) {
        SCOPED_TRACE(c.what);
        auto t = std::make_shared<SongTrack>();
        ASSERT_TRUE(c.pitchBend ? seq->replacePitchBendEventsWithLineFromStartPosition(0, c.from, 480, c.to, 120, t)
                                : seq->replaceControlChangeEventsOfControlNumber(c.number, 0, std::uint8_t(c.from), 480,
                                                                                 std::uint8_t(c.to), 120, t));
        // Type 0 matches events of every type, so the same query serves controllers and pitch
        // bend.
        const auto events = *t->SEQEventsOfEventTypeOnMainThreadOnly(0);
        // Ticks 0, 120, 240, 360 and 480: flattening changes the values but does not thin out the
        // events.
        ASSERT_EQ(events.size(), 5u);
        for (const auto& e : events) {
            const int v = c.pitchBend ? static_cast<SongEventPitchBend&>(*e).pitchBendValue()
                                      : static_cast<SongEventControlChange&>(*e).value();
            EXPECT_EQ(v, c.flat) << "at " << e->positionTick();
        }
    }
}

TEST_F(SongSeqEditing, RefusedLinesAndRemovalsRecordNothing) {
    add(makeEvent<SongEventControlChange>(100, 7, 50));
    add(makeEvent<SongEventPitchBend>(100, std::uint16_t{100}));
    const std::string before = dump(*track);
    // A step of 0 cannot advance along the line, so the call must fail before it removes the
    // events already in the range.
    EXPECT_FALSE(seq->replaceControlChangeEventsOfControlNumber(7, 0, 0, 960, 127, 0, track));
    EXPECT_FALSE(seq->replacePitchBendEventsWithLineFromStartPosition(0, 0, 960, 16383, 0, track));
    EXPECT_FALSE(seq->removeEventsFromTrack({}));
    EXPECT_FALSE(seq->removeEventsFromTrack({makeEvent<SongEventNoteOn>(5, 60, 100, 10)})) << "its last event has no track";
    EXPECT_EQ(seq->availableUndoCount(), 0u);
    EXPECT_EQ(dump(*track), before);
    // The line runs from 0.2 to 0.9, so neither its slope nor its offset would be zero if
    // computed: two zeros mean it was refused.
    const auto eq = SongSeq::simpleEquationWithLineFromStartPosition(0, 0.2, 960, 0.9, 0, false);
    EXPECT_EQ(eq.slope, 0.0);
    EXPECT_EQ(eq.offset, 0.0);
}

TEST_F(SongSeqEditing, QuantiseSnapsToTheNearerLineUndoRestoresAndRedoRepeats) {
    struct Case {
        std::uint32_t from, to;
    };
    // A tick halfway between two lines goes to the earlier one: 30 gives 0 and 90 gives 60, while
    // 31 gives 60 and 151, one past the middle, gives 180.
    const Case cases[] = {{29, 0}, {30, 0}, {31, 60}, {90, 60}, {0, 0}, {120, 120}, {151, 180}, {1000, 1020}};
    for (const Case& c : cases) EXPECT_EQ(quantizeTickToGrid(c.from, 60), c.to) << c.from;
    EventList events;
    // Each event gets its own note number, so the dump tells them apart even where several land on
    // one tick, as 29, 30 and 0 do.
    std::uint8_t note = 40;
    for (const Case& c : cases) events.push_back(add(makeEvent<SongEventNoteOn>(c.from, note++, 100, 10)));
    const std::string before = dump(*track);
    ASSERT_TRUE(seq->quantizeEvents(events, 60));
    // The caller's references show the new ticks, so quantising moves the events themselves
    // instead of putting copies in their place.
    for (std::size_t i = 0; i < events.size(); ++i) EXPECT_EQ(events[i]->positionTick(), cases[i].to) << cases[i].from;
    EXPECT_TRUE(testing::chainAndIndexHold(*track));
    ASSERT_TRUE(seq->seqUndo());
    EXPECT_EQ(dump(*track), before);
    ASSERT_TRUE(seq->seqRedo());
    for (std::size_t i = 0; i < events.size(); ++i) EXPECT_EQ(events[i]->positionTick(), cases[i].to) << cases[i].from;
    EXPECT_FALSE(seq->quantizeEvents(events, 0));
    EXPECT_FALSE(seq->quantizeEvents({}, 60));
    // Undo and redo moved the one step off the stack and back, and the two refused calls added
    // none.
    EXPECT_EQ(seq->availableUndoCount(), 1u);
}

TEST_F(SongSeqEditing, OffsetEditsClampAndUndo) {
    auto n60 = add(makeEvent<SongEventNoteOn>(0, 60, 40, 120));
    auto n125 = add(makeEvent<SongEventNoteOn>(10, 125, 100, 20));
    auto n200 = add(makeEvent<SongEventNoteOn>(20, 10, 100, 200));
    // An unchecked cast: pass it note-on events only.
    auto note = [](const SongEventRef& e) -> SongEventNoteOn& { return static_cast<SongEventNoteOn&>(*e); };

    // Drops the notices recorded so far, so that the list below holds just those of the edit, one
    // for each event with its tick.
    rec.log.clear();
    ASSERT_TRUE(seq->editNoteOnEventsWithNoteOffset({n60, n125}, 5));
    EXPECT_EQ(note(n60).note(), 65);
    EXPECT_EQ(note(n125).note(), 127);
    EXPECT_EQ(rec.only("edited"), (std::vector<std::string>{"edited 0", "edited 10"}));
    ASSERT_TRUE(seq->seqUndo());
    EXPECT_EQ(note(n60).note(), 60);
    // Undo restores the stored value. Subtracting the offset from the clamped 127 would give 122.
    EXPECT_EQ(note(n125).note(), 125);

    ASSERT_TRUE(seq->editNoteOnEventsWithVelocityOffset({n60}, -100));
    EXPECT_EQ(note(n60).velocity(), 1) << "clamped to 0, stored as 1";

    // With offset -100 and minimum 30, 120 would become 20 and is raised to 30, and 200 becomes
    // 100. The minimum must not lengthen a note that was shorter to begin with.
    ASSERT_TRUE(seq->editNoteOnEventsWithGateTimeOffset({n60, n125, n200}, -100, 30));
    EXPECT_EQ(note(n60).gateTimeTickLength(), 30);
    EXPECT_EQ(note(n125).gateTimeTickLength(), 20) << "already below the minimum: left as it is";
    EXPECT_EQ(note(n200).gateTimeTickLength(), 100);
    ASSERT_TRUE(seq->seqUndo());
    EXPECT_EQ(note(n60).gateTimeTickLength(), 120);
    EXPECT_EQ(note(n125).gateTimeTickLength(), 20);
    EXPECT_EQ(note(n200).gateTimeTickLength(), 200);
    ASSERT_TRUE(seq->seqRedo());
    EXPECT_EQ(note(n60).gateTimeTickLength(), 30);

    // An offset of zero or an empty list changes nothing and is reported as false.
    EXPECT_FALSE(seq->editNoteOnEventsWithNoteOffset({n60}, 0));
    EXPECT_FALSE(seq->editNoteOnEventsWithNoteOffset({}, 3));
    auto cc = add(makeEvent<SongEventControlChange>(30, 7, 16));
    EXPECT_FALSE(seq->editNoteOnEventsWithNoteOffset({n60, cc}, 3)) << "an event of another type fails the edit";
    EXPECT_EQ(note(n60).note(), 63) << "the events before it keep their new values";
    // Read after the failed edit, so the comparison below covers the pitch bend edit alone.
    const auto undo = seq->availableUndoCount();
    // 16000 + 1000 passes 16383, the largest 14-bit bend value, yet the edit is accepted and
    // recorded as one step.
    ASSERT_TRUE(seq->editPitchBendEventsWithValueOffset({add(makeEvent<SongEventPitchBend>(40, std::uint16_t{16000}))}, 1000));
    EXPECT_EQ(seq->availableUndoCount(), undo + 1);
}

TEST_F(SongSeqEditing, SingleEditsMovesAndVelocityLists) {
    auto n = add(makeEvent<SongEventNoteOn>(100, 60, 90, 120));
    // The reference stays good through the edits and undos below, because they change this event
    // in place and n keeps it alive.
    auto& on = static_cast<SongEventNoteOn&>(*n);
    EXPECT_FALSE(seq->editNoteOnEventWithGateTime(n, 120)) << "the same value";
    ASSERT_TRUE(seq->editNoteOnEventWithGateTime(n, 480));
    EXPECT_EQ(on.gateTimeTickLength(), 480);
    EXPECT_EQ(on.velocity(), 90);
    ASSERT_TRUE(seq->seqUndo());
    EXPECT_EQ(on.gateTimeTickLength(), 120);
    ASSERT_TRUE(seq->editNoteOnEvent(n, 62, 70, 240));
    EXPECT_EQ(dump(*track), "100 90 62 70 240\n");

    const auto undo = seq->availableUndoCount();
    // Moving one event to its own tick succeeds without a step, whereas moving a list by an offset
    // of 0, further down, returns false.
    ASSERT_TRUE(seq->moveEvent(n, 100));
    EXPECT_EQ(seq->availableUndoCount(), undo) << "already there: nothing recorded";
    ASSERT_TRUE(seq->moveEvent(n, 300));
    EXPECT_EQ(n->positionTick(), 300u);
    ASSERT_TRUE(seq->seqUndo());
    EXPECT_EQ(n->positionTick(), 100u);

    auto m = add(makeEvent<SongEventNoteOn>(200, 64, 90, 120));
    EXPECT_FALSE(seq->moveEvents({n, m}, 0));
    ASSERT_TRUE(seq->moveEvents({n, m}, 240));
    EXPECT_EQ(n->positionTick(), 340u);
    EXPECT_EQ(m->positionTick(), 440u);
    // One undo returns both events, so a list moves as a single step.
    ASSERT_TRUE(seq->seqUndo());
    EXPECT_EQ(n->positionTick(), 100u);
    EXPECT_EQ(m->positionTick(), 200u);

    // Two events need two velocities; a list of another length is refused.
    EXPECT_FALSE(seq->editNoteOnEventsWithVelocityArray({n, m}, {10}));
    // 0x1FF keeps its low byte 0xFF, which the seven-bit mask turns into 127.
    ASSERT_TRUE(seq->editNoteOnEventsWithVelocityArray({n, m}, {10, 0x1FF}));
    EXPECT_EQ(on.velocity(), 10);
    EXPECT_EQ(static_cast<SongEventNoteOn&>(*m).velocity(), 127) << "the low byte, masked by the setter";
    ASSERT_TRUE(seq->seqUndo());
    // 70 comes from the three-value edit above, the last to set this velocity before the list did.
    EXPECT_EQ(on.velocity(), 70);
    EXPECT_TRUE(testing::chainAndIndexHold(*track));
}

TEST_F(SongSeqEditing, EventSetsReplaceAndRemoveByType) {
    auto a = makeEvent<SongEventNoteOn>(10, 60, 100, 10);
    ASSERT_TRUE(seq->setEvent(a, track));
    ASSERT_TRUE(seq->seqUndo());
    EXPECT_TRUE(track->isEmptyTrack());
    EXPECT_EQ(seq->availableRedoCount(), 1u);
    // The event taken out by the undo can be inserted again, here as part of a set.
    ASSERT_TRUE(seq->setEvents({a, makeEvent<SongEventNoteOn>(20, 62, 100, 10), makeEvent<SongEventControlChange>(30, 7, 1)}, track));
    EXPECT_EQ(seq->availableRedoCount(), 0u) << "a new edit clears the redo stack";
    const std::string three = dump(*track);

    auto b = a->copy();  // the copy names the same track, but the track does not hold it
    static_cast<SongEventNoteOn&>(*b).setNote(72);
    // The track comes from the events, not from an argument. Membership is checked by pointer, so
    // the copy counts as a different event from its original.
    ASSERT_TRUE(seq->replaceEvent(a, b));
    EXPECT_TRUE(track->containsEvent(b.get()));
    EXPECT_FALSE(track->containsEvent(a.get()));
    EXPECT_FALSE(seq->replaceEvent(b, b));
    ASSERT_TRUE(seq->seqUndo());
    EXPECT_EQ(dump(*track), three);

    const auto empty = std::make_shared<SongTrack>();
    const auto undo = seq->availableUndoCount();
    // Nothing to remove still counts as success, unlike the empty event list that
    // removeEventsFromTrack refuses.
    ASSERT_TRUE(seq->removeEventsOfEventType(0, empty));
    EXPECT_EQ(seq->availableUndoCount(), undo) << "an empty track: nothing recorded";
    ASSERT_TRUE(seq->removeEventsOfEventType(kSongEventNoteOn, track));
    EXPECT_EQ(dump(*track), "30 b0 7 1\n");
    ASSERT_TRUE(seq->seqUndo());
    EXPECT_EQ(dump(*track), three);

    EXPECT_EQ(seq->eventsOfEventType(kSongEventNoteOn, track)->size(), 2u);
    // Of the events at ticks 10, 20 and 30, only the one at 20 matches; a position without events
    // gives an empty list.
    EXPECT_EQ(seq->eventsOfEventTypeAtPosition(0, 20, track)->size(), 1u);
    EXPECT_TRUE(seq->eventsOfEventTypeAtPosition(0, 0xFFFFFFFF, track)->empty());
    // The range 15 to 31 takes in the note at 20 and the controller at 30, again with type 0 for
    // every type.
    EXPECT_EQ(seq->eventsOfEventType(0, 15, 31, track)->size(), 2u);
}

TEST_F(SongSeqEditing, TimeSignatureByExponentUndoes) {
    // The second argument is a power of two: 3 means eighths. A quarter is 240 ticks, since 4/4
    // has 960, so an eighth is 120 and three of them make 360.
    ASSERT_TRUE(seq->setTimeSignatureWithNumerator(3, 3));
    EXPECT_EQ(seq->timeSignatureNumerator(), 3);
    EXPECT_EQ(seq->timeSignatureDenominator(), 8);
    EXPECT_EQ(seq->oneBeatTick(), 120);
    EXPECT_EQ(seq->oneMeasureTick(), 360);
    ASSERT_TRUE(seq->seqUndo());
    EXPECT_EQ(seq->timeSignatureNumerator(), 4);
    EXPECT_EQ(seq->timeSignatureDenominator(), 4);
    EXPECT_EQ(seq->oneMeasureTick(), 960);
    const auto undo = seq->availableUndoCount();
    // A numerator of 0 and an exponent of 5, which would mean thirty-seconds, are both refused.
    EXPECT_FALSE(seq->setTimeSignatureWithNumerator(0, 2));
    EXPECT_FALSE(seq->setTimeSignatureWithNumerator(4, 5));
    EXPECT_TRUE(seq->setTimeSignatureWithNumerator(4, 2)) << "already 4/4";
    EXPECT_EQ(seq->availableUndoCount(), undo);
    // Naming a track is an undoable step as well, and undo brings back the empty name it had.
    ASSERT_TRUE(seq->setName("Bass", track));
    ASSERT_TRUE(seq->seqUndo());
    EXPECT_EQ(track->trackName(), "");
}

}  // namespace
}  // namespace nw::sequencer
