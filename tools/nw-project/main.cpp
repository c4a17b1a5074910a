// nw-project: a harness around the project file format.
//   nw-project new OUT.nwv1          a new project, stamped "2.0.0" as a save does
//   nw-project copy IN.nwv1 OUT.nwv1 decode a project file and archive it again
//   nw-project dump IN.nwv1          list what a project file holds
// Exit status 0 on success, 2 for bad usage, otherwise 1 with one line on
// standard error saying why (tools/common/Tool.h).
#include "model/ModelArchive.h"
#include "platform/foundation/AtomicFile.h"
#include "tools/common/Tool.h"
#include "tools/nw-project/ProjectDump.h"

#include <iostream>
#include <memory>
#include <string>

namespace {

using nw::foundation::ArchiveError;
using nw::model::Project;

constexpr nw::tools::ToolSpec kSpec{
    "nw-project", "nw-project new OUT | copy IN OUT | dump IN",
    "  new   write a new project, stamped as a save stamps it\n"
    "  copy  decode a project file and archive it again\n"
    "  dump  list the common model, every section and part, and the phrases and song blocks in use"};

std::shared_ptr<Project> load(const std::string& path) {
    std::string error;
    const auto bytes = nw::tools::readInputFile(path, &error);
    if (!bytes) {
        nw::tools::failure(kSpec, error);
        return nullptr;
    }
    ArchiveError archiveError = ArchiveError::None;
    auto project = nw::model::unarchiveModelData<Project>(*bytes, &archiveError);
    if (!project) nw::tools::failure(kSpec, "cannot decode " + path + ": " + nw::foundation::toString(archiveError));
    return project;
}

int save(const std::shared_ptr<const Project>& project, const std::string& path) {
    ArchiveError archiveError = ArchiveError::None;
    const auto bytes = nw::model::archivedModelData(project, &archiveError);
    if (!bytes)
        return nw::tools::failure(kSpec, "cannot archive " + path + ": " + nw::foundation::toString(archiveError));
    std::string error;
    return nw::foundation::writeFileAtomically(path, *bytes, &error) ? 0 : nw::tools::failure(kSpec, error);
}

int run(const nw::tools::Args& a) {
    nw::model::registerModelArchiveClasses();
    const std::string command = a.empty() ? "" : a[0];
    if (command == "new" && a.size() == 2) {
        auto project = std::make_shared<Project>();
        project->commonModel()->setFileVersion(std::string(nw::model::kProjectFileVersion));
        return save(project, a[1]);
    }
    if (command == "copy" && a.size() == 3) {
        auto project = load(a[1]);
        return project ? save(project, a[2]) : 1;
    }
    if (command == "dump" && a.size() == 2) {
        auto project = load(a[1]);
        if (!project) return 1;
        nw::tools::dumpProject(*project, std::cout);
        return 0;
    }
    if (command.empty()) return nw::tools::usageError(kSpec, "no command");
    if (command == "new" || command == "copy" || command == "dump")
        return nw::tools::usageError(kSpec, "wrong arguments for " + command);
    return nw::tools::usageError(kSpec, "unknown command '" + command + "'");
}

}  // namespace

int main(int argc, char** argv) { return nw::tools::runTool(kSpec, argc, argv, run); }
