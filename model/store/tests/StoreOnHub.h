// The store's checks on the real hub: a hub on the offline engine (the hub
// tests' fixture) wired into the store as the app wires it, the live model
// observed (for the fixture's life) and a catalogue that lists every voice.
// Main thread.
#pragma once

#include "model/ModelManager.h"
#include "model/store/FileManager.h"
#include "model/store/HubStoreSequencer.h"
#include "model/tests/ModelFakes.h"
#include "platform/dispatch/Dispatch.h"
#include "support/HubFixture.h"

namespace nw::model::store::testing {

// A hub on the offline engine wired into the store as the app wires it, with
// the live model observed.
struct StoreOnHub : sequencer::test::HubFixture {
    ModelManager& mm = ModelManager::sharedManager();
    std::shared_ptr<model::testing::FakeCatalog> catalog = std::make_shared<model::testing::FakeCatalog>();
    explicit StoreOnHub(std::shared_ptr<sequencer::StyleRenderer> renderer = nullptr) : sequencer::test::HubFixture(std::move(renderer)) {
        // Observed for this fixture's life only: a test after it finds the
        // model as unobserved as the store's other tests expect.
        mm.registerAllObservers();
        sequencer::SequenceManager::setSharedManagerForTesting(hub.get());
        FileManager::setSequencer(std::make_shared<HubStoreSequencer>(hub.get()));
        FileManager::installModelHooks();
        mm.setContentCatalog(catalog);
        std::filesystem::create_directories(*FileManager::documentsDirectoryPath());
        mm.newProject();
        dispatch::drainMainQueue();
        sequencer::test::drainQueue(*engine, 0);
    }
    ~StoreOnHub() {
        hub->stop();
        mm.newProject();
        mm.appModel().setIsEditing(false);  // the edits made here leave no mark on later tests
        mm.unregisterAllObservers();
        FileManager::setSequencer(nullptr);
        mm.setProjectStoreHooks(nullptr);
        mm.setContentCatalog(nullptr);
        sequencer::SequenceManager::setSharedManagerForTesting(nullptr);
    }
    void playTo(std::uint32_t tick) {
        for (int i = 0; i < 20000 && hub->pattSeq()->seqPositionTick() < tick; ++i) {
            cycles(1);
            dispatch::drainMainQueue();
        }
    }
};

}  // namespace nw::model::store::testing
