// A fresh project in the shared model manager with its models observed (as
// the app's start-up does, once per process), so that the hub hears them;
// another fresh project when it goes, for the next test.
#pragma once

#include "model/ModelManager.h"

namespace nw::sequencer::test {

struct ObservedProject {
    ObservedProject() {
        static const bool observed = [] {
            model::ModelManager::sharedManager().registerAllObservers();
            return true;
        }();
        (void)observed;
        model::ModelManager::sharedManager().newProject();
    }
    ~ObservedProject() { model::ModelManager::sharedManager().newProject(); }
    ObservedProject(const ObservedProject&) = delete;
    ObservedProject& operator=(const ObservedProject&) = delete;
};

}  // namespace nw::sequencer::test
