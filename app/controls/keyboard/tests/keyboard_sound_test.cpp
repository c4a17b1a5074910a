// A key of the simple keyboard pressed through QTest sounds through the
// real chain: the app's MIDI sender, the sequencer hub and the audio engine
// with the app's tone generator on the build's wave table, on the offline
// driver. The mix is silent before the press and loud while the key is
// held; under the mixdown recorder the same press leaves a WAVE file whose
// RMS the system python measures.
#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <thread>

#include "app/controls/keyboard/KeyboardView.h"
#include "app/shell/testing/WidgetTestApp.h"
#include "midi/NoteweaveMidiSender.h"
#include "model/AppModel.h"
#include "model/ModelManager.h"
#include "platform/audio/AudioDriver.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Paths.h"
#include "platform/testing/Process.h"
#include "platform/testing/TestHome.h"
#include "sequencer/audio/AudioMixdownRecorder.h"
#include "sequencer/audio/MixdownWriter.h"
#include "sequencer/audio/MultiChannelAUPlayer.h"
#include "sequencer/hub/SequenceManager.h"

namespace nw::app {
namespace {

namespace fs = std::filesystem;

// The loudest sample of the last cycle, in dBFS (8.24 full scale is 0 dBFS).
double lastCyclePeakDb(const platform::audio::OfflineDriver& driver) {
    double peak = 0;
    for (const auto* side : {&driver.left(), &driver.right()})
        for (std::uint32_t i = 0; i < driver.lastFrames(); ++i)
            peak = std::max(peak, std::abs(static_cast<double>((*side)[i])) / double(1 << 24));
    return peak > 0 ? 20 * std::log10(peak) : -std::numeric_limits<double>::infinity();
}

class KeyboardSoundTest : public testing::WidgetTest {
protected:
    void SetUp() override {
        NW_REQUIRE_FILE((foundation::resourceDirectory() / "Noteweave.tbl").string(),
                        "the build's wave table (nw-wave-table, from fluid-soundfont-gm)");
        sequencer::MultiChannelAUPlayer::Dependencies engineDeps;
        engineDeps.driver = driver_;
        engine_ = std::make_unique<sequencer::MultiChannelAUPlayer>(std::move(engineDeps));
        sequencer::SequenceManager::Dependencies hubDeps;
        hubDeps.engine = engine_.get();
        hubDeps.startAudio = false;
        hub_ = std::make_unique<sequencer::SequenceManager>(std::move(hubDeps));
        sequencer::SequenceManager::setSharedManagerForTesting(hub_.get());
        engine_->playAudioUnit();
        // The test gives the sender its accelerometer updates, one per cycle.
        sender().stopMonitoringMotion();
        model::ModelManager::sharedManager().appModel().setCrTrack(0);
        root_ = std::make_unique<QWidget>();
        root_->resize(1024, 300);
        root_->show();
        keyboard_ = new KeyboardView(QRect(0, 20, 1024, 240), KeyboardViewTypeSimple, root_.get());
        keyboard_->show();
        keyboard_->setContentOffset(QPointF(keyboard_->key(60)->x() - 300, 0));
    }
    void TearDown() override {
        root_.reset();
        sender().dequeueAllMidiMessages();
        sequencer::SequenceManager::setSharedManagerForTesting(nullptr);
        hub_.reset();
        engine_.reset();
        dispatch::drainMainQueue();
        testing::WidgetTest::TearDown();
    }
    static sequencer::MidiSender& sender() { return midi::NoteweaveMidiSender::midiSender(); }

    // One cycle: the sender's update, the render, the main queue's turn.
    double cycle() {
        sender().motionDidUpdateWithData({});
        EXPECT_TRUE(driver_->renderCycles(1));
        time_.advance(kCycleSeconds, kCycleSeconds);
        return lastCyclePeakDb(*driver_);
    }
    double loudest(int cycles) {
        double peak = -std::numeric_limits<double>::infinity();
        for (int i = 0; i < cycles; ++i) peak = std::max(peak, cycle());
        return peak;
    }
    QPoint key60() const {
        const QRect g = keyboard_->key(60)->geometry();
        return keyboard_->contentView()->mapTo(root_.get(), QPoint(g.center().x(), g.bottom() - 10));
    }
    void press() { QTest::touchEvent(root_.get(), testing::testTouchScreen()).press(0, key60()); }
    void lift() { QTest::touchEvent(root_.get(), testing::testTouchScreen()).release(0, key60()); }

    static constexpr double kCycleSeconds = 256.0 / 44100.0;
    nw::testing::TestHome home_;
    testing::ManualMainClock time_;
    std::shared_ptr<platform::audio::OfflineDriver> driver_ = std::make_shared<platform::audio::OfflineDriver>();
    std::unique_ptr<sequencer::MultiChannelAUPlayer> engine_;
    std::unique_ptr<sequencer::SequenceManager> hub_;
    std::unique_ptr<QWidget> root_;
    KeyboardView* keyboard_ = nullptr;
};

TEST_F(KeyboardSoundTest, APressedKeySoundsInTheMixWhileHeldAndIsSilentBefore) {
    EXPECT_LT(loudest(40), -90.0) << "silent before the press";
    press();
    ASSERT_TRUE(keyboard_->isKeySounding(60));
    EXPECT_GT(loudest(35), -30.0) << "while held (0.2 s)";
    lift();
    EXPECT_FALSE(keyboard_->isKeySounding(60));
}

TEST_F(KeyboardSoundTest, APressUnderTheMixdownRecorderLeavesAnAudibleWaveFile) {
    NW_REQUIRE_PYTHON("wave");
    const fs::path dir = home_.root() / "audio";
    fs::create_directories(dir);
    sequencer::AudioMixdownRecorder::Dependencies deps;
    deps.engine = engine_.get();
    deps.clock = &platform::clock();
    sequencer::AudioMixdownRecorder recorder(deps);
    recorder.setAudioDirectoryPath(dir);
    ASSERT_TRUE(recorder.startRecording());
    dispatch::drainMainQueue();
    press();
    for (int i = 0; i < 120 && recorder.isRecording(); ++i) {
        cycle();
        // The writer drains the ring on its own thread: let it keep up.
        while (engine_->mixdownQueuedFrames() > sequencer::MixdownWriter::kRingFrames / 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    lift();
    for (int i = 0; i < 10; ++i) cycle();
    ASSERT_TRUE(recorder.isRecording());
    recorder.stopRecordingForReason(sequencer::kMixdownStopByUser);
    dispatch::drainMainQueue();
    const fs::path wav = dir / sequencer::AudioMixdownRecorder::kTemporaryFileName;
    ASSERT_TRUE(fs::exists(wav));
    const auto rms = nw::testing::runPython(R"(
import math, struct, sys, wave
with wave.open(sys.argv[1], 'rb') as w:
    assert w.getsampwidth() == 2, w.getsampwidth()
    data = w.readframes(w.getnframes())
samples = struct.unpack('<%dh' % (len(data) // 2), data)
rms = math.sqrt(sum(s * s for s in samples) / max(1, len(samples))) / 32768.0
print('%.2f' % (20 * math.log10(rms) if rms > 0 else -999))
)",
                                            {wav.string()});
    ASSERT_EQ(rms.exitCode, 0) << rms.err;
    EXPECT_GT(std::stod(rms.out), -40.0) << "RMS " << rms.out;
}

}  // namespace
}  // namespace nw::app
