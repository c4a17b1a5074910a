// Transport and locate: moves by measures, jumps to a time, top with the
// song loop, the pattern kept in step only while playing.
#include <gtest/gtest.h>

#include "model/ModelManager.h"
#include "platform/dispatch/Dispatch.h"
#include "support/HubFixture.h"

namespace nw::sequencer {
namespace {

using test::HubFixture;

// An active section of `beats` beats (8: 1920 ticks) for the pattern's wrap.
struct ActiveSection {
    // Members are initialised in this order before the constructor body runs, so the two saved
    // values are read before the body overwrites them. mm must stay first, as the others read
    // through it.
    model::ModelManager& mm = model::ModelManager::sharedManager();
    std::int64_t savedActive = mm.appModel().activeSection();
    double savedLength = mm.sectionModelAtIndex(0)->sectionLength();
    explicit ActiveSection(double beats) {
        mm.appModel().setActiveSection(0);
        mm.sectionModelAtIndex(0)->setSectionLength(beats);
    }
    // The model manager is shared by the whole process, so the old values go back for the tests
    // that follow.
    ~ActiveSection() {
        mm.appModel().setActiveSection(savedActive);
        mm.sectionModelAtIndex(0)->setSectionLength(savedLength);
    }
};

// Positions are in ticks, 240 to a beat. The block captures its arguments by reference, so it must
// have run by the time this call returns.
void seekBoth(SequenceManager& h, std::uint32_t song, std::uint32_t pattern) {
    h.doBlockDuringSeqTimerDisable([&] {
        h.songSeq()->seekSeqPosition(song);
        h.pattSeq()->seekSeqPosition(pattern);
    });
}

TEST(HubTransport, MovesByMeasuresLandOnMeasureStartsAndKeepThePatternInStepWhenAsked) {
    struct Case {
        const char* name;
        std::uint32_t song, pattern;
        std::int32_t measures;  // > 0 forward, < 0 back
        bool sync;
        std::uint32_t songAfter, patternAfter;
    };
    // A 4/4 measure is 960 ticks and the pattern wraps at 1920. With sync the pattern moves by the
    // distance the song really moved: 1000 back to 0 is -1000, so 500 becomes -500 and wraps to
    // 1420. Forward from 960 is +960, so 1800 becomes 2760 and wraps to 840. Without sync the
    // pattern is expected at 0.
    const std::vector<Case> cases = {
        {"forward from 1000 drops the position in the measure", 1000, 0, 1, false, 1920, 0},
        {"forward 960 with the pattern at 1800 of 1920", 960, 1800, 1, true, 1920, 840},
        {"back from beat 1 of measure 1: its start", 1300, 100, -1, false, 960, 0},
        {"back from beat 0 of measure 1: measure 0", 1000, 500, -1, true, 0, 1420},
        {"back far beyond the start", 2000, 0, -9, false, 0, 0},
        {"back with the pattern wrapping under 0", 1920, 100, -1, true, 960, 1060},
    };
    ActiveSection section(8);
    for (const Case& c : cases) {
        HubFixture f;
        seekBoth(*f.hub, c.song, c.pattern);
        if (c.measures > 0) {
            f.hub->forwardMeasure(c.measures, c.sync);
        } else {
            // The table marks a move back with a negative count, while rewindMeasure takes a
            // positive one.
            f.hub->rewindMeasure(-c.measures, c.sync);
        }
        EXPECT_EQ(f.hub->songSeq()->seqPositionTick(), c.songAfter) << c.name;
        EXPECT_EQ(f.hub->pattSeq()->seqPositionTick(), c.patternAfter) << c.name;
        // A move must leave both sequencers receiving the timer again, or they would stand still
        // at the next start.
        EXPECT_TRUE(f.hub->songSeq()->enableReceivingTimer()) << c.name;
        EXPECT_TRUE(f.hub->pattSeq()->enableReceivingTimer()) << c.name;
    }
}

TEST(HubTransport, AJumpRoundsToTheTimeSignaturesBeatAndPutsAStoppedPatternAtZero) {
    struct Case {
        std::uint8_t numerator, denominatorExp;
        double beats;
        std::uint32_t tick;
    };
    // The time is in quarter-note beats and the exponent is a power of two: 2 gives a beat of 240
    // ticks, 3 one of 120. So 3.4 is tick 816, which rounds to 720 in 4/4 but to 840 in 6/8. A
    // negative time ends at 0.
    const std::vector<Case> cases = {{4, 2, 3.4, 720}, {6, 3, 3.4, 840}, {4, 2, -2, 0}, {4, 2, 3.6, 960}};
    for (const Case& c : cases) {
        HubFixture f;
        ASSERT_TRUE(f.hub->songSeq()->setTimeSignatureWithNumerator(c.numerator, c.denominatorExp));
        // The pattern starts away from 0, so the check below shows that the jump moved it.
        seekBoth(*f.hub, 0, 300);
        f.hub->setCurrentTimeStamp(c.beats);
        // The cast makes the numerator print as a number; a std::uint8_t would print as a
        // character.
        EXPECT_EQ(f.hub->songSeq()->seqPositionTick(), c.tick) << c.beats << " in " << int(c.numerator);
        EXPECT_EQ(f.hub->pattSeq()->seqPositionTick(), 0u);
        EXPECT_DOUBLE_EQ(f.hub->currentTimeStamp(true), c.tick / 240.0);
    }
}

TEST(HubTransport, TopGoesToTheSongLoopStartOnlyFromBeyondIt) {
    auto& common = model::ModelManager::sharedManager().commonModel();
    const bool savedSw = common.songLoopSw();
    const double savedA = common.songLoopA();
    common.setSongLoopSw(true);
    common.setSongLoopA(8);
    // The loop starts at beat 8, tick 1920. From beat 4, before it, top goes to 0; from beat 12,
    // beyond it, top goes to 1920.
    for (auto [from, to] : {std::pair<std::uint32_t, std::uint32_t>{4 * 240, 0}, {12 * 240, 8 * 240}}) {
        HubFixture f;
        seekBoth(*f.hub, from, 500);
        f.hub->top();
        EXPECT_EQ(f.hub->songSeq()->seqPositionTick(), to);
        EXPECT_EQ(f.hub->pattSeq()->seqPositionTick(), 0u);
    }
    // Restored by hand, which works because the loop above has only EXPECT checks and no early
    // return.
    common.setSongLoopSw(savedSw);
    common.setSongLoopA(savedA);
}

}  // namespace
}  // namespace nw::sequencer

namespace nw::sequencer {
namespace {

TEST(HubTransport, AnOwedPatternRestartFromAMeasureStartStartsTheSongAloneAndThePatternWithIt) {
    struct Case {
        const char* name;
        bool owed;
        std::uint32_t pattern;
        bool patternRequestedAtOnce;
    };
    // Only an owed restart with the pattern at 0 holds the pattern back at the start; the other
    // two cases request it together with the song.
    const std::vector<Case> cases = {
        {"owed, pattern at 0", true, 0, false},
        {"owed, pattern mid-measure", true, 100, true},
        {"nothing owed", false, 0, true},
    };
    for (const Case& c : cases) {
        test::HubFixture f;
        SequenceManager& h = *f.hub;
        seekBoth(h, 0, c.pattern);
        if (c.owed) h.fireSequencerOfPatternAtSectionIndex();
        h.midiTimer()->setBpm(120);
        ASSERT_TRUE(h.startWithPreCountMeasure(0));
        // Read before any cycle runs, so this tells whether the pattern was requested at once, not
        // whether it already plays.
        EXPECT_EQ(!h.pattSeq()->isStop(), c.patternRequestedAtOnce) << c.name;
        EXPECT_FALSE(h.songSeq()->isStop()) << c.name;
        // 30 cycles are about 0.174 s, or some 83 ticks at 120 bpm: enough to start, yet well
        // inside the first beat.
        f.cycles(30);
        dispatch::drainMainQueue();
        // Either way the pattern plays once the song does; an owed restart began it at the song's measure.
        EXPECT_TRUE(h.pattSeq()->isPlaying()) << c.name;
        EXPECT_TRUE(h.songSeq()->isPlaying()) << c.name;
        // The condition can only fail in the first case, where the owed restart must have been
        // used up by now.
        EXPECT_FALSE(h.isRestartOfPattern() && c.owed && c.pattern == 0) << c.name;
        if (c.owed && c.pattern == 0) {
            // Both began at tick 0 on the same measure start, so equal ticks show that they
            // started together.
            EXPECT_EQ(h.pattSeq()->seqPositionTick(), h.songSeq()->seqPositionTick()) << c.name;
        }
        h.stop();
    }
}

}  // namespace
}  // namespace nw::sequencer
