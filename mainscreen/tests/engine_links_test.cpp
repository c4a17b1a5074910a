// The screen's links to the engines on the real shared hub, audio engine
// and mixdown recorder: made before the engines, the screen makes none of
// them (so the dependencies the launch names afterwards still take), links
// them once they started, and lets go of them again when it goes.
#include "mainscreen/EngineLinks.h"

#include "platform/audio/AudioDriver.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/testing/TestHome.h"
#include "sequencer/audio/AudioMixdownRecorder.h"
#include "sequencer/audio/MultiChannelAUPlayer.h"
#include "sequencer/hub/SequenceManager.h"
#include "support/TestCore.h"

#include <gtest/gtest.h>

#include <memory>

namespace nw::mainscreen {
namespace {

using sequencer::AudioMixdownRecorder;
using sequencer::MultiChannelAUPlayer;
using sequencer::SequenceManager;

struct HubDelegate : sequencer::SequenceManagerDelegate {
    void sequenceManagerReceiveControlChange(SequenceManager&, std::uint8_t, std::uint8_t, std::uint8_t) override {}
    void sequenceManagerReceivePitchBend(SequenceManager&, std::uint8_t, std::uint8_t, std::uint8_t) override {}
};

struct RecorderDelegate : sequencer::AudioMixdownRecorderDelegate {
    void audioMixdownRecorderDidStartRecording(AudioMixdownRecorder&) override {}
    void audioMixdownRecorder(AudioMixdownRecorder&, std::int32_t, const std::string&) override {}
    void audioMixdownRecorderDidCancelRecording(AudioMixdownRecorder&) override {}
};

// Runs in a process of its own (as every test under ctest): the shared
// instances are made once per process.
TEST(EngineLinks, MadeBeforeTheEnginesTheScreenMakesNoneUntilTheyStart) {
    dispatch::markMainThread();
    nw::testing::TestHome home;
    sequencer::test::TestBundle bundle{home.root() / "bundle"};
    HubDelegate hubDelegate;
    RecorderDelegate recorderDelegate;
    const auto documents = home.home() / "Documents";
    EngineLinks::Delegates delegates{&hubDelegate, &recorderDelegate, documents};

    auto links = std::make_unique<EngineLinks>(delegates);
    // A screen that goes before the engines start lets go of nothing.
    std::make_unique<EngineLinks>(delegates).reset();
    EXPECT_FALSE(links->enginesStarted());
    EXPECT_EQ(links->hub(), nullptr);
    EXPECT_EQ(links->recorder(), nullptr);

    // The launch names the engines' neighbours only after the screen exists.
    sequencer::test::TestCoreFactory cores;
    auto driver = std::make_shared<platform::audio::OfflineDriver>();
    MultiChannelAUPlayer::Dependencies engineDeps;
    engineDeps.driver = driver;
    engineDeps.toneGenerator = cores.factory();
    engineDeps.machineName = "x86_64";
    MultiChannelAUPlayer::setInstanceDependencies(engineDeps);
    SequenceManager::Dependencies hubDeps;
    hubDeps.startAudio = false;
    SequenceManager::setSharedDependencies(hubDeps);

    links->enginesDidStart();
    // Made only now, so they took what the launch named.
    EXPECT_EQ(MultiChannelAUPlayer::instance().driver(), driver.get());
    EXPECT_EQ(&SequenceManager::sharedManager().auPlayer(), &MultiChannelAUPlayer::instance());
    EXPECT_EQ(links->hub(), &SequenceManager::sharedManager());
    EXPECT_EQ(links->recorder(), &AudioMixdownRecorder::sharedRecorder());
    EXPECT_EQ(SequenceManager::sharedManager().delegate(), &hubDelegate);
    EXPECT_EQ(AudioMixdownRecorder::sharedRecorder().delegate(), &recorderDelegate);
    EXPECT_EQ(AudioMixdownRecorder::sharedRecorder().audioDirectoryPath(), documents);

    // A second start links nothing again, and a delegate someone else set
    // since stays theirs.
    HubDelegate other;
    SequenceManager::sharedManager().setDelegate(&other);
    links->enginesDidStart();
    EXPECT_EQ(SequenceManager::sharedManager().delegate(), &other);
    links.reset();
    EXPECT_EQ(SequenceManager::sharedManager().delegate(), &other);
    EXPECT_EQ(AudioMixdownRecorder::sharedRecorder().delegate(), nullptr);
    SequenceManager::sharedManager().setDelegate(nullptr);
    dispatch::drainMainQueue();
}

}  // namespace
}  // namespace nw::mainscreen
