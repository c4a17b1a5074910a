/*
 * Builds a sequencer hub with a song loaded and no sound, and takes it down again. The engine
 * comes first because the hub keeps a raw pointer to it, and the hub is made the shared one before
 * the model's observers are registered and the project is built. The destructor goes the other
 * way, ending with the engine, which is destroyed as a member after the body.
 */
#include "support/LoadedHub.h"

#include <gtest/gtest.h>

#include "model/ModelManager.h"
#include "model/store/HubStoreSequencer.h"
#include "platform/audio/AudioDriver.h"
#include "platform/dispatch/Dispatch.h"
#include "sequencer/testing/SourcePatternRenderer.h"
#include "support/ExportProjectFixture.h"

namespace nw::content::views::test {

LoadedHub::LoadedHub() {
    dispatch::markMainThread();
    sequencer::MultiChannelAUPlayer::Dependencies engineDeps;
    engineDeps.driver = std::make_shared<platform::audio::OfflineDriver>();
    engineDeps.toneGenerator.create = [](const TgWaveConfig*) -> CKsynIF* { return nullptr; };
    engineDeps.machineName = "x86_64";
    engine_ = std::make_unique<sequencer::MultiChannelAUPlayer>(std::move(engineDeps));
    sequencer::SequenceManager::Dependencies hubDeps;
    hubDeps.engine = engine_.get();
    hubDeps.startAudio = false;
    hubDeps.renderer = std::make_shared<sequencer::testing::SourcePatternRenderer>();
    hub_ = std::make_unique<sequencer::SequenceManager>(std::move(hubDeps));
    sequencer::SequenceManager::setSharedManagerForTesting(hub_.get());

    model::ModelManager& mm = model::ModelManager::sharedManager();
    mm.registerAllObservers();
    EXPECT_TRUE(sequencer::test::buildExportProject());
    hub_->setBpm(static_cast<float>(mm.commonModel().tempo()));
    // Passing through -1 makes the following 0 a change of section even if section 0 was active
    // already.
    mm.appModel().setActiveSection(-1);
    mm.appModel().setActiveSection(0);
    model::store::HubStoreSequencer(hub_.get()).updateAndEnableSongTracks({0, 1, 2, 3, 4, 5, 6, 7});
    dispatch::drainMainQueue();
}

LoadedHub::~LoadedHub() {
    model::ModelManager::sharedManager().newProject();
    // The shared pointer is cleared before the hub is destroyed, so that it never points at a dead
    // hub.
    sequencer::SequenceManager::setSharedManagerForTesting(nullptr);
    hub_.reset();
    dispatch::drainMainQueue();
}

}  // namespace nw::content::views::test
