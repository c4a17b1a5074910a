/*
 * Exercises the sequencer's events first as plain values, then linked in a chain, then fired
 * through a track. The value tests pin down how out-of-range fields are masked or raised and which
 * order priority each kind of event carries. In the firing tests an event is given its track, and
 * firing it lets the track apply channel, transposition, octave and mute before its delegate, a
 * recorder, logs a line of text. An event therefore needs its track set, and the track its
 * delegate, before anything can be compared.
 */
#include "sequencer/SongEvent.h"

#include <gtest/gtest.h>

#include "platform/dispatch/Dispatch.h"
#include "sequencer/SongTrack.h"
#include "support/Recorders.h"

namespace nw::sequencer {
namespace {

TEST(SongEvent, NoteFieldsAreMaskedAndNeverZero) {
    // 200 keeps its low 7 bits and becomes 72. Velocity and gate are raised from 0 to 1; in MIDI a
    // note-on with velocity 0 would mean note-off.
    auto n = makeEvent<SongEventNoteOn>(10, 200, 0, 0);
    EXPECT_EQ(n->note(), 200 & 0x7F);
    EXPECT_EQ(n->velocity(), 1);
    EXPECT_EQ(n->gateTimeTickLength(), 1);
    n->setVelocity(200);
    EXPECT_EQ(n->velocity(), 72);
    n->setGateTimeTickLength(0);
    EXPECT_EQ(n->gateTimeTickLength(), 1);
    EXPECT_EQ(n->eventOrderPriority(), 1);
    EXPECT_EQ(n->eventType(), kSongEventNoteOn);
    SongEventNoteOn plain;
    EXPECT_EQ(plain.velocity(), 1);
    EXPECT_EQ(plain.gateTimeTickLength(), 1);
}

// Bank select, controllers 0 and 32, ranks above program change (4 against 3), because in MIDI a
// bank select takes effect with the program change that follows it. Other controllers and pitch
// bend have 2, notes 1. The ends of the chain bracket them all with 6 and 0.
TEST(SongEvent, OrderPrioritiesByClass) {
    struct Case {
        SongEventRef event;
        std::int32_t priority;
    } cases[] = {
        {makeEvent<SongEventNoteOn>(0, 60, 100, 10), 1},
        {makeEvent<SongEventNoteOff>(0, 0, 60, 0, nullptr), 1},
        {makeEvent<SongEventControlChange>(0, 7, 0), 2},
        {makeEvent<SongEventControlChange>(0, 0, 0), 4},
        {makeEvent<SongEventControlChange>(0, 32, 0), 4},
        {makeEvent<SongEventPitchBend>(0, std::uint16_t{8192}), 2},
        {makeEvent<SongEventProgramChange>(0, 5), 3},
        {makeEvent<LoopStartEvent>(), 5},
    };
    for (const auto& c : cases) EXPECT_EQ(c.event->eventOrderPriority(), c.priority) << std::hex << c.event->eventType();
    EXPECT_EQ(ChainStartEvent().eventOrderPriority(), 6);
    EXPECT_EQ(ChainEndEvent().eventOrderPriority(), 0);
    // The end sits on the largest 32-bit tick, so no event position can lie beyond it.
    EXPECT_EQ(ChainEndEvent().positionTick(), 0xFFFFFFFFu);
}

TEST(SongEvent, ControllerNumberChangeRaisesPriority) {
    auto cc = makeEvent<SongEventControlChange>(0, 7, 200);
    EXPECT_EQ(cc->value(), 200 & 0x7F);
    EXPECT_EQ(cc->eventOrderPriority(), 2);
    // The priority follows the number on each change. It is worked out from the masked value: 0x80
    // | 7 is stored as 7 and gets priority 2 again.
    cc->setNumber(0);
    EXPECT_EQ(cc->eventOrderPriority(), 4);
    cc->setNumber(0x80 | 7);
    EXPECT_EQ(cc->number(), 7);
    EXPECT_EQ(cc->eventOrderPriority(), 2);
}

TEST(SongEvent, PitchBendHalvesAndLoopLength) {
    // The value has 14 bits, msb * 128 + lsb: 0x40 * 128 = 8192 is the centre, and 16383 has 127
    // in both halves. The braced integer types below choose between the two constructors.
    EXPECT_EQ(SongEventPitchBend::pitchBendValueFromMsb(0x40, 0x00), 8192);
    auto pb = makeEvent<SongEventPitchBend>(0, std::uint16_t{16383});
    EXPECT_EQ(pb->msb(), 0x7F);
    EXPECT_EQ(pb->lsb(), 0x7F);
    auto pb2 = makeEvent<SongEventPitchBend>(0, std::uint8_t{0x40}, std::uint8_t{0x01});
    EXPECT_EQ(pb2->pitchBendValue(), 8193);
    auto loop = makeEvent<LoopStartEvent>();
    EXPECT_EQ(loop->SEQLoopEndPosition(), 960u);
    // A length of 0 is raised to 1, so a loop always covers at least one tick.
    loop->SEQSetLoopLength(0);
    EXPECT_EQ(loop->SEQLoopLengthTick(), 1u);
}

TEST(SongEvent, NotesFoldIntoRangeByOctaves) {
    // These are the extreme sums of a 32-bit transposition plus 12 times a 32-bit octave offset,
    // the upper one with note 127 added. Folding keeps the pitch class and stops at the nearest
    // octave in range: -13 goes over -1 to 11, and 140 over 128 to 116. Results from below thus
    // lie in 0 to 11, those from above in 116 to 127.
    constexpr std::int64_t kLow = std::int64_t{INT32_MIN} * 13, kHigh = std::int64_t{INT32_MAX} * 13 + 127;
    for (auto [in, out] : {std::pair<std::int64_t, int>{-1, 11}, {-13, 11}, {128, 116}, {140, 116}, {137, 125},
                           {-9, 3}, {60, 60}, {0, 0}, {127, 127}, {-12, 0}, {139, 127}, {kLow, int((kLow % 12 + 12) % 12)},
                           {kHigh, int(116 + (kHigh - 116) % 12)}}) {
        EXPECT_EQ(foldNoteIntoRange(in), out) << in;
    }
}

// The sounding note of any note under any 32-bit transposition and octave
// offset: no overflow on the way (UndefinedBehaviorSanitizer would stop the
// run), and the same pitch class as the exact sum.
TEST(SongEvent, ExtremeTranspositionsFoldWithoutOverflow) {
    dispatch::markMainThread();
    testing::TrackRecorder rec;
    auto track = std::make_shared<SongTrack>();
    track->setDelegate(&rec);
    auto note = makeEvent<SongEventNoteOn>(0, 127, 100, 10);
    note->SEQSetTrack(track.get());
    for (auto [transpose, octave] : {std::pair{INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MIN},
                                     {INT32_MIN, 0}, {0, INT32_MAX}}) {
        track->setTransposeOffset(transpose);
        track->setOctaveOffset(octave);
        rec.log.clear();
        note->SEQFireEventWithDelayTick(0);
        // Summed in 64 bits, since the 32-bit extremes would overflow.
        const std::int64_t exact = 127 + std::int64_t{transpose} + 12 * std::int64_t{octave};
        // The remainder of a negative number is negative in C++; adding 12 and taking it again
        // brings it into 0 to 11.
        const int pitchClass = int((exact % 12 + 12) % 12);
        ASSERT_EQ(rec.log.size(), 1u);
        // A line reads "on channel note velocity gate". The search starts at the channel, index 3,
        // and finds the space after it, so the note is parsed whatever the channel's width.
        const int sent = std::stoi(rec.log[0].substr(rec.log[0].find(' ', 3) + 1));
        EXPECT_TRUE(sent >= 0 && sent <= 127) << transpose << " " << octave;
        EXPECT_EQ(sent % 12, pitchClass) << transpose << " " << octave;
    }
}

TEST(SongEvent, ChainOperations) {
    ChainStartEvent start;
    ChainEndEvent end;
    EXPECT_FALSE(start.isChained());
    start.chainEventToNext(&end);
    EXPECT_TRUE(start.isChained());
    EXPECT_TRUE(end.isChained());
    auto a = makeEvent<SongEventNoteOn>(1, 60, 1, 1);
    // Linking an event after the start keeps what followed: the end moves behind the new event.
    // Unchaining joins the two neighbours again.
    start.chainEventToNext(a.get());
    EXPECT_TRUE(a->isChained());
    start.chainEventToNext(a.get());  // already next: nothing changes
    EXPECT_EQ(start.nextEvent(), a.get());
    EXPECT_EQ(a->nextEvent(), &end);
    EXPECT_EQ(end.prevEvent(), a.get());
    a->unchain();
    EXPECT_FALSE(a->isChained());
    EXPECT_EQ(start.nextEvent(), &end);
    EXPECT_EQ(end.prevEvent(), &start);
}

TEST(SongEvent, CopyIsUnchainedButKeepsTrackAndTags) {
    dispatch::markMainThread();
    auto track = std::make_shared<SongTrack>();
    auto n = makeEvent<SongEventNoteOn>(480, 60, 100, 240);
    n->setEventTag(7);
    n->setRecTag(9);
    ASSERT_TRUE(track->SEQInsertEventOnMainThreadOnly(n, false));
    auto c = std::static_pointer_cast<SongEventNoteOn>(n->copy());
    EXPECT_FALSE(c->isChained());
    // The copy keeps its pointer to the track without being in the track's chain, so having a
    // track does not mean being contained in it.
    EXPECT_EQ(c->songTrack(), track.get());
    EXPECT_EQ(c->positionTick(), 480u);
    EXPECT_EQ(c->eventTag(), 7u);
    EXPECT_EQ(c->recTag(), 9u);
    EXPECT_EQ(c->gateTimeTickLength(), 240);
    EXPECT_FALSE(track->containsEvent(c.get()));
}

// Firing goes through the owning track: transposition and octave, channel
// choice and mute.
TEST(SongEvent, FiringSendsThroughTheTrack) {
    dispatch::markMainThread();
    testing::TrackRecorder rec;
    auto track = std::make_shared<SongTrack>();
    track->setDelegate(&rec);
    track->setTransposeOffset(5);
    track->setOctaveOffset(1);
    track->setTrackCh(3);
    auto note = makeEvent<SongEventNoteOn>(0, 120, 100, 10);
    auto cc = makeEvent<SongEventControlChange>(0, 7, 90);
    auto pb = makeEvent<SongEventPitchBend>(0, std::uint16_t{0x2001});
    auto pc = makeEvent<SongEventProgramChange>(0, 12);
    auto off = makeEvent<SongEventNoteOff>(0, 9, 60, 0, nullptr);
    for (SongEvent* e : std::initializer_list<SongEvent*>{note.get(), cc.get(), pb.get(), pc.get(), off.get()})
        e->SEQSetTrack(track.get());
    note->SEQFireEventWithDelayTick(0);
    cc->SEQFireEventWithDelayTick(0);
    pb->SEQFireEventWithDelayTick(0);
    pc->SEQFireEventWithDelayTick(0);
    off->SEQFireEventWithDelayTick(0);  // the plain track sends no note-offs
    // The note is 120 + 5 + 12 = 137, folded down to 125. The bend 0x2001 is logged low half
    // first: 1, then 64. Channel 3 comes from the track in every line.
    EXPECT_EQ(rec.log, (std::vector<std::string>{"on 3 125 100 10", "cc 3 7 90", "pb 3 1 64", "pc 3 12"}));

    rec.log.clear();
    track->setTrackCh(255);  // no channel of its own: each event's own
    track->setOctaveOffset(-1);
    track->setTransposeOffset(0);
    note->SEQSetChannel(4);
    note->setNote(3);
    note->SEQFireEventWithDelayTick(0);
    // 3 - 12 = -9 folds up to 3 again, now on the event's own channel 4.
    EXPECT_EQ(rec.log, (std::vector<std::string>{"on 4 3 100 10"}));

    rec.log.clear();
    ASSERT_TRUE(track->SEQSetMuteOnSeqThreadOnly(true));
    note->SEQFireEventWithDelayTick(0);
    cc->SEQFireEventWithDelayTick(0);
    EXPECT_EQ(rec.only("on").size(), 0u) << "a muted track's notes send nothing";
    EXPECT_EQ(rec.only("cc").size(), 1u);
}

}  // namespace
}  // namespace nw::sequencer
