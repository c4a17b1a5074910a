// The host blocks on a hub: the test instrument reports the tempo, beat,
// time signature and transport it was given each cycle, and nothing at all
// before any block is set.
#include <gtest/gtest.h>

#include <future>

#include "model/ModelManager.h"
#include "sequencer/hub/ExternalInstrumentHostBlocks.h"
#include "support/HostedEngine.h"
#include "support/HubFixture.h"

namespace nw::sequencer {
namespace {

// Connects a test instrument to a slot, lets render cycles run, and reads back from its control
// outputs what the host told it. The host blocks are set only after a first check without them;
// from then on the instrument's values follow the hub's song position and transport and the common
// model's tempo and time signature. The connection reports through a callback, so the test waits
// on a future before it asks for the unit.
TEST(HubHostBlocks, TheTestUnitHearsTempoBeatSignatureAndTransport) {
    test::useTestLv2Path();
    test::HubFixture f;
    ExternalInstrumentManager& m = *f.engine->externalInstrumentManager();
    std::promise<bool> connected;
    m.addRemoteUnit(test::HostedEngine::unit(test::kTestSineURI), 0, [&](bool ok) { connected.set_value(ok); });
    ASSERT_TRUE(connected.get_future().get());
    const auto unit = m.unitOnTGSlot(0);
    f.cycles(3);
    EXPECT_EQ(unit->controlOutput("positions"), 0.0f) << "no block set: no time:Position";
    EXPECT_EQ(unit->controlOutput("tempo"), -1.0f);

    model::CommonModel& common = model::ModelManager::sharedManager().commonModel();
    common.setTempo(97);
    common.setCommonTimeSig(model::ModelManager::timeSignatureIndexForNumerator(3, 4));
    setExternalInstrumentHostBlocks(m, *f.hub, common);
    // 480 ticks at 240 a beat put the song at beat 2, the beat expected below.
    f.hub->doBlockDuringSeqTimerDisable([&] { f.hub->songSeq()->seekSeqPosition(480); });

    struct Expect {
        const char* state;
        float speed;
    };
    // Stopped comes first because the second pass starts the hub and leaves it running.
    for (const Expect& x : {Expect{"stopped", 0.0f}, Expect{"playing", 1.0f}}) {
        if (x.speed > 0) {
            ASSERT_TRUE(f.hub->startWithPreCountMeasure(0));
        }
        const float before = unit->controlOutput("positions");
        f.cycles(1);
        EXPECT_EQ(unit->controlOutput("positions"), before + 1) << x.state << ": one position per cycle";
        EXPECT_EQ(unit->controlOutput("tempo"), 97.0f) << x.state;
        // One cycle at 97 bpm is about 0.009 beats, so the tolerance covers the movement while
        // playing.
        EXPECT_NEAR(unit->controlOutput("beat"), 2.0f, 0.02f) << x.state;
        EXPECT_EQ(unit->controlOutput("beats_per_bar"), 3.0f) << x.state;
        EXPECT_EQ(unit->controlOutput("beat_unit"), 4.0f) << x.state;
        EXPECT_EQ(unit->controlOutput("speed"), x.speed) << x.state;
    }
    f.hub->stop();
    f.cycles(1);
    EXPECT_EQ(unit->controlOutput("speed"), 0.0f);
    common.setTempo(120);
    common.setCommonTimeSig(model::ModelManager::timeSignatureIndexForNumerator(4, 4));
    // The blocks are not set again: one cycle is enough for the new model values to arrive.
    f.cycles(1);
    EXPECT_EQ(unit->controlOutput("tempo"), 120.0f);
    EXPECT_EQ(unit->controlOutput("beats_per_bar"), 4.0f);
}

}  // namespace
}  // namespace nw::sequencer
