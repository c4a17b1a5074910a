// Model reactions: what the sequences, the engine and the clock out do when
// a model value changes, and the set-up a part-to-channel change sends.
#include <gtest/gtest.h>

#include "model/ModelManager.h"
#include "platform/dispatch/Dispatch.h"
#include "support/HubFixture.h"
#include "support/ObservedProject.h"

namespace nw::sequencer {
namespace {

using test::Bytes;
using test::HubFixture;

// Changes values in the shared model and checks what follows in the hub: click interval, clock
// out, tempo, measure and song length, pattern loop, channel set-up and block ranges. The tests
// make no call to refresh the hub after a change, so the reaction itself is what is tested. Each
// test declares its project before the hub, so the hub is destroyed first. Most effects are read
// at once; the channel set-up goes out through the render cycles and needs some to run.
model::ModelManager& mm() { return model::ModelManager::sharedManager(); }

using FreshProject = test::ObservedProject;

TEST(HubModelReactions, AppStateAndCommonSettingsReachTheSequencesAndTheClockOut) {
    FreshProject project;
    HubFixture f;
    SequenceManager& h = *f.hub;
    auto& app = mm().appModel();
    auto& common = mm().commonModel();
    struct ClickCase {
        std::int64_t index;
        std::int32_t ticks;
    };
    for (const ClickCase c : {ClickCase{0, 960}, {1, 480}, {2, 240}, {3, 120}, {4, 60}, {7, 240}}) {
        // Moves to another index first, so that setting the case's index is a real change even
        // when the model already holds it.
        app.setMetroBeat(c.index == 0 ? 1 : 0);
        app.setMetroBeat(c.index);
        EXPECT_EQ(h.songSeq()->clickIntervalTick(), c.ticks) << c.index;
    }
    // No clock out while clock comes in.
    app.setIsReceivingF8(true);
    app.setClockOut(true);
    // The wish for clock out is kept while clock comes in: it takes effect when receiving ends,
    // without being set again.
    EXPECT_FALSE(h.isClockOut());
    app.setIsReceivingF8(false);
    EXPECT_TRUE(h.isClockOut());
    app.setClockOut(false);
    EXPECT_FALSE(h.isClockOut());
    // The tempo reaches the timer; the time signature both sequences.
    common.setTempo(90);
    EXPECT_NEAR(h.midiTimer()->tickIntervalSec(), 60.0 / 90 / 240, 1e-9);
    // Three beats of 240 ticks make the 720 expected of both sequences.
    common.setCommonTimeSig(16);  // 3/4
    EXPECT_EQ(h.songSeq()->oneMeasureTick(), 720);
    EXPECT_EQ(h.pattSeq()->oneMeasureTick(), 720);
    // A new song length sets the end and goes to the top, even from elsewhere.
    h.doBlockDuringSeqTimerDisable([&] { h.songSeq()->seekSeqPosition(2000); });
    common.setSongLength(40);
    // 40 beats * 240 ticks = 9600.
    EXPECT_EQ(h.songSeq()->endOfSeqPositionTick(), 9600u);
    EXPECT_EQ(h.songSeq()->seqPositionTick(), 0u);
}

TEST(HubModelReactions, TheActiveSectionSetsThePatternLoopAndMarksANewSectionWaiting) {
    FreshProject project;
    HubFixture f;
    SequenceManager& h = *f.hub;
    struct Reports : SequenceManagerDelegate {
        std::vector<std::pair<SectionState, std::int32_t>> states;
        void sequenceManagerReceiveControlChange(SequenceManager&, std::uint8_t, std::uint8_t, std::uint8_t) override {}
        void sequenceManagerReceivePitchBend(SequenceManager&, std::uint8_t, std::uint8_t, std::uint8_t) override {}
        bool respondsToDidChangeSectionState() const override { return true; }
        void sequenceManagerDidChangeSectionState(SequenceManager&, SectionState s, std::int32_t i) override {
            states.emplace_back(s, i);
        }
    } reports;
    h.setDelegate(&reports);
    mm().sectionModelAtIndex(4)->setSectionLength(12);
    mm().appModel().setActiveSection(4);
    EXPECT_EQ(h.pattSeq()->loopEndPosition(), 2880u);
    // One report and no more: state 1 for section 4.
    EXPECT_EQ(reports.states, (std::vector<std::pair<SectionState, std::int32_t>>{{1, 4}}));
    EXPECT_EQ(h.renderCopies().activeSection(), 4);
    EXPECT_EQ(h.renderCopies().activeSectionLengthTick(), 2880u);
    // Moves the section out of the waiting state, so that a length change which wrongly marked it
    // waiting again would show up as a report.
    h.changeSectionState(kSectionStatePlaying, 4, true);
    reports.states.clear();
    // A new length of the active section follows at once.
    mm().sectionModelAtIndex(4)->setSectionLength(8);
    EXPECT_EQ(h.pattSeq()->loopEndPosition(), 1920u);
    EXPECT_EQ(h.renderCopies().activeSectionLengthTick(), 1920u);
    EXPECT_TRUE(reports.states.empty());
    // reports is declared after the hub and so is destroyed before it; the hub must not keep the
    // pointer.
    h.setDelegate(nullptr);
}

TEST(HubModelReactions, SwappingTwoPartsChannelsSendsTheirSetUpOnTheNewChannelsAtTheNextTick) {
    FreshProject project;
    HubFixture f;
    SequenceManager& h = *f.hub;
    auto& common = mm().commonModel();
    auto* p2 = mm().trackModelAtIndex(2);
    auto* p3 = mm().trackModelAtIndex(3);
    p2->setVolume(90);
    p2->setTrackVceMSB(0);
    p2->setTrackVceLSB(3);
    p2->setTrackVcePgm(40);
    p3->setVolume(70);
    p3->setTrackVcePgm(12);
    h.midiTimer()->setBpm(120);
    // Lets messages caused by the edits above go out before the record is cleared, so that only
    // the swap is measured.
    f.cycles(4);
    f.clearToneGenerator();
    plist::Array positions = common.trackPositions();
    ASSERT_EQ(positions.size(), 8u);
    std::swap(positions[2], positions[3]);
    common.setTrackPositions(positions);
    EXPECT_EQ(common.channelOfTrackAtIndex(2), 3);
    // The render copies hold the inverse map, from channel to part, and must agree with the model.
    EXPECT_EQ(h.renderCopies().partOfChannel(3), 2);
    f.cycles(2);
    const std::vector<Bytes> tg = f.toneGenerator();
    // Builds the 19 messages of a part's set-up in the order they are sent: controller 121,
    // fifteen part values, bank MSB and LSB, then the program. The bank comes before the program
    // because a program change picks from the bank selected at that moment.
    auto setupOf = [](std::uint8_t ch, std::uint8_t volume, std::uint8_t lsb, std::uint8_t pgm,
                      const model::TrackModel& m) {
        const auto cc = static_cast<std::uint8_t>(0xB0 | ch);
        std::vector<Bytes> out = {{cc, 121, 0}};
        const std::int64_t values[] = {m.filterCutoff(), m.filterReso(),   m.aegAttack(),  m.aegDecay(),
                                       m.aegRelease(),   m.vibratoRate(),  m.vibratoDepth(), m.vibratoDelay(),
                                       volume,           m.pan(),          m.varSend(),    m.choSend(),
                                       m.revSend(),      m.portamentSwitch() ? 127 : 0, m.portamentTime()};
        // Runs parallel to values: entry i is the controller number for value i, so the two lists
        // have to change together.
        const std::uint8_t numbers[] = {74, 71, 73, 75, 72, 76, 77, 78, 7, 10, 94, 93, 91, 65, 5};
        for (int i = 0; i < 15; ++i) out.push_back({cc, numbers[i], static_cast<std::uint8_t>(values[i])});
        out.push_back({cc, 0, 0});
        out.push_back({cc, 32, lsb});
        out.push_back({static_cast<std::uint8_t>(0xC0 | ch), pgm});
        return out;
    };
    // The order follows the parts and not the channels: part 2 on its new channel 3 comes first,
    // then part 3 on channel 2.
    std::vector<Bytes> want = setupOf(3, 90, 3, 40, *p2);
    const std::vector<Bytes> second = setupOf(2, 70, 0, 12, *p3);
    want.insert(want.end(), second.begin(), second.end());
    // Comparing the whole list also proves that the other six parts sent nothing.
    EXPECT_EQ(tg, want);
    // The same map again sends nothing.
    f.clearToneGenerator();
    common.setTrackPositions(positions);
    f.cycles(2);
    EXPECT_TRUE(f.toneGenerator().empty());
}

TEST(HubModelReactions, ABlocksVoiceAndLoopFollowItsModel) {
    FreshProject project;
    HubFixture f;
    SequenceManager& h = *f.hub;
    mm().commonModel().setSongLength(32);
    auto& m = *mm().songPhraseModelAtIndex(6);
    m.setTrackNumber(1);
    m.setStartPosition(4);
    m.setSongPhLength(4);
    m.setIsValid(true);
    ASSERT_TRUE(h.createSongPhraseAtIndex(6));
    const SongTrackRef track = h.songPhraseAtIndex(6)->songTrack();
    EXPECT_EQ(track->trackBlockRange().length, 960u);
    m.setLoopSwitch(true);  // loops to the song's end: 28 beats
    EXPECT_EQ(track->trackBlockRange().length, 28u * 240);
    m.setStartPosition(8);
    EXPECT_EQ(track->trackBlockRange().location, 1920u);
    // The looped block still ends with the song: starting at beat 8 of 32 leaves 24 beats.
    EXPECT_EQ(track->trackBlockRange().length, 24u * 240);
    m.setVoiceMSB(1);
    m.setVoiceLSB(2);
    m.setVoicePgm(33);
    // The impossible start values show whether ownerOf really filled in its results.
    SeqMode mode = -1;
    int index = -1;
    std::uint32_t voice = 0;
    ASSERT_TRUE(h.renderCopies().ownerOf(track.get(), &mode, &index, &voice));
    EXPECT_EQ(index, 6);
    EXPECT_EQ(voice, packVoice(1, 2, 33));
    // Program -1 alone means no voice of its own, although bank 1/2 is still set. The track keeps
    // its owner entry.
    m.setVoicePgm(-1);
    ASSERT_TRUE(h.renderCopies().ownerOf(track.get(), &mode, &index, &voice));
    EXPECT_EQ(voice, kNoVoice);
}

}  // namespace
}  // namespace nw::sequencer
