// Recording through the hub: notes received on an input thread enter queue 2,
// the engine copies them into its record ring, the hub hands them to the
// armed phrase's record track, and the exit stores the take in the phrase
// model once the track has reported off. python3-mido reads what was stored.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <thread>

#include "model/ModelManager.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/testing/Bytes.h"
#include "platform/testing/Process.h"
#include "sequencer/EventPool.h"
#include "sequencer/testing/SourcePatternRenderer.h"
#include "support/MidoReading.h"
#include "support/RecordingHub.h"

namespace nw::sequencer {
namespace {

using test::RecHub;

// "key start end" per note of the stored MIDI file (480 ticks per quarter).
std::vector<std::string> storedNotes(const model::PhraseModel& m, const std::filesystem::path& dir) {
    const auto path = dir / "take.mid";
    nw::testing::writeFile(path, std::vector<std::uint8_t>(m.smfData()->begin(), m.smfData()->end()));
    return test::pythonLines(R"(
import sys, mido
on = {}
for t in mido.MidiFile(sys.argv[1]).tracks:
    now = 0
    for m in t:
        now += m.time
        if m.type == 'note_on' and m.velocity > 0:
            on[m.note] = now
        elif m.type in ('note_on', 'note_off') and m.note in on:
            print(m.note, on.pop(m.note), now)
)",
                             path);
}

TEST(HubRecording, APatternTakeIsQuantisedStoredAtTheExitAndItsNoticesNameTheSlot) {
    NW_REQUIRE_PYTHON("mido");
    for (const bool stopTransport : {false, true}) {
        SCOPED_TRACE(stopTransport ? "transport stopped after the exit" : "transport playing");
        RecHub f;
        f.hub->start();
        f.cycle();
        f.hub->recEntryWithSeqMode(kSeqModePattern, 0);
        f.hub->recStartWithSeqMode(kSeqModePattern, 0);
        EXPECT_TRUE(f.hub->isRecordingStandby());
        f.until(250);
        f.receive({0x90, 60, 100});
        f.until(300);
        f.receive({0x80, 60, 0});
        f.until(700);
        f.receive({0x90, 62, 100});
        f.until(760);
        f.receive({0x90, 62, 0});
        f.until(1210);
        f.receive({0x90, 64, 100});
        f.cycle();
        f.until(1400);
        f.hub->recStopWithSeqMode(kSeqModePattern, 0);
        f.hub->recExitWithSeqMode(kSeqModePattern, 0, false);
        if (stopTransport) f.hub->stop();
        EXPECT_TRUE(f.hub->isRecordingStandby());  // the exit waits for the off report
        for (int i = 0; i < 50 && f.hub->isRecordingStandby(); ++i) f.cycle();
        EXPECT_FALSE(f.hub->isRecordingStandby());
        EXPECT_EQ(f.hub->recDestPhraseIndex(), -1);
        const model::PhraseModel* m = f.mm.phraseModelAtIndex(0);
        ASSERT_TRUE(m->smfData());
        const auto notes = storedNotes(*m, f.home.tmp());
        ASSERT_EQ(notes.size(), 3u);
        EXPECT_EQ(notes[0].substr(0, 7), "60 480 ");
        EXPECT_EQ(notes[1].substr(0, 8), "62 1440 ");
        ASSERT_EQ(notes[2].substr(0, 8), "64 2400 ");
        // Held across the stop: closed there, about 190 ticks (380 in the file) after it began.
        const int end = std::stoi(notes[2].substr(8));
        EXPECT_NEAR(end - 2400, 380, 24) << notes[2];
        // The take's notices: every added event, on slot 0 of the pattern.
        int added = 0;
        for (const auto& n : f.notices) {
            EXPECT_EQ(n.seqMode, kSeqModePattern);
            EXPECT_EQ(n.phraseIndex, 0);
            added += n.noticeType == kSongTrackNoticeAdded;
        }
        EXPECT_GE(added, 3);
        EXPECT_EQ(f.mm.appModel().activeSection(), 0);  // the saved section is active again
        f.hub->stop();
        for (int i = 0; i < 3; ++i) f.cycle();
    }
}

TEST(HubRecording, RecordTempoHoldsWhileArmedOrRecordingAndTheProjectTempoReturnsAtOff) {
    RecHub f(8.0, 2);
    f.hub->start();
    f.cycle();
    EXPECT_NEAR(f.timerBpm(), 120.0f, 0.01f);
    f.hub->recEntryWithSeqMode(kSeqModePattern, 0);
    f.hub->recStartWithSeqMode(kSeqModePattern, 0);
    dispatch::drainMainQueue();
    EXPECT_NEAR(f.timerBpm(), 84.0f, 0.01f);  // armed
    f.until(100);
    EXPECT_TRUE(f.track()->isRecording());
    EXPECT_NEAR(f.timerBpm(), 84.0f, 0.01f);  // recording
    f.hub->recStopWithSeqMode(kSeqModePattern, 0);
    for (int i = 0; i < 5; ++i) f.cycle();
    EXPECT_EQ(f.track()->recTrackState(), kRecStateOff);
    EXPECT_NEAR(f.timerBpm(), 120.0f, 0.01f);
    EXPECT_EQ(f.d.recStates.back(), kRecStateOff);
    f.hub->recExitWithSeqMode(kSeqModePattern, 0, false);
    EXPECT_FALSE(f.hub->isRecordingStandby());
    f.hub->stop();
    f.cycle();
}

TEST(HubRecording, AOneLoopTakeStopsAtTheWrapLeavingOneUndoStep) {
    RecHub f(4.0, 5, true);  // one measure: 960 ticks
    f.hub->start();
    f.cycle();
    f.hub->recEntryWithSeqMode(kSeqModePattern, 0);
    f.hub->recStartWithSeqMode(kSeqModePattern, 0);
    const std::uint32_t undo = f.hub->pattSeq()->availableUndoCount();
    // Standby until the loop start, then one loop.
    for (int i = 0; i < 1000 && !f.track()->isRecording(); ++i) f.cycle();
    ASSERT_TRUE(f.track()->isRecording());
    f.until(200);
    f.receive({0x90, 60, 100});
    f.until(300);
    f.receive({0x80, 60, 0});
    for (int i = 0; i < 1000 && f.track()->recTrackState() != kRecStateOff; ++i) f.cycle();
    EXPECT_EQ(f.track()->recTrackState(), kRecStateOff);
    for (int i = 0; i < 3; ++i) f.cycle();
    EXPECT_EQ(f.hub->pattSeq()->availableUndoCount(), undo + 1);
    f.hub->recExitWithSeqMode(kSeqModePattern, 0, false);
    EXPECT_FALSE(f.hub->isRecordingStandby());
    f.hub->stop();
    f.cycle();
}

TEST(HubRecording, TouchedControlsReplaceOnlyInOverdubAndOnlyWhileHeld) {
    struct Case {
        std::int64_t recMode, recTarget;
        bool replacesAllAtStart, replacesBendAtStart;
    };
    for (const Case& c : {Case{0, 0, true, true}, Case{0, 1, false, true}, Case{1, 0, false, false}}) {
        SCOPED_TRACE(::testing::Message() << "recMode " << c.recMode << " recTarget " << c.recTarget);
        RecHub f;
        f.mm.appModel().setRecMode(c.recMode);
        f.mm.appModel().setRecTarget(c.recTarget);
        f.hub->recEntryWithSeqMode(kSeqModePattern, 0);
        f.hub->recStartWithSeqMode(kSeqModePattern, 0);
        const auto& t = *f.track();
        EXPECT_EQ(t.replacesNote(), c.replacesAllAtStart);
        EXPECT_EQ(t.replacesPitchBend(), c.replacesBendAtStart);
        EXPECT_EQ(t.replacesControlChange(7), c.recMode == 0);
        f.hub->recTouchedCCNumber(0x107);  // the low 8 bits name the controller
        f.hub->recTouchedPitchBend();
        EXPECT_TRUE(t.replacesControlChange(7) && t.replacesPitchBend());
        f.hub->recReleasedCCNumber(7);
        f.hub->recReleasedPitchBend();
        // Releasing in replace mode changes nothing.
        EXPECT_EQ(t.replacesControlChange(7), c.recMode == 0);
        EXPECT_EQ(t.replacesPitchBend(), c.replacesBendAtStart);
        f.hub->recStopWithSeqMode(kSeqModePattern, 0);
        f.hub->recExitWithSeqMode(kSeqModePattern, 0, false);
        for (int i = 0; i < 5 && f.hub->isRecordingStandby(); ++i) f.cycle();
        EXPECT_FALSE(f.hub->isRecordingStandby());
    }
}

TEST(HubRecording, TheRecordRingDrainSkipsACorruptLengthAndDropsRecordsWithoutAnArmedTrack) {
    RecHub f;
    MidiByteRing& ring = f.engine->recordRingForTesting();
    const std::uint8_t records[] = {0, 1, 4, 0x90, 60, 100, 3, 0xC0, 5};
    ASSERT_EQ(MidiByteRingWrite(&ring, records, sizeof records, true), sizeof records);
    {
        dispatch::RenderThreadScope render;
        f.hub->recMessage(ring);
    }
    EXPECT_EQ(MidiByteRingFreeCount(&ring), ring.bufSize - 1);
    // A record cut short waits for the rest.
    const std::uint8_t partial[] = {4, 0x90, 60};
    ASSERT_EQ(MidiByteRingWrite(&ring, partial, sizeof partial, true), sizeof partial);
    {
        dispatch::RenderThreadScope render;
        f.hub->recMessage(ring);
    }
    EXPECT_EQ(MidiByteRingFreeCount(&ring), ring.bufSize - 1 - 3);
    MidiByteRingDiscard(&ring, 3);
}

}  // namespace
}  // namespace nw::sequencer

namespace nw::sequencer {
namespace {

using test::RecHub;

TEST(HubRecording, ASongTakeWithResizeMovesTheBlockToTheNoteItRecorded) {
    RecHub f;
    model::SongPhraseModel* b = f.mm.songPhraseModelAtIndex(0);
    b->setIsValid(true);
    b->setTrackNumber(2);
    b->setStartPosition(8.0);
    b->setSongPhLength(4.0);
    ASSERT_TRUE(f.hub->createSongPhraseAtIndex(0));
    SongPhrase* block = f.hub->songPhraseAtIndex(0);
    f.hub->enableSongTrackPlaybackAtIndex(2);
    ASSERT_TRUE(f.hub->isRegistered(block->songTrack().get(), kSeqModeSong));
    f.hub->start();
    f.cycle();
    f.hub->recEntryWithSeqMode(kSeqModeSong, 0);
    f.hub->recStartWithSeqMode(kSeqModeSong, 0);
    for (int i = 0; i < 2000 && f.hub->songSeq()->seqPositionTick() < 1700; ++i) f.cycle();
    f.receive({0x92, 64, 100});
    for (int i = 0; i < 2000 && f.hub->songSeq()->seqPositionTick() < 1760; ++i) f.cycle();
    f.receive({0x82, 64, 0});
    f.cycle();
    f.hub->recStopWithSeqMode(kSeqModeSong, 0);
    f.hub->recExitWithSeqMode(kSeqModeSong, 0, true);
    for (int i = 0; i < 50 && f.hub->isRecordingStandby(); ++i) f.cycle();
    EXPECT_FALSE(f.hub->isRecordingStandby());
    EXPECT_DOUBLE_EQ(b->startPosition(), 7.0);
    EXPECT_DOUBLE_EQ(b->songPhLength(), 5.0);
    f.hub->stop();
    f.cycle();
    f.hub->removeSongTrack(block->songTrack(), 0, kSeqModeSong);
}


// Part 1 follows its song blocks, part 2 plays slot 2 of section 0, slot 0
// is recorded: entry silences part 1's blocks and renders slot 2 for the
// recording section; a chord setting of the recorded phrase rebuilds that
// section and renders again; exit puts part 1 back on its blocks, renders
// slot 2 for section 0 again and forces section 0's state.
TEST(HubRecording, PatternEntryAndExitMoveTheOtherPartsToTheRecordingSectionAndBack) {
    auto renderer = std::make_shared<testing::SourcePatternRenderer>();
    RecHub f(8.0, 5, false, renderer);
    f.mm.registerAllObservers();
    model::PhraseModel* other = f.mm.phraseModelAtIndex(2);
    other->setIsValid(true);
    other->setPhraseLength(8.0);
    ASSERT_TRUE(f.hub->createPatternPhraseAtIndex(2, std::nullopt));
    f.hub->enablePatternPhrasePlaybackAtIndexArray({2}, 0, false);
    f.hub->enableSongTrackPlaybackAtIndex(1);
    ASSERT_EQ(f.mm.trackModelAtIndex(2)->activePhrase(), 2);
    ASSERT_EQ(f.mm.trackModelAtIndex(1)->activePhrase(), -1);
    auto settle = [&] {
        renderer->waitForAsync();
        dispatch::drainMainQueue();
    };
    settle();
    const int before = renderer->conversions;

    f.hub->recEntryWithSeqMode(kSeqModePattern, 0);
    settle();
    EXPECT_FALSE(f.mm.trackModelAtIndex(1)->isPlayable());  // its song blocks are off
    EXPECT_GT(renderer->conversions, before);  // slot 2 for section 26
    EXPECT_EQ(f.mm.appModel().activeSection(), 26);
    const int afterEntry = renderer->conversions;

    f.mm.phraseModelAtIndex(0)->setSourceChordRoot(2);
    settle();
    EXPECT_EQ(f.mm.sectionModelAtIndex(26)->sectionChords()[0].find("root")->integerValue(), 2);
    EXPECT_GT(renderer->conversions, afterEntry);
    ASSERT_FALSE(renderer->chords.empty());
    EXPECT_EQ(renderer->chords.front().root, 2);  // rendered to the recorded phrase's chord
    const int afterChord = renderer->conversions;

    f.hub->recExitWithSeqMode(kSeqModePattern, 0, false);
    settle();
    EXPECT_FALSE(f.hub->isRecordingStandby());
    EXPECT_EQ(f.mm.appModel().activeSection(), 0);
    EXPECT_TRUE(f.mm.trackModelAtIndex(1)->isPlayable());
    EXPECT_EQ(f.mm.trackModelAtIndex(1)->activePhrase(), -1);
    EXPECT_GT(renderer->conversions, afterChord);  // slots 0 and 2 for section 0
    EXPECT_EQ(renderer->section, 0);
    EXPECT_EQ(f.hub->sectionState(0), kSectionStateStopped);
}

// A looping block recorded: its part plays its blocks, and the block's
// length becomes its loop extent (to the song's end) without looping.
TEST(HubRecording, SongEntryPutsTheBlocksPartOnItsBlocksAndALoopingBlockOverItsExtent) {
    RecHub f;
    model::SongPhraseModel* b = f.mm.songPhraseModelAtIndex(0);
    b->setIsValid(true);
    b->setTrackNumber(3);
    b->setStartPosition(4.0);
    b->setSongPhLength(4.0);
    b->setLoopSwitch(true);
    f.mm.commonModel().setSongLength(32.0);
    ASSERT_TRUE(f.hub->createSongPhraseAtIndex(0));
    f.hub->disableSongTrackPlaybackAtIndex(3);
    ASSERT_FALSE(f.mm.trackModelAtIndex(3)->isPlayable());
    f.hub->recEntryWithSeqMode(kSeqModeSong, 0);
    EXPECT_TRUE(f.mm.trackModelAtIndex(3)->isPlayable());
    EXPECT_EQ(f.mm.trackModelAtIndex(3)->activePhrase(), -1);
    EXPECT_TRUE(f.hub->isRegistered(f.hub->songPhraseAtIndex(0)->songTrack().get(), kSeqModeSong));
    EXPECT_DOUBLE_EQ(b->songPhLength(), 28.0);
    EXPECT_FALSE(b->loopSwitch());
    f.hub->recExitWithSeqMode(kSeqModeSong, 0, false);
    EXPECT_FALSE(f.hub->isRecordingStandby());
}

}  // namespace
}  // namespace nw::sequencer
