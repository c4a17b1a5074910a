// Pattern phrases, sections and chains: parts switch phrases on measure
// boundaries (or from the top with a restart), the section-state table's
// rules, chains in display order and chain play's render on the last
// measure's second beat.
#include <gtest/gtest.h>

#include "model/ModelManager.h"
#include "platform/dispatch/Dispatch.h"
#include "sequencer/testing/SourcePatternRenderer.h"
#include "support/HubFixture.h"
#include "support/ObservedProject.h"

namespace nw::sequencer {
namespace {

using test::HubFixture;

// The tests and the hub work on this one shared model manager, so each test sets up a FreshProject
// before it builds its hub. A test then changes the model or calls the hub, runs render cycles,
// and drains the main queue so that stop reports and finished renders take effect. Slots are
// numbered section * 8 + part: slots 2 and 10 are the same part in sections 0 and 1, which is why
// enabling one replaces the other.
model::ModelManager& mm() { return model::ModelManager::sharedManager(); }

// Keeps the reports in the order they arrive, so a test can check both how many there were and
// which came first. The hub asks the two responds methods, and section states do not change at all
// without a listener.
struct SectionReports : SequenceManagerDelegate {
    std::vector<std::pair<SectionState, std::int32_t>> states;
    std::vector<std::vector<std::int32_t>> finished;
    void sequenceManagerReceiveControlChange(SequenceManager&, std::uint8_t, std::uint8_t, std::uint8_t) override {}
    void sequenceManagerReceivePitchBend(SequenceManager&, std::uint8_t, std::uint8_t, std::uint8_t) override {}
    bool respondsToDidChangeSectionState() const override { return true; }
    void sequenceManagerDidChangeSectionState(SequenceManager&, SectionState s, std::int32_t section) override {
        states.emplace_back(s, section);
    }
    bool respondsToDidFinishUpdatingPatternPhrase() const override { return true; }
    void sequenceManagerDidFinishUpdatingPatternPhraseAtIndexArray(SequenceManager&,
                                                                   const std::vector<std::int32_t>& s) override {
        finished.push_back(s);
    }
};

// A fresh observed project with 16-beat sections.
struct FreshProject : test::ObservedProject {
    // At 240 ticks a beat, 16 beats make 3840 ticks, or four measures of 960; the tick numbers in
    // the tests rest on this length.
    FreshProject() {
        for (int s = 0; s < kSectionCount; ++s) mm().sectionModelAtIndex(s)->setSectionLength(16);
    }
};

// Runs cycles until the song sequence reaches `tick`.
void playTo(HubFixture& f, std::uint32_t tick) {
    // Goes by the song's position because the pattern's can jump back to 0 on a restart. The queue
    // is drained after each cycle so that a track's stop report is handled soon after its bar
    // line. The limit ends the loop if the transport does not move; the caller's expectations then
    // fail.
    for (int i = 0; i < 20000 && f.hub->songSeq()->seqPositionTick() < tick; ++i) {
        f.cycles(1);
        dispatch::drainMainQueue();
    }
}

TEST(HubPatternSections, APartSwitchesPhrasesAtTheNextMeasureOrFromTheTopWithARestart) {
    struct Case {
        bool restart;
        TrackState oldAfterEnable, newAfterEnable;  // at song tick 480
    };
    // Both rows expect the same states at tick 480: a restart does not make the switch come
    // sooner. It only changes where the pattern stands after the bar line.
    for (const Case c : {Case{false, kTrackStateWaitingToStop, kTrackStateWaitingToStart},
                         Case{true, kTrackStateWaitingToStop, kTrackStateWaitingToStart}}) {
        FreshProject project;
        HubFixture f;
        SequenceManager& h = *f.hub;
        ASSERT_TRUE(h.createPatternPhraseAtIndex(2, std::nullopt));
        ASSERT_TRUE(h.createPatternPhraseAtIndex(10, std::nullopt));
        const SongTrackRef slot2 = h.patternPhraseAtIndex(2)->songTrack();
        const SongTrackRef slot10 = h.patternPhraseAtIndex(10)->songTrack();
        h.enablePatternPhrasePlaybackAtIndex(2, 0, false);
        h.midiTimer()->setBpm(120);
        h.start();
        playTo(f, 480);
        EXPECT_EQ(slot2->trackState(), kTrackStatePlaying);
        // Tick 480 is in the middle of the first measure, so both tracks have to wait for 960. The
        // model names slot 10 as the active phrase at once, while slot 2 is still sounding.
        h.enablePatternPhrasePlaybackAtIndexArray({8, 9, 10, 11, 12, 13, 14, 15}, 1, c.restart);
        EXPECT_EQ(slot2->trackState(), c.oldAfterEnable) << c.restart;
        EXPECT_EQ(slot10->trackState(), c.newAfterEnable) << c.restart;
        EXPECT_EQ(mm().trackModelAtIndex(2)->activePhrase(), 10);
        EXPECT_TRUE(mm().trackModelAtIndex(2)->isPlayable());
        // The tag carries the section given in the enabling call, here 1.
        EXPECT_EQ(slot10->trackTag(), kTrackTagPatternPhrase + 1);
        EXPECT_EQ(h.isRestartOfPattern(), c.restart);
        // Parts without a phrase in section 1 fall silent.
        EXPECT_EQ(mm().trackModelAtIndex(3)->activePhrase(), -2);
        // 950 and 965 lie just before and just after the bar line at 960; the few ticks to spare
        // allow for a cycle that does not end exactly on it.
        playTo(f, 950);
        EXPECT_EQ(slot2->trackState(), kTrackStateWaitingToStop) << c.restart;
        playTo(f, 965);
        EXPECT_EQ(slot2->trackState(), kTrackStateStopped) << c.restart;
        // The track leaves the sequence through its stop report, which the drain in playTo has
        // delivered by now.
        EXPECT_FALSE(h.isRegistered(slot2.get(), kSeqModePattern));
        EXPECT_EQ(slot10->trackState(), kTrackStatePlaying) << c.restart;
        if (c.restart) {
            // The pattern restarted with the song's measure: it is as far as the song past 960.
            EXPECT_FALSE(h.isRestartOfPattern());
            // With the song at 966, for example, the pattern stands at 6.
            EXPECT_EQ(h.pattSeq()->seqPositionTick(), h.songSeq()->seqPositionTick() - 960);
        } else {
            EXPECT_EQ(h.pattSeq()->seqPositionTick(), h.songSeq()->seqPositionTick());
        }
        // Enabling it again keeps it playing and only renews its tag.
        h.enablePatternPhrasePlaybackAtIndex(10, 3, false);
        EXPECT_EQ(slot10->trackState(), kTrackStatePlaying);
        EXPECT_EQ(slot10->trackTag(), kTrackTagPatternPhrase + 3);
        h.stop();
    }
}

// A phrase asked for again after its bar line stopped it, while that stop's
// report still waits in the main queue: the report is stale when it arrives.
// The phrase keeps its place in the sequence and its tag, and starts at the
// next bar line.
TEST(HubPatternSections, AStopReportedAfterThePhraseWasAskedForAgainLeavesItBe) {
    FreshProject project;
    HubFixture f;
    SequenceManager& h = *f.hub;
    for (int slot : {2, 10}) ASSERT_TRUE(h.createPatternPhraseAtIndex(slot, std::nullopt));
    const SongTrackRef slot2 = h.patternPhraseAtIndex(2)->songTrack();
    h.midiTimer()->setBpm(120);
    h.enablePatternPhrasePlaybackAtIndex(2, 0, false);
    h.start();
    playTo(f, 480);
    h.enablePatternPhrasePlaybackAtIndexArray({8, 9, 10, 11, 12, 13, 14, 15}, 1, false);
    playTo(f, 950);
    // Going through playTo here would deliver the stop report, and the late arrival this test
    // needs would not occur.
    for (int i = 0; i < 100 && slot2->trackState() != kTrackStateStopped; ++i) f.cycles(1);  // no draining
    ASSERT_EQ(slot2->trackState(), kTrackStateStopped);
    h.enablePatternPhrasePlaybackAtIndexArray({0, 1, 2, 3, 4, 5, 6, 7}, 0, false);
    EXPECT_EQ(slot2->trackState(), kTrackStateWaitingToStart);
    dispatch::drainMainQueue();  // the stale report
    // Had the report been acted on, the track would have been taken out of the sequence while
    // waiting to start.
    EXPECT_TRUE(h.isRegistered(slot2.get(), kSeqModePattern));
    EXPECT_EQ(slot2->trackTag(), kTrackTagPatternPhrase + 0);
    // The phrase stopped at 960, so its next bar line is at 1920; 1925 is just past it.
    playTo(f, 1925);
    EXPECT_EQ(slot2->trackState(), kTrackStatePlaying);
    h.stop();
}

TEST(HubPatternSections, SectionStatesFollowTheirRulesAndOnlyOneSectionWaitsToStart) {
    FreshProject project;
    HubFixture f;
    SequenceManager& h = *f.hub;
    // Without a delegate that listens, nothing changes.
    h.changeSectionState(kSectionStatePlaying, 4, true);
    EXPECT_EQ(h.sectionState(4), kSectionStateStopped);
    SectionReports reports;
    h.setDelegate(&reports);
    struct Case {
        SectionState from, to;
        bool force;
        SectionState after;
    };
    // Without force, a playing section or one waiting to stop cannot be put back to waiting to
    // start, one waiting to stop cannot return to playing, and a stopped one cannot wait to stop.
    // The second row is the first one forced, and goes through.
    const std::vector<Case> cases = {
        {kSectionStatePlaying, kSectionStateWaitingToStart, false, kSectionStatePlaying},
        {kSectionStatePlaying, kSectionStateWaitingToStart, true, kSectionStateWaitingToStart},
        {kSectionStateWaitingToStop, kSectionStateWaitingToStart, false, kSectionStateWaitingToStop},
        {kSectionStateWaitingToStop, kSectionStatePlaying, false, kSectionStateWaitingToStop},
        {kSectionStateWaitingToStart, kSectionStatePlaying, false, kSectionStatePlaying},
        {kSectionStateStopped, kSectionStateWaitingToStop, false, kSectionStateStopped},
        {kSectionStatePlaying, kSectionStateWaitingToStop, false, kSectionStateWaitingToStop},
        {kSectionStateWaitingToStop, kSectionStateStopped, false, kSectionStateStopped},
    };
    for (const Case& c : cases) {
        // Forcing reaches the starting state whatever the rules say, and clearing the reports
        // afterwards leaves only those of the change under test. The forced stop at the end of the
        // loop gives each row the same ground.
        h.changeSectionState(c.from, 5, true);
        reports.states.clear();
        h.changeSectionState(c.to, 5, c.force);
        EXPECT_EQ(h.sectionState(5), c.after) << c.from << " -> " << c.to;
        // A refused change must be silent, and an accepted one reports exactly once.
        EXPECT_EQ(reports.states.size(), c.after == c.from ? 0u : 1u) << c.from << " -> " << c.to;
        h.changeSectionState(kSectionStateStopped, 5, true);
    }
    h.changeSectionState(kSectionStateWaitingToStart, 7, false);
    reports.states.clear();
    // Asking for section 3 takes the wait away from section 7, and the stop of 7 is reported
    // before the wait of 3.
    h.changeSectionState(kSectionStateWaitingToStart, 3, false);
    EXPECT_EQ(h.sectionState(7), kSectionStateStopped);
    EXPECT_EQ(h.sectionState(3), kSectionStateWaitingToStart);
    EXPECT_EQ(reports.states, (std::vector<std::pair<SectionState, std::int32_t>>{{0, 7}, {1, 3}}));
    h.changeSectionState(kSectionStateWaitingToStart, 26, true);  // no such section
    h.setDelegate(nullptr);
}

TEST(HubPatternSections, ChainsRunInDisplayOrderAndEndAtAnEmptySection) {
    FreshProject project;
    HubFixture f;
    SequenceManager& h = *f.hub;
    struct Case {
        const char* name;
        // Sections not listed get 10 plus their number, so section 3 lands at 13, behind the
        // highest listed position, 5.
        std::vector<std::int64_t> positions;  // sections 0.. at these positions, the rest after
        std::vector<int> nonEmpty;
        std::vector<std::int32_t> chain;
        // 255 means no neighbour in the chain. In the first row section 2 has none before it
        // because the empty section 1 lies between it and section 0.
        std::int32_t nextOf0, prevOf2;
    };
    const std::vector<Case> cases = {
        {"A, empty B, C", {0, 1, 2}, {0, 2}, {0}, 255, 255},
        {"A, B, C", {0, 1, 2}, {0, 1, 2}, {0, 1, 2}, 1, 1},
        {"empty first, then C at 1, A at 2", {2, 0, 1}, {0, 2}, {2, 0}, 255, 255},
        {"C before A", {1, 5, 0}, {0, 2}, {2, 0}, 255, 255},
    };
    for (const Case& c : cases) {
        // Clears the valid phrases of the previous row, which would otherwise still count as
        // filled sections.
        mm().newProject();
        plist::Array positions;
        for (int s = 0; s < kSectionCount; ++s)
            positions.push_back(plist::Value(static_cast<long long>(
                s < static_cast<int>(c.positions.size()) ? c.positions[static_cast<std::size_t>(s)] : 10 + s)));
        mm().commonModel().setSectionPositions(positions);
        // One valid phrase is enough to make a section count as filled; for section 2 it is slot
        // 19.
        for (const int s : c.nonEmpty) mm().phraseModelAtIndex(s * 8 + 3)->setIsValid(true);
        EXPECT_EQ(h.chainSections(), c.chain) << c.name;
        EXPECT_EQ(h.nextChainSection(0), c.nextOf0) << c.name;
        EXPECT_EQ(h.prevChainSection(2), c.prevOf2) << c.name;
    }
}

TEST(HubPatternSections, ChainPlayRendersTheNextSectionOnTheLastMeasuresSecondBeat) {
    FreshProject project;
    auto renderer = std::make_shared<testing::SourcePatternRenderer>();
    HubFixture f(renderer);
    SequenceManager& h = *f.hub;
    SectionReports reports;
    h.setDelegate(&reports);
    // A valid phrase in slot 0 and one in slot 8 make sections 0 and 1 a chain, so section 1 is
    // the one to render next.
    mm().phraseModelAtIndex(0)->setIsValid(true);
    mm().phraseModelAtIndex(8)->setIsValid(true);
    mm().commonModel().setChainPlay(true);
    h.refreshRenderCopiesFromModel();
    ASSERT_TRUE(h.createPatternPhraseAtIndex(0, std::nullopt));
    ASSERT_TRUE(h.createPatternPhraseAtIndex(8, std::nullopt));
    h.enablePatternPhrasePlaybackAtIndexArray({0, 1, 2, 3, 4, 5, 6, 7}, 0, false);
    h.refreshRenderCopiesFromModel();
    h.midiTimer()->setBpm(120);
    h.start();
    std::uint32_t renderedAt = 0;
    // Stops at the first cycle that has converted anything. Zero stands for not yet, so if the
    // limit is reached the lower bound below fails.
    for (int i = 0; i < 1500 && renderedAt == 0; ++i) {
        f.cycles(1);
        dispatch::drainMainQueue();
        if (renderer->conversions > 0) renderedAt = h.pattSeq()->seqPositionTick();
    }
    // The last of the four measures starts at 2880 and its second beat at 3120; the upper bound
    // allows for the length of a cycle.
    EXPECT_GE(renderedAt, 3120u);
    EXPECT_LT(renderedAt, 3130u);
    // The render ends off the main thread and its result arrives through the main queue, so the
    // wait has to come before the drain.
    renderer->waitForAsync();
    dispatch::drainMainQueue();
    ASSERT_EQ(reports.finished.size(), 1u);
    EXPECT_EQ(reports.finished[0], (std::vector<std::int32_t>{8, 9, 10, 11, 12, 13, 14, 15}));
    EXPECT_EQ(mm().appModel().activeSection(), 1);
    EXPECT_EQ(mm().trackModelAtIndex(0)->activePhrase(), 8);
    // The model has already moved to section 1, but the restart is still pending: the pattern has
    // not reached the end of section 0.
    EXPECT_TRUE(h.isRestartOfPattern());
    h.stop();
    h.setDelegate(nullptr);
}

TEST(HubPatternSections, ALaterRenderAbandonsAnEarlierOneAndAnEmptySlotIsLeftOut) {
    FreshProject project;
    auto renderer = std::make_shared<testing::SourcePatternRenderer>();
    HubFixture f(renderer);
    SequenceManager& h = *f.hub;
    SectionReports reports;
    h.setDelegate(&reports);
    ASSERT_TRUE(h.createPatternPhraseAtIndex(0, std::nullopt));
    // Holding the renderer keeps the first render unfinished until the second has been asked for,
    // so the outcome does not depend on timing.
    renderer->holdAsync();
    // Slot 1 has no phrase. This call asks for playback to be enabled after the render and the
    // next one does not, so a registered track at the end would show that the abandoned render
    // still took effect.
    h.updateDataOfPatternPhraseAtIndexArray({0, 1}, 0, true, false, false);
    EXPECT_TRUE(h.isUpdatingPatternPhrase());
    h.updateDataOfPatternPhraseAtIndexArray({0}, 0, false, false, false);
    renderer->releaseAsync();
    renderer->waitForAsync();
    dispatch::drainMainQueue();
    // The flag must clear even though the first render never reported.
    EXPECT_FALSE(h.isUpdatingPatternPhrase());
    // Only the second render reported, and it enabled nothing.
    EXPECT_EQ(reports.finished, (std::vector<std::vector<std::int32_t>>{{0}}));
    EXPECT_FALSE(h.isRegistered(h.patternPhraseAtIndex(0)->songTrack().get(), kSeqModePattern));
    h.setDelegate(nullptr);
}

}  // namespace
}  // namespace nw::sequencer
