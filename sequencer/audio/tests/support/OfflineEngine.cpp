/*
 * Splits the set-up in two, so that a test can alter what dependencies() returns before play()
 * moves it into a new engine.
 */
#include "OfflineEngine.h"

namespace nw::sequencer::test {

MultiChannelAUPlayer::Dependencies OfflineEngine::dependencies(const std::string& machine) {
    MultiChannelAUPlayer::Dependencies deps;
    deps.driver = driver;
    deps.toneGenerator = cores.factory();
    deps.machineName = machine;
    return deps;
}

void OfflineEngine::play(MultiChannelAUPlayer::Dependencies deps, AudioUnitDelegate* delegate) {
    engine = std::make_unique<MultiChannelAUPlayer>(std::move(deps));
    // Set before playing starts, so the delegate is there from the first cycle.
    if (delegate != nullptr) engine->setAuDelegate(delegate);
    engine->playAudioUnit();
}

}  // namespace nw::sequencer::test
