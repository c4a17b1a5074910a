// The event loop runs the main queue with no test draining it: under
// QApplication::exec, work posted from another thread, render posts (which
// wake nobody) and delayed performs all run on the GUI thread; and the real
// engines' reports arrive there: the sequencer hub over the audio engine on
// the null driver, with the tone generator on the build's wave table, reports
// measures 0 and 1 within 5 s of real time.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "app/shell/MainQueuePump.h"
#include "app/shell/testing/WidgetTestApp.h"
#include "platform/audio/AudioDriver.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Paths.h"
#include "platform/testing/Process.h"
#include "platform/testing/TestHome.h"
#include "sequencer/audio/MultiChannelAUPlayer.h"
#include "sequencer/hub/SequenceManager.h"

namespace nw::app {
namespace {

class MainQueuePumpTest : public testing::WidgetTest {
protected:
    // Runs the loop until quit or `seconds` of real time; answers the time taken.
    static double runLoop(double seconds) {
        const auto start = std::chrono::steady_clock::now();
        QTimer watchdog;  // goes with this run, so it cannot end a later one
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::quit(); });
        watchdog.start(static_cast<int>(seconds * 1000));
        QCoreApplication::exec();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
};

// Each kind of work arrives once the loop runs, from the thread it comes from.
TEST_F(MainQueuePumpTest, PostsRenderPostsAndDelayedWorkRunOnTheGuiThread) {
    enum class Source { PostFromThread, RenderPost, DelayedPerform };
    struct Case {
        Source source;
        int tickMilliseconds;  // a long tick leaves the wakeup alone at work
        const char* what;
    } const cases[] = {
        {Source::PostFromThread, 60000, "a post from another thread wakes the loop"},
        {Source::RenderPost, MainQueuePump::kTickMilliseconds, "the tick picks up render posts"},
        {Source::DelayedPerform, MainQueuePump::kTickMilliseconds, "the tick runs due delayed work"},
    };
    static std::atomic<bool> ranOnGui;  // a render post carries no more than a pointer's worth
    for (const Case& c : cases) {
        MainQueuePump pump(c.tickMilliseconds);
        ranOnGui = false;
        bool started = false;
        std::thread worker;
        QTimer::singleShot(20, qApp, [&] {
            switch (c.source) {
                case Source::PostFromThread:
                    worker = std::thread([&] {
                        dispatch::mainQueue()->async([&] {
                            ranOnGui = dispatch::isMainThread();
                            QCoreApplication::quit();
                        });
                    });
                    break;
                case Source::RenderPost:
                    worker = std::thread([] {
                        dispatch::RenderThreadScope render;
                        dispatch::postFromRenderThread([] {
                            ranOnGui = dispatch::isMainThread();
                            QCoreApplication::quit();
                        });
                    });
                    break;
                case Source::DelayedPerform:
                    dispatch::mainQueue()->after(0.05, [&] {
                        ranOnGui = dispatch::isMainThread();
                        QCoreApplication::quit();
                    });
                    break;
            }
            started = true;
        });
        const double took = runLoop(5.0);
        if (worker.joinable()) worker.join();
        EXPECT_TRUE(started) << c.what;
        EXPECT_TRUE(ranOnGui.load()) << c.what;
        EXPECT_LT(took, 4.0) << c.what;
    }
}

TEST_F(MainQueuePumpTest, OnceStoppedNothingWakesTheLoopAgain) {
    bool ran = false;
    {
        MainQueuePump pump;
        QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); });
        QCoreApplication::exec();  // aboutToQuit stops the pump
        std::thread poster([&] { dispatch::mainQueue()->async([&] { ran = true; }); });
        poster.join();
        QCoreApplication::processEvents();
        EXPECT_FALSE(ran) << "a stopped pump drains nothing";
    }
    std::thread poster([&] { dispatch::mainQueue()->async([] {}); });  // no wakeup left to call
    poster.join();
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
    dispatch::drainMainQueue();
    EXPECT_TRUE(ran) << "the work waits for the next drain";
}

struct MeasureLog final : sequencer::SequenceManagerDelegate {
    std::vector<std::int64_t> songMeasures;
    bool offGui = false;
    void sequenceManagerReceiveControlChange(sequencer::SequenceManager&, std::uint8_t, std::uint8_t,
                                             std::uint8_t) override {}
    void sequenceManagerReceivePitchBend(sequencer::SequenceManager&, std::uint8_t, std::uint8_t,
                                         std::uint8_t) override {}
    bool respondsToMeasureBeat() const override { return true; }
    void sequenceManagerMeasure(sequencer::SequenceManager&, std::int64_t measure, std::int64_t,
                                sequencer::SeqMode mode) override {
        if (!dispatch::isMainThread()) offGui = true;
        if (mode != sequencer::kSeqModeSong) return;
        songMeasures.push_back(measure);
        if (measure >= 1) QCoreApplication::quit();
    }
};

TEST_F(MainQueuePumpTest, TheRealEnginesReportMeasuresOnTheGuiThread) {
    const auto table = foundation::resourceDirectory() / "Noteweave.tbl";
    NW_REQUIRE_FILE(table.string(), "fluid-soundfont-gm");
    nw::testing::TestHome home;
    sequencer::MultiChannelAUPlayer::Dependencies engineDeps;
    engineDeps.driver = std::make_shared<platform::audio::NullDriver>();
    engineDeps.machineName = "x86_64";
    sequencer::MultiChannelAUPlayer engine(std::move(engineDeps));
    ASSERT_NE(engine.softToneGenerator(), nullptr);
    ASSERT_TRUE(engine.softToneGenerator()->hasCore()) << "the tone generator runs on " << table;
    EXPECT_EQ(engine.softToneGenerator()->waveDataPath(), table);
    sequencer::SequenceManager::Dependencies hubDeps;
    hubDeps.engine = &engine;
    auto hub = std::make_unique<sequencer::SequenceManager>(std::move(hubDeps));
    MeasureLog log;
    hub->setDelegate(&log);
    MainQueuePump pump;
    ASSERT_TRUE(hub->startWithPreCountMeasure(0));
    const double took = runLoop(5.0);
    hub->stop();
    hub->setDelegate(nullptr);
    ASSERT_GE(log.songMeasures.size(), 2u) << "measures reported within 5 s: " << log.songMeasures.size();
    EXPECT_EQ(log.songMeasures[0], 0);
    EXPECT_EQ(log.songMeasures.back(), 1);
    EXPECT_LT(took, 5.0);
    EXPECT_FALSE(log.offGui);
    hub.reset();
    pump.stop();
    dispatch::drainMainQueue();
}

}  // namespace
}  // namespace nw::app
