// The hub's tick drive (clock and active sensing through the engine's
// output thread), its track registration and the play of a registered track
// through the render cycle to the tone generator and the port.
#include <gtest/gtest.h>

#include "model/ModelManager.h"
#include "platform/dispatch/Dispatch.h"
#include "sequencer/EventPool.h"
#include "support/HubFixture.h"

namespace nw::sequencer {
namespace {

using test::Bytes;
using test::HubFixture;

// Drives the hub's timer callback by hand, then through whole render cycles, and compares the
// bytes that reach the port and the tone generator. Time comes from the fixture's clock, which a
// test moves itself or lets the cycles move. The play tests build a one-note track with a shared
// helper, register it under the song mode, start the song sequence and run enough cycles to pass
// the tick of interest. Where the render cycles hand work back to the main thread, the test drains
// the main queue before it looks at the result.
TEST(HubTickDrive, ClockAndActiveSensingLeaveInOrderThroughTheOutputThread) {
    struct Case {
        const char* name;
        std::uint16_t elapsed;
        std::uint16_t clocks;
        bool clockOut;
        double sinceLastFE;
        std::vector<Bytes> expected;
    };
    const std::vector<Case> cases = {
        {"no due tick, long after the last FE", 0, 3, true, 0.5, {}},
        {"three clocks, FE not due", 1, 3, true, 0.05, {{0xF8}, {0xF8}, {0xF8}}},
        {"three clocks before the cycle's FE", 1, 3, true, 0.19, {{0xF8}, {0xF8}, {0xF8}, {0xFE}}},
        {"clock out off: FE alone", 1, 3, false, 0.19, {{0xFE}}},
        {"exactly 0.18 s is not over it", 1, 0, true, 0.18, {}},
        {"no clock due", 2, 0, true, 0.05, {}},
    };
    for (const Case& c : cases) {
        HubFixture f;
        f.hub->setIsClockOut(c.clockOut);
        // The drive's last FE went out at construction; measure from a fresh one.
        {
            dispatch::RenderThreadScope render;
            // One second is well past the 0.18 s limit and the clock count is 0, so this call
            // yields a single FE and starts the interval that the case then measures.
            f.clock.advance(1.0);
            f.hub->midiTimer(*f.hub->midiTimer(), 1, nullptr, 0);
        }
        f.flushOutput();
        // Taking the bytes also empties the port, so the second take below sees only what the case
        // itself sent.
        ASSERT_EQ(f.port.take(), (std::vector<Bytes>{{0xFE}})) << c.name;
        f.clock.advance(c.sinceLastFE);
        {
            dispatch::RenderThreadScope render;
            // With 0 elapsed ticks neither the three clocks nor the overdue FE may leave: the
            // first case has both due and expects nothing.
            f.hub->midiTimer(*f.hub->midiTimer(), c.elapsed, nullptr, c.clocks);
        }
        f.flushOutput();
        EXPECT_EQ(f.port.take(), c.expected) << c.name;
        EXPECT_TRUE(f.toneGenerator().empty()) << c.name;  // real-time bytes stay external
    }
}

TEST(HubTickDrive, RenderCyclesGiveOneClockPerTenTicksAndAnFEEveryThirtyTwoCycles) {
    HubFixture f;
    f.hub->midiTimer()->setBpm(120);
    f.hub->setIsClockOut(true);
    // 320 cycles of 256 frames at 120 bpm: 320 * 5.805 ms * 480 ticks/s = 891.6
    // ticks.
    f.cycles(320);
    const auto sent = f.port.take();
    const auto f8 = std::count(sent.begin(), sent.end(), Bytes{0xF8});
    const auto fe = std::count(sent.begin(), sent.end(), Bytes{0xFE});
    // A beat is 240 ticks and 24 clocks, so a clock falls every 10 ticks: 891 whole ticks hold 89
    // clocks, with the rest not yet enough for another.
    EXPECT_EQ(f8, 89);
    // 31 cycles are 179.95 ms, not over 0.18 s: one FE per 32 cycles.
    EXPECT_EQ(fe, 10);
    EXPECT_EQ(f.hub->pattSeq()->totalSeqProceededTick(), f.hub->songSeq()->totalSeqProceededTick());
}

// Gives a track with one note at tick 0, velocity 100 and 120 ticks long. The hub is set as a raw
// pointer, so the fixture has to outlive the track's use of it. A failed insert is reported but
// the track is still returned.
SongTrackRef trackWithNote(HubFixture& f, std::uint8_t ch, std::uint8_t note) {
    auto track = std::make_shared<SongTrack>();
    track->setDelegate(f.hub.get());
    track->setTrackCh(ch);
    EXPECT_TRUE(track->SEQInsertEventOnMainThreadOnly(makeEvent<SongEventNoteOn>(0, note, 100, 120), false));
    return track;
}

TEST(HubRegistration, ATrackIsRegisteredOnceAndARemovalOnATickWaitsForItsStop) {
    HubFixture f;
    auto track = trackWithNote(f, 0, 60);
    EXPECT_TRUE(f.hub->addSongTrack(track, 0, kSeqModeSong));
    EXPECT_FALSE(f.hub->addSongTrack(track, 0, kSeqModeSong));
    EXPECT_TRUE(f.hub->songSeq()->containsTrack(track.get()));
    // The track was added under the song mode only, so a removal under the pattern mode finds
    // nothing and returns false.
    EXPECT_FALSE(f.hub->removeSongTrack(track, 0, kSeqModePattern));

    // A tick other than 0 only marks the track. The sequence is not running here, so tick 960 is
    // not reached and the track stays registered.
    EXPECT_TRUE(f.hub->removeSongTrack(track, 960, kSeqModeSong));
    EXPECT_EQ(track->trackTag() & kTrackTagRemovalPending, kTrackTagRemovalPending);
    EXPECT_TRUE(f.hub->songSeq()->containsTrack(track.get()));
    // Adding it back before it stopped only clears the bit.
    EXPECT_TRUE(f.hub->addSongTrack(track, 0, kSeqModeSong));
    EXPECT_EQ(track->trackTag() & kTrackTagRemovalPending, 0u);
    EXPECT_EQ(f.hub->songSeq()->trackCount(), 1u);

    // Removed at once with tick 0.
    EXPECT_TRUE(f.hub->removeSongTrack(track, 0, kSeqModeSong));
    EXPECT_FALSE(f.hub->songSeq()->containsTrack(track.get()));
}

TEST(HubRegistration, APendingRemovalLeavesTheSequenceWhenTheTrackReportsStopped) {
    HubFixture f;
    auto track = trackWithNote(f, 0, 60);
    ASSERT_TRUE(f.hub->addSongTrack(track, 0, kSeqModeSong));
    ASSERT_TRUE(f.hub->songSeq()->startSeqWithPreCountMeasure(0));
    f.hub->midiTimer()->setBpm(120);
    // 20 cycles are about 56 ticks at 120 bpm, so the track is playing and still far from the
    // removal tick.
    f.cycles(20);
    dispatch::drainMainQueue();
    ASSERT_TRUE(f.hub->removeSongTrack(track, 960, kSeqModeSong));
    // 420 cycles in all make about 1170 ticks.
    f.cycles(400);  // past tick 960
    dispatch::drainMainQueue();
    EXPECT_FALSE(f.hub->songSeq()->containsTrack(track.get()));
    EXPECT_EQ(track->trackTag(), 0u);
}

TEST(HubRegistration, ASoloPartMutesEveryOtherChannelWhateverTheMuteSwitches) {
    HubFixture f;
    auto& mm = model::ModelManager::sharedManager();
    mm.commonModel().setSoloTrack(2);
    auto a = trackWithNote(f, 2, 60), b = trackWithNote(f, 3, 62);
    ASSERT_TRUE(f.hub->addSongTrack(a, 0, kSeqModeSong));
    ASSERT_TRUE(f.hub->addSongTrack(b, 0, kSeqModeSong));
    ASSERT_TRUE(f.hub->songSeq()->startSeqWithPreCountMeasure(0));
    f.hub->midiTimer()->setBpm(120);
    f.cycles(10);
    // The model manager is shared by the whole process, so the solo is put back for later tests.
    // Track b still reads as muted afterwards: the mute was set while the solo was on.
    mm.commonModel().setSoloTrack(-1);
    EXPECT_FALSE(a->isMute());
    EXPECT_TRUE(b->isMute());
    const auto tg = f.toneGenerator();
    EXPECT_NE(std::find(tg.begin(), tg.end(), Bytes{0x92, 60, 100}), tg.end());
    EXPECT_EQ(std::find(tg.begin(), tg.end(), Bytes{0x93, 62, 100}), tg.end());
}

TEST(HubPlay, ARegisteredTrackReachesTheToneGeneratorAndThePortWithNoteOffsAsVelocityZero) {
    HubFixture f;
    auto track = trackWithNote(f, 1, 64);
    ASSERT_TRUE(f.hub->addSongTrack(track, 0, kSeqModeSong));
    ASSERT_TRUE(f.hub->songSeq()->startSeqWithPreCountMeasure(0));
    f.hub->midiTimer()->setBpm(120);
    f.cycles(100);  // 279 ticks: the note and its note-off at 120 ticks
    // The track's start sends its part's set-up first (part 1's defaults), then
    // the note.
    std::vector<Bytes> expected = {{0xB1, 121, 0}};
    const auto* part = model::ModelManager::sharedManager().trackModelAtIndex(1);
    // The value is read from the part, so a changed default cutoff does not break the test.
    expected.push_back({0xB1, 74, static_cast<std::uint8_t>(part->filterCutoff())});
    std::vector<Bytes> fromToneGenerator;
    for (const Bytes& m : f.toneGenerator()) {
        if (m[0] < 0xF0) fromToneGenerator.push_back(m);
    }
    // 16 set-up messages (controller 121 and fifteen part values) plus the note-on and the
    // note-off. Only the first two and the last two are compared by value; the count covers those
    // between.
    ASSERT_EQ(fromToneGenerator.size(), 18u);
    EXPECT_EQ(std::vector<Bytes>(fromToneGenerator.begin(), fromToneGenerator.begin() + 2), expected);
    EXPECT_EQ(std::vector<Bytes>(fromToneGenerator.end() - 2, fromToneGenerator.end()),
              (std::vector<Bytes>{{0x91, 64, 100}, {0x91, 64, 0}}));
    std::vector<Bytes> external;
    for (const Bytes& m : f.port.take()) {
        if (m[0] < 0xF0) external.push_back(m);
    }
    // Both outputs must carry the same channel messages in the same order; system bytes such as FE
    // were filtered out of each list.
    EXPECT_EQ(external, fromToneGenerator);
}

}  // namespace
}  // namespace nw::sequencer
