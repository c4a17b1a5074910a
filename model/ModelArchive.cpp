/*
 * Fills the class registry that decoding draws on, and passes archive writing through to
 * KeyedArchiver. Only the decoding templates in the header call the registration; the two writing
 * functions do not.
 */
#include "model/ModelArchive.h"

#include "model/AppModel.h"

#include <mutex>

namespace nw::model {

void registerModelArchiveClasses() {
    static std::once_flag once;
    // Concurrent first callers wait here until registration has finished, so none goes on to
    // decode with a half-filled registry.
    std::call_once(once, [] {
        using foundation::registerArchivableClass;
        // The string is the registered name of the class: changing it would stop archives that
        // carry the old name from finding their class.
        registerArchivableClass<AppModel>("AppModel");
        registerArchivableClass<CommonModel>("CommonModel");
        registerArchivableClass<EffectModel>("EffectModel");
        registerArchivableClass<SectionModel>("SectionModel");
        registerArchivableClass<TrackModel>("TrackModel");
        registerArchivableClass<PhraseModel>("PhraseModel");
        registerArchivableClass<SongPhraseModel>("SongPhraseModel");
        registerArchivableClass<PhraseSet>("PhraseSet");
        // A decoded project starts without models: every one comes from the file.
        foundation::ArchiveClassRegistry::shared().registerClass(
            "Project", [] { return std::make_shared<Project>(Project::Bare{}); });
    });
}

std::optional<plist::Data> archivedModelData(const std::shared_ptr<const foundation::Archivable>& root,
                                             foundation::ArchiveError* error) {
    return foundation::KeyedArchiver::archivedData(root, error);
}

bool archiveModelFile(const std::shared_ptr<const foundation::Archivable>& root, const std::filesystem::path& path,
                      foundation::ArchiveError* error) {
    return foundation::KeyedArchiver::archiveRootObject(root, path, error);
}

}  // namespace nw::model
