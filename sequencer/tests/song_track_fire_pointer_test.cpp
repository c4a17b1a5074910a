// The fire pointer when the main thread removes two events inside one step of
// the render thread: a hook at the render thread's steps makes the removals
// there, so each interleaving happens every run. The tick runs inside a
// render tick, as in the app, so the removed events are released only after
// it; the next tick then reads whatever the pointer was left on, and an
// unchained (released, poisoned) event there shows under AddressSanitizer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dispatch/Dispatch.h"
#include "sequencer/RenderEpoch.h"
#include "sequencer/SongTrack.h"
#include "support/Recorders.h"
#include "support/TrackChecks.h"

namespace nw::sequencer {
namespace {

using Step = SongTrack::RenderStep;

// One main-thread removal made when the render thread reaches `at`.
struct Removal {
    Step at;
    SongEventRef* event;  // the test's only reference: dropped with the removal
    bool loopMarker = false;
};

struct Interleaving {
    std::vector<Removal> removals;
    std::size_t done = 0;
};
Interleaving* gInterleaving = nullptr;

void removeAtStep(SongTrack& track, Step step) {
    Interleaving& plan = *gInterleaving;
    while (plan.done < plan.removals.size() && plan.removals[plan.done].at == step) {
        Removal& r = plan.removals[plan.done++];
        if (r.loopMarker) {
            ASSERT_TRUE(track.SEQEnableLoopOnMainThreadOnly(false));
        } else {
            SongEventRef e = std::move(*r.event);
            ASSERT_TRUE(track.SEQRemoveEventOnMainThreadOnly(e, false));
        }  // the event is retired here and released after the tick
    }
}

class FirePointerInterleaving : public ::testing::Test {
protected:
    void SetUp() override {
        dispatch::markMainThread();
        dispatch::drainMainQueue();
        track->setDelegate(&rec);
        track->setNoteOnDelegate(&rec);
    }
    void TearDown() override {
        SongTrack::setRenderStepHookForTesting(nullptr);
        gInterleaving = nullptr;
    }
    SongEventRef note(std::uint32_t tick, std::uint8_t n) {
        auto e = makeEvent<SongEventNoteOn>(tick, n, 100, 10);
        EXPECT_TRUE(track->SEQInsertEventOnMainThreadOnly(e, false));
        return e;
    }
    // One tick with the removals forced, then what the pointer stands on.
    void tickWith(Interleaving& plan) {
        gInterleaving = &plan;
        SongTrack::setRenderStepHookForTesting(&removeAtStep);
        {
            RenderTickScope tick;
            track->SEQProceedTrackTimerForOneTickOnSeqThreadOnly();
        }
        SongTrack::setRenderStepHookForTesting(nullptr);
        ASSERT_EQ(plan.done, plan.removals.size()) << "the render thread did not reach every step";
        ASSERT_NE(track->SEQLastFiredEvent(), nullptr);
        EXPECT_TRUE(track->SEQLastFiredEvent()->isChained()) << "the tick ended on an unchained event";
        RenderEpoch::collect();  // the removed events are released now
        ASSERT_EQ(RenderEpoch::waitingCount(), 0u);
    }
    std::vector<std::string> notesAfter(int n) {
        rec.log.clear();
        for (int i = 0; i < n; ++i) {
            RenderTickScope tick;
            track->SEQProceedTrackTimerForOneTickOnSeqThreadOnly();
        }
        return rec.only("on");
    }
    std::shared_ptr<SongTrack> track = std::make_shared<SongTrack>();
    testing::TrackRecorder rec;
};

// The loop jump reads the marker's predecessor, then steps onto it; meanwhile
// that event and then the marker itself leave the chain.
TEST_F(FirePointerInterleaving, LoopJumpStepsBackWhileTheEventBeforeTheMarkerAndTheMarkerLeave) {
    note(50, 60);
    SongEventRef before = note(100, 61);
    note(300, 62);
    ASSERT_TRUE(track->SEQSetLoopStartPositionOnMainThreadOnly(200, 400));
    ASSERT_TRUE(track->SEQEnableLoopOnMainThreadOnly(true));
    ASSERT_EQ(track->loopStartEvent()->prevEvent(), before.get());
    ASSERT_TRUE(track->SEQSeekTrackPositionOnMainThreadOnly(399));
    track->SEQStartTrackOnMainThreadOnlyWithTimingTick(0);

    Interleaving plan{{{Step::LoopJumpReadBefore, &before}, {Step::LoopJumpReadBefore, nullptr, true}}};
    tickWith(plan);
    EXPECT_EQ(track->trackPositionTick(), 200u) << "the jump itself still happened";
    // The next ticks read the pointer: nothing behind the loop start plays
    // again, the note at 300 plays once.
    EXPECT_EQ(notesAfter(101), std::vector<std::string>{"on 0 62 100 10"});
    EXPECT_TRUE(testing::chainAndIndexHold(*track));
}

// The fire loop reads the next event, and steps onto it just as it leaves;
// stepping back, the event it stood on leaves too.
TEST_F(FirePointerInterleaving, FireLoopStepsBackWhileTheNextAndThenTheCurrentEventLeave) {
    note(5, 60);
    SongEventRef current = note(10, 61);
    SongEventRef next = note(20, 62);
    note(30, 63);
    track->SEQStartTrackOnMainThreadOnlyWithTimingTick(0);
    ASSERT_EQ(notesAfter(20).size(), 2u);
    ASSERT_EQ(track->SEQLastFiredEvent(), current.get());

    Interleaving plan{{{Step::FireReadNext, &next}, {Step::FireSawNextLeave, &current}}};
    tickWith(plan);
    EXPECT_EQ(track->trackPositionTick(), 21u);
    EXPECT_EQ(notesAfter(20), std::vector<std::string>{"on 0 63 100 10"})
        << "the note at 5 stays passed; the one at 30 plays once";
    EXPECT_TRUE(testing::chainAndIndexHold(*track));
}

}  // namespace
}  // namespace nw::sequencer
