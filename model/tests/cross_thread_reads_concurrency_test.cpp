// The few values other threads read (the MIDI input's tempo comparison, the
// keyboard sender's velocity range, the hosted units' time signature) while the main thread changes the model.
#include "model/ModelManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace nw::model {
namespace {

TEST(CrossThreadReads, TempoAndVelocityRangeFollowTheMainThreadsStores) {
    ModelManager& mm = ModelManager::sharedManager();
    CommonModel& common = mm.commonModel();
    AppModel& app = mm.appModel();
    std::atomic<bool> done{false};
    std::atomic<long> outOfRange{0};
    std::thread reader([&] {
        while (!done.load()) {
            const auto t = common.tempoFromAnyThread();
            const auto sig = common.commonTimeSigFromAnyThread();
            if (sig < 0 || sig > 20) ++outOfRange;
            const auto lo = app.velocityRangeMinFromAnyThread();
            const auto hi = app.velocityRangeMaxFromAnyThread();
            if (t < 60 || t > 187 || lo < 0 || lo > 127 || hi < 0 || hi > 127) ++outOfRange;
            (void)app.isReceivingF8FromAnyThread();
        }
    });
    for (int i = 0; i < 20000; ++i) {
        common.setTempo(60 + i % 128);
        common.setCommonTimeSig(i % 21);
        app.setVelocityRangeMin(i % 100);
        app.setVelocityRangeMax(27 + i % 101);
        app.setIsReceivingF8(i % 2 == 0);
    }
    done = true;
    reader.join();
    EXPECT_EQ(outOfRange.load(), 0);
    EXPECT_EQ(common.tempoFromAnyThread(), common.tempo());
    EXPECT_EQ(common.commonTimeSigFromAnyThread(), common.commonTimeSig());
    EXPECT_EQ(app.velocityRangeMaxFromAnyThread(), app.velocityRangeMax());
    EXPECT_FALSE(app.isReceivingF8FromAnyThread());

    // A copy through the setters (a load) publishes too.
    CommonModel loaded;
    loaded.setTempo(99);
    loaded.setCommonTimeSig(7);
    loaded.copyModel(common);
    EXPECT_EQ(common.tempoFromAnyThread(), 99);
    EXPECT_EQ(common.commonTimeSigFromAnyThread(), 7);
}

}  // namespace
}  // namespace nw::model
