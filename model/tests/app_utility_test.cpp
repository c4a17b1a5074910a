// The app-wide helpers: conversions, UI state rules, spoken names, edit
// targets and model queries, as one table where they are plain values.
#include "model/AppUtility.h"
#include "model/ViewStates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace nw::model {
namespace {

// Checks the free helper functions against a real model manager and view state. Both are
// singletons that outlive a test, so SetUp starts a new project, returns to view 0 and clears the
// selected song block before each one. The edit target is computed on request: a test first sets
// view, selection and phrase, then calls updateCurrentEditTarget, then reads the result.
class Helpers : public ::testing::Test {
protected:
    void SetUp() override {
        mm.newProject();
        ViewStates::sharedInstance().setSelectedView(0);
        setSelectedSongPhraseIndex(-1);
    }
    ModelManager& mm = ModelManager::sharedManager();
};

TEST_F(Helpers, ConversionsAndNames) {
    // Phrases are numbered section by section, eight tracks each: 25 * 8 + 7 = 207, and back, 207
    // % 8 = 7 and 207 / 8 = 25.
    EXPECT_EQ(phraseIndexOfTrack(7, 25), 207);
    EXPECT_EQ(trackOfPhraseIndex(207), 7);
    EXPECT_EQ(sectionOfPhraseIndex(207), 25);
    // A beat has 240 ticks. Half a tick rounds away from zero on both sides, NaN gives 0, and
    // values beyond the 64-bit range stop at its ends instead of overflowing.
    struct Tick {
        double beats;
        std::int64_t ticks;
    } const ticks[] = {{0.5 / 240, 1},
                       {-0.5 / 240, -1},
                       {1.5, 360},
                       {std::nan(""), 0},
                       {1e300, std::numeric_limits<std::int64_t>::max()},
                       {-1e300, std::numeric_limits<std::int64_t>::min()},
                       {std::numeric_limits<double>::infinity(), std::numeric_limits<std::int64_t>::max()}};
    for (const Tick& t : ticks) EXPECT_EQ(ticksFromBeats(t.beats), t.ticks) << t.beats;
    EXPECT_DOUBLE_EQ(beatsFromTicks(360), 1.5);
    mm.commonModel().setCommonTimeSig(16);  // 3/4
    EXPECT_DOUBLE_EQ(beatsFromMeasures(4), 12);
    EXPECT_DOUBLE_EQ(measuresFromBeats(12), 4);
    mm.commonModel().setCommonTimeSig(17);
    EXPECT_DOUBLE_EQ(beatsFromMeasures(4), 16);

    // The octave is note / 12 - 2: 61 gives 5 - 2 = 3 with remainder 1, C sharp. Names run up to
    // 131, past MIDI's 127.
    EXPECT_EQ(noteNumberSpokenName(61), "C Sharp Three");
    EXPECT_EQ(noteNumberSpokenName(0), "C Minus Two");
    EXPECT_EQ(noteNumberSpokenName(131), "B Eight");
    EXPECT_EQ(noteNumberSpokenName(132), std::nullopt);
    EXPECT_EQ(noteNumberSpokenName(-1), std::nullopt);
    EXPECT_EQ(pitchClassSpokenName(12), std::nullopt);
    EXPECT_EQ(trackColorSpokenName(8), "Gray");
    EXPECT_EQ(trackColorSpokenName(9), std::nullopt);
    EXPECT_EQ(noteValueIconImageName(7, true), "ipad_nw_icon_w_note4tri.png");
    EXPECT_EQ(noteValueIconImageName(0, false), std::nullopt);
    EXPECT_FALSE(isSystemVersionBelow7());
}

TEST_F(Helpers, UiStateAcceptsOnlyWhatItShould) {
    // Out-of-range values, -1 included, leave the playing section as it was. The reserved section
    // differs: it takes -1, which clears the 9.
    setPlayingSectionIndex(4);
    setPlayingSectionIndex(-1);
    EXPECT_EQ(playingSectionIndex(), 4);
    setPlayingSectionIndex(26);
    EXPECT_EQ(playingSectionIndex(), 4);
    setReservedSectionIndex(9);
    setReservedSectionIndex(-1);
    EXPECT_EQ(reservedSectionIndex(), -1);
    setReservedSectionIndex(26);
    EXPECT_EQ(reservedSectionIndex(), -1);
    setPlayingPhraseOfTrack(12, 8);
    EXPECT_EQ(playingPhraseOfTrack(8), -1);
    setPlayingPhraseOfTrack(12, 3);
    EXPECT_EQ(playingPhraseOfTrack(3), 12);
    // SetUp does not reset the playing phrases, so track 3 is put back by hand.
    setPlayingPhraseOfTrack(-1, 3);
}

TEST_F(Helpers, EditTargetFollowsTheScreenAndThePhrase) {
    // Song screen with a block selected: target 3 and the block's part.
    mm.project().songPhrase(20)->setTrackNumber(5);
    setSelectedSongPhraseIndex(20);
    ViewStates::sharedInstance().setSelectedView(6);
    updateCurrentEditTarget();
    EXPECT_EQ(currentEditTarget(), kEditTargetSongBlock);
    EXPECT_EQ(currentTargetTrack(), 5);
    EXPECT_TRUE(isEditTargetMidiData());
    // Phrase view: an empty phrase 2, a style phrase 1; another screen 0.
    ViewStates::sharedInstance().setSelectedView(0);
    // Phrase 10 lies on track 10 % 8 = 2, which becomes the target track.
    mm.appModel().setCrPhrase(10);
    updateCurrentEditTarget();
    EXPECT_EQ(currentEditTarget(), kEditTargetMidiData);
    EXPECT_EQ(currentTargetTrack(), 2);
    mm.project().phrase(10)->setIsValid(true);
    mm.project().phrase(10)->setPhraseFile(std::string("Rock.sty"));
    updateCurrentEditTarget();
    EXPECT_EQ(currentEditTarget(), kEditTargetStylePhrase);
    ViewStates::sharedInstance().setSelectedView(4);
    updateCurrentEditTarget();
    EXPECT_EQ(currentEditTarget(), kEditTargetPart);

    // Phrase 10, filled above, belongs to section 10 / 8 = 1; nothing was put into section 2.
    EXPECT_FALSE(isSectionEmpty(1));
    EXPECT_TRUE(isSectionEmpty(2));
    EXPECT_EQ(chordOnChordValue({{"onChord", 4}}), 4);
    EXPECT_EQ(chordOnChordValue({}), -1);
}

}  // namespace
}  // namespace nw::model
