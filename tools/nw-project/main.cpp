// nw-project: a harness around the project file format.
//   nw-project new OUT.nwv1          a new project, stamped "2.0.0" as a save does
//   nw-project copy IN.nwv1 OUT.nwv1 decode a project file and archive it again
//   nw-project dump IN.nwv1          list what a project file holds
//   nw-project check IN.nwv1         the availability code and the store error it becomes
//   nw-project save NAME IN.nwv1     IN copied into the live project, saved as NAME in Documents
//   nw-project save-loop NAME A B    saves A and B in turn as NAME until killed
//   nw-project resume                the start-up restore of the working copy, then its dump
//   nw-project put-phrase P S PART F a MIDI file's music as section S's phrase of PART in project P
// The home (Documents, the settings file) is NOTEWEAVE_HOME's.
// Exit status 0 on success, 2 for bad usage, otherwise 1 with one line on
// standard error saying why (tools/common/Tool.h).
#include "content/AppPurchaseManager.h"
#include "content/ContentsManager.h"
#include "model/ModelArchive.h"
#include "model/ModelManager.h"
#include "sequencer/audio/InstalledUnits.h"
#include "model/store/FileManager.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Paths.h"
#include "tools/common/Tool.h"
#include "tools/nw-project/ProjectDump.h"
#include "tools/nw-project/PutPhrase.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

namespace {

using nw::foundation::ArchiveError;
using nw::model::Project;

// Runs one subcommand per process: main hands run to runTool, and run registers the archive
// classes before anything is decoded, then picks a command by its name and its argument count
// together. The commands new, copy, dump and put-phrase work on Project objects of their own
// through load and save. The commands check, save, save-loop and resume go through the
// process-wide ModelManager and FileManager, which wireStore has to set up first. Failures are
// reported through nw::tools with kSpec, and the status that comes back is passed up as the exit
// status.
constexpr nw::tools::ToolSpec kSpec{
    "nw-project", "nw-project new OUT | copy IN OUT | dump IN | check IN | save NAME IN | save-loop NAME A B | resume | "
                  "put-phrase PROJECT SECTION PART FILE.mid",
    "  new        write a new project, stamped as a save stamps it\n"
    "  copy       decode a project file and archive it again\n"
    "  dump       list the common model, every section and part, and the phrases and song blocks in use\n"
    "  check      print the availability code of a project and the store error it becomes; exit 1 unless 0\n"
    "  save       copy IN into the live project and save it as NAME in Documents (NOTEWEAVE_HOME)\n"
    "  save-loop  save A and B in turn as NAME until killed; a line as each temporary opens, one after each save\n"
    "  resume     load the settings and restore the working copy as the start-up does, then dump it\n"
    "  put-phrase store the MIDI file's notes and controls (format 0 or 1, all tracks merged) as the phrase of\n"
    "             PART (0-7) in SECTION (0-25), its length the music's rounded up to whole measures; the\n"
    "             project file is rewritten in place"};

// A null result means the failure has already been reported, so callers return 1 and print nothing
// more. The value of failure() is dropped here because a pointer is returned instead of a status.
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

// The whole archive is built in memory before the write starts, so a project that cannot be
// archived leaves the file at `path` untouched. That matters to put-phrase, where `path` is the
// file the project came from.
int save(const std::shared_ptr<const Project>& project, const std::string& path) {
    ArchiveError archiveError = ArchiveError::None;
    const auto bytes = nw::model::archivedModelData(project, &archiveError);
    if (!bytes)
        return nw::tools::failure(kSpec, "cannot archive " + path + ": " + nw::foundation::toString(archiveError));
    std::string error;
    return nw::foundation::writeFileAtomically(path, *bytes, &error) ? 0 : nw::tools::failure(kSpec, error);
}

using nw::model::ModelManager;
using nw::model::store::FileManager;

// The default takes every code but 0, -1 and -2; a missing file, for one, gives -3 and prints as
// "no project".
const char* availabilityName(std::int32_t code) {
    switch (code) {
        case 0: return "available";
        case -1: return "content missing";
        case -2: return "newer version";
        default: return "no project";
    }
}

// The store and the model wired as the app wires them, without a sequencer.
bool wireStore() {
    std::string error;
    // Comes first, so that a home that cannot be laid out ends the command before the manager is
    // given anything.
    if (!nw::foundation::ensureHomeLayout(&error)) {
        nw::tools::failure(kSpec, error);
        return false;
    }
    ModelManager& mm = ModelManager::sharedManager();
    // The deleter does nothing because the catalog is the shared ContentsManager, which this
    // pointer does not own; the default deleter would delete the singleton on the last release.
    mm.setContentCatalog(std::shared_ptr<const nw::model::ContentCatalog>(
        &nw::content::ContentsManager::sharedManager(), [](const nw::model::ContentCatalog*) {}));
    // A part naming a hosted unit this machine lacks loses the name on load.
    mm.setInstalledUnitLookup(std::make_shared<nw::sequencer::InstalledUnits>());
    // Passed as a function, so the folder is looked up when the store asks for it and not fixed at
    // this point.
    FileManager::setInstalledProjectsDirectory(
        [] { return nw::content::AppPurchaseManager::sharedManager().downloadedItemDirectoryPathForType(0); });
    FileManager::installModelHooks();
    return true;
}

// The file goes through the manager's temporary project and not through load(), so a file that is
// missing is a result and not a failure: it prints "-3 no project (1)" on standard output and
// exits 1. The code has to be read before the temporary project is released.
int check(const std::string& path) {
    if (!wireStore()) return 1;
    ModelManager& mm = ModelManager::sharedManager();
    mm.createTemporaryProjectWithFilePath(path);
    const std::int32_t code = mm.checkAvailabilityOfTemporaryProject();
    mm.releaseTemporaryProject();
    std::cout << code << " " << availabilityName(code) << " (" << FileManager::errorForAvailability(code) << ")\n";
    // Output may sit in the buffer until the flush, so the stream state is tested only after it.
    std::cout.flush();
    if (!std::cout) return nw::tools::failure(kSpec, "cannot write to standard output");
    return code == 0 ? 0 : 1;
}

// Needs wireStore to have run. The store's save takes a name and a location but no project, so the
// content is first copied over the live project; `project` itself is left as it was.
int saveAs(const std::string& name, const Project& project) {
    project.copyProject(ModelManager::sharedManager().project());
    std::int32_t error = 0;
    if (!FileManager::saveProjectFileWithName(name, nw::model::kLocationDocuments, &error)) {
        // The store may give no path for the name; the message then falls back to the bare name.
        const auto path = FileManager::projectFilePathWithName(name, nw::model::kLocationDocuments);
        return nw::tools::failure(kSpec, "cannot save " + (path ? path->string() : name) + ": store error " +
                                             std::to_string(error));
    }
    return 0;
}

void announceTemporary(const std::filesystem::path& temporary) {
    std::printf("open %s\n", temporary.filename().c_str());
    // Output to a pipe is held back in blocks, so without the flush a reader would learn of the
    // temporary long after it was opened.
    std::fflush(stdout);
}

// Both inputs are decoded before the store is wired, so a bad A or B ends the command before
// anything is saved. The loop has no successful end: it returns only when a save or the output
// fails.
int saveLoop(const std::string& name, const std::string& a, const std::string& b) {
    auto first = load(a);
    if (!first) return 1;
    auto second = load(b);
    if (!second || !wireStore()) return 1;
    nw::foundation::setTemporaryFileObserver(announceTemporary);
    for (std::uint64_t n = 0;; ++n) {
        // Even rounds save A and odd rounds B, so n = 0 prints "saved A" and n = 1 "saved B".
        if (int rc = saveAs(name, n % 2 == 0 ? *first : *second)) return rc;
        // printf may only fill the buffer, and a broken output then shows at the flush, so both
        // results are tested.
        if (std::printf("saved %s\n", n % 2 == 0 ? "A" : "B") < 0 || std::fflush(stdout) != 0)
            return nw::tools::failure(kSpec, "cannot write to standard output");
    }
}

// Only step 1 reports whether the working copy could be restored; steps 2 to 4 run in order once
// it has. The dump then shows the live project, not a fresh decode of the file.
int resume() {
    if (!wireStore()) return 1;
    ModelManager& mm = ModelManager::sharedManager();
    mm.loadAppModel();
    if (!mm.loadActiveProject_Step1()) {
        const auto path = FileManager::projectFilePathWithName(std::string(nw::model::kEditingFileName), 2);
        return nw::tools::failure(kSpec, "cannot restore the working copy " + (path ? path->string() : "") +
                                             ": missing or refused");
    }
    mm.loadActiveProject_Step2();
    mm.loadActiveProject_Step3();
    mm.loadActiveProject_Step4();
    nw::tools::dumpProject(mm.project(), std::cout);
    std::cout.flush();
    if (!std::cout) return nw::tools::failure(kSpec, "cannot write to standard output");
    return 0;
}

// A whole number from `low` to `high`, or nothing.
std::optional<int> numberIn(const std::string& text, int low, int high) {
    int v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // Empty text and a number too large for int set `ec`; "5x" stops at the x and fails the end
    // test; "-1" parses and falls to the range test.
    if (ec != std::errc() || end != text.data() + text.size() || v < low || v > high) return std::nullopt;
    return v;
}

// The slot numbers are checked before any file is read, so bad ones exit 2 even if the project is
// missing. Writing comes last, so every earlier refusal leaves the project file as it was. The
// limits 25 and 7 give slot 7 + 25 × 8 = 207, the last of the 208 phrases.
int putPhraseCommand(const std::string& projectPath, const std::string& sectionText, const std::string& partText,
                     const std::string& midiPath) {
    const auto section = numberIn(sectionText, 0, 25);
    if (!section) return nw::tools::usageError(kSpec, "SECTION must be 0-25, not '" + sectionText + "'");
    const auto part = numberIn(partText, 0, 7);
    if (!part) return nw::tools::usageError(kSpec, "PART must be 0-7, not '" + partText + "'");
    auto project = load(projectPath);
    if (!project) return 1;
    std::string error;
    const auto bytes = nw::tools::readInputFile(midiPath, &error);
    if (!bytes) return nw::tools::failure(kSpec, error);
    // The measure comes from the project's common time signature, not from the MIDI file: in a 3/4
    // project it is 3 beats, so music that ends on beat 1 makes a phrase of 3 beats.
    const double measure = ModelManager::measureLengthOfTimeSignatureIndex(project->commonModel()->commonTimeSig());
    const auto phrase = nw::tools::project::phraseFromMidiFile(*bytes, measure, &error);
    if (!phrase) return nw::tools::failure(kSpec, midiPath + ": " + error);
    // The phrase is named after the file without folder or extension: "tune.mid" gives "tune".
    nw::tools::project::putPhrase(*project, *section, *part, *phrase, std::filesystem::path(midiPath).stem().string());
    return save(project, projectPath);
}

int run(const nw::tools::Args& a) {
    nw::model::registerModelArchiveClasses();
    const std::string command = a.empty() ? "" : a[0];
    if (command == "check" && a.size() == 2) return check(a[1]);
    if (command == "save" && a.size() == 3) {
        auto project = load(a[2]);
        // wireStore runs only if IN could be decoded.
        return project && wireStore() ? saveAs(a[1], *project) : 1;
    }
    if (command == "save-loop" && a.size() == 4) return saveLoop(a[1], a[2], a[3]);
    if (command == "resume" && a.size() == 1) return resume();
    if (command == "new" && a.size() == 2) {
        auto project = std::make_shared<Project>();
        // Stamped here because this save() archives straight to the path and does not pass through
        // the store.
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
    if (command == "put-phrase" && a.size() == 5) return putPhraseCommand(a[1], a[2], a[3], a[4]);
    if (command.empty()) return nw::tools::usageError(kSpec, "no command");
    // Reached by a known name with the wrong argument count. A new command needs its name here as
    // well as its branch above, or its misuse is reported as an unknown command.
    if (command == "new" || command == "copy" || command == "dump" || command == "check" || command == "save" ||
        command == "save-loop" || command == "resume" || command == "put-phrase")
        return nw::tools::usageError(kSpec, "wrong arguments for " + command);
    return nw::tools::usageError(kSpec, "unknown command '" + command + "'");
}

}  // namespace

int main(int argc, char** argv) { return nw::tools::runTool(kSpec, argc, argv, run); }
