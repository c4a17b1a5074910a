#include "tools/nw-seq/ProjectLoading.h"

#include <vector>

#include "model/ModelArchive.h"
#include "model/ModelManager.h"
#include "platform/dispatch/Dispatch.h"
#include "tools/common/Tool.h"

namespace nw::tools::seq {

namespace {

using namespace nw::sequencer;

void makePhraseObjects(SequenceManager& hub) {
    model::ModelManager& mm = model::ModelManager::sharedManager();
    for (int slot = 0; slot < kPatternPhraseCount; ++slot) {
        const model::PhraseModel* m = mm.phraseModelAtIndex(slot);
        if (m && m->isValid()) hub.createPatternPhraseAtIndex(slot, std::nullopt);
    }
    for (int block = 0; block < kSongPhraseCount; ++block) {
        const model::SongPhraseModel* m = mm.songPhraseModelAtIndex(block);
        if (m && m->isValid()) hub.createSongPhraseAtIndex(block);
    }
    std::vector<std::int32_t> parts;
    for (int part = 0; part < kPartCount; ++part) parts.push_back(part);
    hub.updateDataOfSongTrackAtIndexArray(parts);
    hub.enableSongTrackPlaybackAtIndexArray(parts);
}

}  // namespace

std::shared_ptr<model::Project> readProjectFile(const std::string& path, std::string* error) {
    model::registerModelArchiveClasses();
    const auto bytes = readInputFile(path, error);
    if (!bytes) return nullptr;
    foundation::ArchiveError archiveError = foundation::ArchiveError::None;
    auto project = model::unarchiveModelData<model::Project>(*bytes, &archiveError);
    if (!project) *error = "cannot decode " + path + ": " + foundation::toString(archiveError);
    return project;
}

void loadProjectIntoHub(const model::Project& project, SequenceManager& hub) {
    model::ModelManager& mm = model::ModelManager::sharedManager();
    mm.registerAllObservers();
    project.copyProject(mm.project());
    hub.setBpm(static_cast<float>(mm.commonModel().tempo()));
    mm.appModel().setActiveSection(-1);
    mm.appModel().setActiveSection(0);
    makePhraseObjects(hub);
    dispatch::drainMainQueue();
}

}  // namespace nw::tools::seq
