// An engine on the offline driver with a silent test core, in a fresh home
// holding the test bundle: the set-up the engine tests share. dependencies()
// fills in the driver, the core and the machine; a test adds its doubles and
// starts the engine with play(). A test whose doubles are members of its own
// (destroyed before this base) resets `engine` in its destructor first.
#pragma once

#include <memory>
#include <string>

#include "platform/testing/TestHome.h"
#include "sequencer/audio/MultiChannelAUPlayer.h"
#include "TestCore.h"

namespace nw::sequencer::test {

struct OfflineEngine {
    testing::TestHome home;
    TestBundle bundle{home.root() / "bundle"};
    TestCoreFactory cores;
    std::shared_ptr<platform::audio::OfflineDriver> driver = std::make_shared<platform::audio::OfflineDriver>();
    std::unique_ptr<MultiChannelAUPlayer> engine;

    MultiChannelAUPlayer::Dependencies dependencies(const std::string& machine = "x86_64");
    // Builds the engine from `deps`, gives it `delegate` (when there is one)
    // and starts it playing.
    void play(MultiChannelAUPlayer::Dependencies deps, AudioUnitDelegate* delegate = nullptr);
};

}  // namespace nw::sequencer::test
