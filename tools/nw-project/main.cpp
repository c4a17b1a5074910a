// nw-project: a harness around the project file format.
//   nw-project new OUT.nwv1          a new project, stamped "2.0.0" as a save does
//   nw-project copy IN.nwv1 OUT.nwv1 decode a project file and archive it again
//   nw-project dump IN.nwv1          list what a project file holds
// Exit status 0 on success; otherwise 1 (2 for bad usage) with one line on
// standard error saying why.
#include "model/ModelArchive.h"
#include "tools/nw-project/ProjectDump.h"

#include <iostream>
#include <memory>
#include <string>

namespace {

using nw::foundation::ArchiveError;
using nw::model::Project;

int usage() {
    std::cerr << "usage: nw-project new OUT | copy IN OUT | dump IN\n";
    return 2;
}

std::shared_ptr<Project> load(const std::string& path) {
    ArchiveError error = ArchiveError::None;
    auto project = nw::model::unarchiveModelFile<Project>(path, &error);
    if (!project) std::cerr << "nw-project: cannot decode " << path << ": " << nw::foundation::toString(error) << "\n";
    return project;
}

int save(const std::shared_ptr<const Project>& project, const std::string& path) {
    ArchiveError error = ArchiveError::None;
    if (nw::model::archiveModelFile(project, path, &error)) return 0;
    std::cerr << "nw-project: cannot write " << path << ": " << nw::foundation::toString(error) << "\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    nw::model::registerModelArchiveClasses();
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "new" && argc == 3) {
        auto project = std::make_shared<Project>();
        project->commonModel()->setFileVersion(std::string(nw::model::kProjectFileVersion));
        return save(project, argv[2]);
    }
    if (command == "copy" && argc == 4) {
        auto project = load(argv[2]);
        return project ? save(project, argv[3]) : 1;
    }
    if (command == "dump" && argc == 3) {
        auto project = load(argv[2]);
        if (!project) return 1;
        nw::tools::dumpProject(*project, std::cout);
        return std::cout.good() ? 0 : 1;
    }
    return usage();
}
