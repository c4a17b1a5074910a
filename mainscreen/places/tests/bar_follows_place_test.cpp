// How the transport bar follows the shown place: the selection code and
// the undo and redo state for every place, and the counts it reads from the
// real snapshot undo manager and the sequences' histories.
#include "mainscreen/places/BarFollowsPlace.h"
#include "mainscreen/places/MainViewIndex.h"
#include "mainscreen/transport/tests/FakeTransportSequencer.h"

#include "model/AppUtility.h"
#include "model/ModelManager.h"
#include "model/TrackModel.h"
#include "model/UndoRedoManager.h"
#include "platform/dispatch/Dispatch.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace nw::mainscreen {
namespace {

// "-" for no change, else the code and U/u, R/r for undo and redo on/off.
std::string text(const BarUpdate& u) {
    // Once this is past, at least one field is set, so "_" below means that the code is empty
    // while undo or redo is not.
    if (u.changesNothing()) return "-";
    std::string s = u.selectionTargetCode ? std::to_string(*u.selectionTargetCode) : "_";
    if (u.undoEnabled) s += *u.undoEnabled ? " U" : " u";
    if (u.redoEnabled) s += *u.redoEnabled ? "R" : "r";
    return s;
}

// The model counts give "Ur" and the pattern counts "uR", so the text shows which source a place
// follows. With the MIDI data target, places 30 and 31 must read the pattern history.
TEST(BarFollowsPlace, EveryPlaceWithModelUndoOnlyAndPatternRedoOnly) {
    BarUndoSources s;
    s.modelUndoCount = 1;
    s.modelRedoCount = 0;
    s.editTarget = model::kEditTargetMidiData;
    s.patternUndoCount = 0;
    s.patternRedoCount = 3;
    s.songUndoCount = 2;
    s.songRedoCount = 0;
    // Indexed by place: the rows cover 0 to 11, 12 to 23 and 24 to 34. Places 15 to 19 expect undo
    // off although modelUndoCount is 1.
    const char* const want[kMainViewPlaceCount] = {
        "-",    "-",    "-",    "-",    "-",    "-",    "-",    "-",    "-",    "-",    "-",    "-",
        "-",    "5 Ur", "5 Ur", "5 ur", "5 ur", "5 ur", "5 ur", "5 ur", "5 Ur", "5 Ur", "5 Ur", "4 Ur",
        "4 Ur", "5 Ur", "0 Ur", "5 Ur", "5 Ur", "5 Ur", "_ uR", "_ uR", "-",    "-",    "-",
    };
    for (std::int64_t place = 0; place < kMainViewPlaceCount; ++place) {
        EXPECT_EQ(text(barUpdateForShownPlace(place, s)), want[place]) << "place " << place;
    }
    // The nearest values outside the range on either side.
    for (std::int64_t place : {-1, 35}) EXPECT_EQ(text(barUpdateForShownPlace(place, s)), "-") << place;
}

TEST(BarFollowsPlace, PianoRollAndRecordingPanelFollowTheRecordedIntoSequence) {
    struct Case {
        std::int32_t target;
        const char* want;
    };
    const Case cases[] = {{model::kEditTargetMidiData, "_ uR"},
                          {model::kEditTargetSongBlock, "_ Ur"},
                          {model::kEditTargetPart, "_ ur"},
                          {model::kEditTargetStylePhrase, "_ ur"}};
    // Both model counts are 5, so reading them by mistake would give "UR", which no case expects.
    // Pattern has only redo and song only undo, which keeps those two apart; the other targets
    // expect both off.
    BarUndoSources s;
    s.modelUndoCount = 5;
    s.modelRedoCount = 5;
    s.patternRedoCount = 3;
    s.songUndoCount = 2;
    for (const Case& c : cases) {
        s.editTarget = c.target;
        for (std::int64_t place : {30, 31}) {
            EXPECT_EQ(text(barUpdateForShownPlace(place, s)), c.want) << "target " << c.target << " place " << place;
        }
    }
}

TEST(BarFollowsPlace, CountsComeFromTheSnapshotUndoAndTheSequences) {
    // Comes first because currentBarUndoSources belongs to the main thread.
    dispatch::markMainThread();
    std::vector<std::string> log;
    testing::RecordingSequencer seq{log};
    seq.patternUndo = 4;
    seq.songRedo = 1;
    model::UndoRedoManager& undo = model::UndoRedoManager::sharedManager();
    // The manager is shared across the process, so steps left by earlier tests would otherwise be
    // counted.
    undo.clear();
    // Reads the counts afresh on each call, so the same expression follows the manager through
    // save and undo.
    auto part21 = [&] { return text(barUpdateForShownPlace(21, currentBarUndoSources(seq, model::kEditTargetPart))); };
    // The sequencer already reports 4 pattern undos and 1 song redo; place 21 must show neither.
    EXPECT_EQ(part21(), "5 ur");

    model::TrackModel& part = *model::ModelManager::sharedManager().trackModelAtIndex(0);
    part.setPan(10);
    // Saved between the two pan changes, so the step holds the state before the second one.
    ASSERT_TRUE(undo.saveWithMessage("pan", {model::UndoRedoManager::target(model::kUndoTrack, 0)}));
    part.setPan(100);
    EXPECT_EQ(part21(), "5 Ur");  // one saved step
    ASSERT_TRUE(undo.undo());
    // Undoing moved the single step across: undo count 0, redo count 1.
    EXPECT_EQ(part21(), "5 uR");

    // The model now stands at "uR", so "Ur" here can only come from the 4 pattern undos.
    EXPECT_EQ(text(barUpdateForShownPlace(30, currentBarUndoSources(seq, model::kEditTargetMidiData))), "_ Ur");
    EXPECT_EQ(text(barUpdateForShownPlace(31, currentBarUndoSources(seq, model::kEditTargetSongBlock))), "_ uR");
}

}  // namespace
}  // namespace nw::mainscreen
