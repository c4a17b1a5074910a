#include "tools/nw-seq/ProjectLoading.h"

#include "model/ModelArchive.h"
#include "model/ModelManager.h"
#include "model/store/HubStoreSequencer.h"
#include "platform/dispatch/Dispatch.h"
#include "tools/common/Tool.h"

namespace nw::tools::seq {

std::shared_ptr<model::Project> readProjectFile(const std::string& path, std::string* error) {
    model::registerModelArchiveClasses();
    const auto bytes = readInputFile(path, error);
    if (!bytes) return nullptr;
    foundation::ArchiveError archiveError = foundation::ArchiveError::None;
    auto project = model::unarchiveModelData<model::Project>(*bytes, &archiveError);
    if (!project) *error = "cannot decode " + path + ": " + foundation::toString(archiveError);
    return project;
}

void loadProjectIntoHub(const model::Project& project, sequencer::SequenceManager& hub) {
    model::ModelManager& mm = model::ModelManager::sharedManager();
    mm.registerAllObservers();
    project.copyProject(mm.project());
    hub.setBpm(static_cast<float>(mm.commonModel().tempo()));
    mm.appModel().setActiveSection(-1);
    mm.appModel().setActiveSection(0);
    // The objects are made as a project load's did-load step makes them.
    model::store::HubStoreSequencer(&hub).updateAndEnableSongTracks({0, 1, 2, 3, 4, 5, 6, 7});
    dispatch::drainMainQueue();
}

}  // namespace nw::tools::seq
