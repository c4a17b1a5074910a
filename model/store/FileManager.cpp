/*
 * Finds, loads, saves, renames, deletes and moves project files in the bundle, the documents
 * folder and the cloud. projectFilePathWithName turns a name and a location into a path, and
 * ModelManager reads and writes the content. A load checks the file first, then runs between
 * projectWillLoad, which silences the sequencer, and projectDidLoad, which selects a track and
 * section and sends the voices. The cloud, the sequencer and the installed projects folder are set
 * from outside and held in one shared wiring object, so they should be in place before the methods
 * that use them run.
 */
#include "model/store/FileManager.h"

#include "model/AppUtility.h"
#include "model/ModelManager.h"
#include "model/store/FileNames.h"
#include "model/store/StoreUtility.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/TextEncoding.h"

#include <algorithm>
#include <system_error>

namespace nw::model::store {

namespace {
constexpr const char* kExtension = "nwv1";

// What the app plugs in from outside. The cloud is never null, since NoCloudAccount stands in when
// there is none; the other three may be empty and are tested before use.
struct Wiring {
    std::function<std::optional<std::filesystem::path>()> installedProjects;
    std::shared_ptr<CloudStore> cloud = std::make_shared<NoCloudAccount>();
    std::shared_ptr<StoreSequencer> sequencer;
    std::function<void()> voicePackReset;
};
// Made on first use, so a setter can run early without depending on the order in which static
// objects of different files are built.
Wiring& wiring() {
    static Wiring w;
    return w;
}

ModelManager& mm() { return ModelManager::sharedManager(); }

// Sets the code and gives the matching bool in one step, true for kFileErrorNone alone. Callers
// that do not care about the reason may pass null.
bool answer(std::int32_t* error, std::int32_t code) {
    if (error) *error = code;
    return code == kFileErrorNone;
}

// With an error_code the query does not throw for a file system error; a path that cannot be
// examined counts as not there.
bool fileExists(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

std::string withExtension(const std::string& name) { return name + "." + kExtension; }

bool hasProjectExtension(const std::filesystem::path& entry) {
    std::string ext = entry.extension().string();
    // The extension includes its dot, so a match has 5 characters. Case is ignored: "Song.NWV1" is
    // listed too.
    if (ext.size() != 5) return false;
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes outside ASCII can be.
    for (std::size_t i = 1; i < ext.size(); ++i) ext[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(ext[i])));
    return ext == ".nwv1";
}

// The project files of one folder, in the order the folder lists them.
std::vector<plist::Dictionary> listFolder(const std::filesystem::path& folder, std::int64_t location) {
    std::vector<plist::Dictionary> out;
    std::error_code ec;
    // A folder that cannot be opened gives an empty list, and an error while stepping ends the
    // list with what was found so far.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::filesystem::path& p = it->path();
        const std::string file = p.filename().string();
        if (file.empty() || file[0] == '.' || !hasProjectExtension(p)) continue;
        // A file system may hand back an accented letter as a letter plus a separate accent. Names
        // are brought to the composed form so that they compare equal to the same name written the
        // other way; one that cannot be converted is left out.
        auto name = foundation::precomposedText(p.stem().string());
        if (!name) continue;
        out.push_back(makeProjectFileInfo(*name, location));
    }
    return out;
}

// ModelManager takes an object with virtual methods, while FileManager has static ones; this
// passes each call on.
class StoreHooks : public ProjectStoreHooks {
public:
    bool projectFileNamedExistsInLocation(const std::string& name, std::int64_t location) const override {
        return FileManager::projectFileNamedExistsInLocation(name, location);
    }
    std::optional<std::filesystem::path> projectFilePathWithName(const std::string& name,
                                                                 std::int64_t location) const override {
        return FileManager::projectFilePathWithName(name, location);
    }
    void projectWillLoad() override { FileManager::projectWillLoad(); }
    void projectDidLoad() override { FileManager::projectDidLoad(); }
};
}  // namespace

void FileManager::setInstalledProjectsDirectory(std::function<std::optional<std::filesystem::path>()> folder) {
    wiring().installedProjects = std::move(folder);
}
void FileManager::setCloud(std::shared_ptr<CloudStore> cloud) {
    // Null puts NoCloudAccount back, because cloud() dereferences the pointer without a test.
    wiring().cloud = cloud ? std::move(cloud) : std::make_shared<NoCloudAccount>();
}
void FileManager::setSequencer(std::shared_ptr<StoreSequencer> sequencer) { wiring().sequencer = std::move(sequencer); }
void FileManager::setVoicePackReset(std::function<void()> reset) { wiring().voicePackReset = std::move(reset); }
CloudStore& FileManager::cloud() { return *wiring().cloud; }
// The pointer is borrowed: wiring keeps ownership, and it is null until setSequencer has been
// given one.
StoreSequencer* FileManager::sequencer() { return wiring().sequencer.get(); }
void FileManager::installModelHooks() { mm().setProjectStoreHooks(std::make_shared<StoreHooks>()); }

std::filesystem::path FileManager::bundleDirectoryPath() { return foundation::resourceDirectory(); }

std::optional<std::filesystem::path> FileManager::documentsDirectoryPath() {
    // Looked up once, then kept for the run.
    static const std::filesystem::path docs = foundation::documentsDirectory();
    // An empty path means the folder could not be found. That result is kept for the run as well,
    // so it is not looked up again.
    if (docs.empty()) return std::nullopt;
    return docs;
}

// The cloud has no folder of its own, so it gives no path, like any unknown location.
std::optional<std::filesystem::path> FileManager::directoryPathWithLocation(std::int64_t location) {
    if (location == kLocationBundle) return bundleDirectoryPath();
    if (location == kLocationDocuments) return documentsDirectoryPath();
    return std::nullopt;
}

// Builds the path without promising that the file exists; callers that need it test separately.
// "Demo" in the documents folder becomes Demo.nwv1 there.
std::optional<std::filesystem::path> FileManager::projectFilePathWithName(const OptName& name, std::int64_t location) {
    // A name is one path component: a "/" or a NUL would reach elsewhere.
    if (!name || name->find('/') != std::string::npos || name->find('\0') != std::string::npos) return std::nullopt;
    std::optional<std::filesystem::path> folder;
    // The local copy of a cloud project is addressed as a documents file but lives in the
    // temporary folder, so it does not show up in the documents list.
    if (location == kLocationDocuments && *name == kCloudCopyFileName) folder = foundation::temporaryDirectory();
    else folder = directoryPathWithLocation(location);
    if (!folder) return std::nullopt;
    std::filesystem::path path = *folder / withExtension(*name);
    // The file in the bundle wins. The installed folder is used when the bundle has no such file,
    // and its path is returned whether or not the file is there.
    if (location == kLocationBundle && !fileExists(path) && wiring().installedProjects)
        if (auto installed = wiring().installedProjects()) path = *installed / withExtension(*name);
    return path;
}

std::optional<std::filesystem::path> FileManager::filePathWithFileInfo(const OptInfo& info) {
    if (!info) return std::nullopt;
    return projectFilePathWithName(fileNameOfInfo(*info), locationOfInfo(*info));
}

bool FileManager::isValidFileName(const OptName& name) { return name && isValidProjectName(*name); }

std::vector<std::string> FileManager::cloudProjectNames() {
    std::vector<std::string> names;
    // Addresses that yield no name, or a name the app would not accept, are passed over.
    for (const std::string& address : cloud().metafileProjects())
        if (auto name = projectNameOfAddress(address); name && isValidProjectName(*name)) names.push_back(*name);
    return names;
}

bool FileManager::projectFileNamedExistsInLocation(const OptName& name, std::int64_t location) {
    if (!name) return false;
    // Files on disk are tested directly. The cloud has no path to test, so its list of names is
    // searched for an exact match, and an unusable cloud holds nothing.
    if (location != kLocationCloud) {
        auto path = projectFilePathWithName(name, location);
        return path && fileExists(*path);
    }
    if (!isCloudUsable()) return false;
    const auto names = cloudProjectNames();
    return std::find(names.begin(), names.end(), *name) != names.end();
}

std::optional<std::vector<plist::Dictionary>> FileManager::projectFilesInLocation(std::int64_t location) {
    // No list at all, as opposed to an empty one: cloud names come from cloudProjectNames.
    if (location == kLocationCloud) return std::nullopt;
    const auto folder = directoryPathWithLocation(location);
    if (!folder) return std::nullopt;
    // The documents come back in the order the folder gives them; sorting is left to the caller.
    if (location == kLocationDocuments) return listFolder(*folder, location);
    // Installed projects come first, then those of the bundle. Each folder is sorted by itself, so
    // the two groups do not mix.
    std::vector<std::filesystem::path> folders;
    if (wiring().installedProjects)
        if (auto installed = wiring().installedProjects()) folders.push_back(*installed);
    folders.push_back(*folder);
    std::vector<plist::Dictionary> all;
    for (const auto& f : folders) {
        auto list = listFolder(f, location);
        std::stable_sort(list.begin(), list.end(), [](const plist::Dictionary& a, const plist::Dictionary& b) {
            return compareNumericCaseInsensitive(fileNameOfInfo(a).value_or(""), fileNameOfInfo(b).value_or("")) < 0;
        });
        all.insert(all.end(), list.begin(), list.end());
    }
    return all;
}

std::int32_t FileManager::errorForAvailability(std::int32_t availability) {
    switch (availability) {
        case kProjectAvailable: return kFileErrorNone;
        case kProjectContentMissing: return kFileErrorContentMissing;
        case kProjectNewerVersion: return kFileErrorNewerVersion;
        // Any value not named above counts as a plain failure, so a new availability state blocks
        // loading until it is given a case.
        default: return kFileErrorFailed;
    }
}

// The first of two steps for a cloud project: its file is copied to the local place named
// kCloudCopyFileName. loadProjectFileWithInfo refuses the cloud location, so the second step loads
// that copy under the documents location.
bool FileManager::prepareToLoadCloudProjectWithFileName(const OptName& name, std::int32_t* error) {
    if (!isCloudUsable()) return answer(error, kFileErrorCloudUnusable);
    const auto local = projectFilePathWithName(std::string(kCloudCopyFileName), kLocationDocuments);
    if (!name || !local || !cloud().copyiCloudFileName(withExtension(*name), *local)) return answer(error, kFileErrorFailed);
    return answer(error, kFileErrorNone);
}

bool FileManager::loadProjectFileWithInfo(const OptInfo& info, std::int32_t* error) {
    if (!info) return answer(error, kFileErrorFailed);
    const std::int64_t location = locationOfInfo(*info);
    if (location == kLocationCloud) return answer(error, kFileErrorFailed);
    const auto name = fileNameOfInfo(*info);
    const auto path = filePathWithFileInfo(info);
    // Without a usable path an empty one is passed on, and the availability check below decides
    // what becomes of it.
    mm().createTemporaryProjectWithFilePath(path.value_or(std::filesystem::path{}));
    const std::int32_t code = errorForAvailability(mm().checkAvailabilityOfTemporaryProject());
    std::int32_t result = code;
    // Name and existence are looked at once the content has passed, so an availability error takes
    // precedence over them.
    if (code == kFileErrorNone) {
        if (isEmptyFileName(name)) result = kFileErrorInvalidName;
        else if (!projectFileNamedExistsInLocation(name, location)) result = kFileErrorNotFound;
    }
    if (result == kFileErrorNone) {
        // Called this late on purpose: it stops playback and clears the sequencer's phrases, so a
        // file that failed the checks above leaves the open project playing.
        projectWillLoad();
        if (!mm().loadTemporaryProjectWithFileInfo(info)) result = kFileErrorFailed;
    }
    // Reached with success and failure alike, so the temporary project does not outlive this call.
    mm().releaseTemporaryProject();
    if (result != kFileErrorNone) return answer(error, result);
    projectDidLoad();
    return answer(error, kFileErrorNone);
}

bool FileManager::saveProjectFileWithName(const OptName& name, std::int64_t location, std::int32_t* error) {
    // Projects are not written straight to the bundle or the cloud.
    if (location == kLocationBundle || location == kLocationCloud) return answer(error, kFileErrorFailed);
    const auto path = projectFilePathWithName(name, location);
    if (!path) return answer(error, kFileErrorFailed);
    // The name can be dereferenced here because projectFilePathWithName gives no path without one.
    if (!mm().saveProjectAtPath(*path, makeProjectFileInfo(*name, location))) return answer(error, kFileErrorFailed);
    return answer(error, kFileErrorNone);
}

// Saves under the fixed name kEditingFileName, not under the name of the file the project was
// opened from. The reason for a failure is dropped; the bool remains.
bool FileManager::overwriteActiveProject() {
    return saveProjectFileWithName(std::string(kEditingFileName), kLocationDocuments, nullptr);
}

bool FileManager::loadAppModelProject() { return mm().loadAppModel(); }
bool FileManager::saveAppModelProject() { return mm().saveAppModel(); }

bool FileManager::createNewProjectWithError(std::int32_t* error) {
    // Unlike a load there is no file to check first, so the sequencer is cleared at once.
    projectWillLoad();
    if (!mm().newProject()) return answer(error, kFileErrorFailed);
    projectDidLoad();
    return answer(error, kFileErrorNone);
}

bool FileManager::deleteProjectFileWithInfo(const OptInfo& info, std::int32_t* error) {
    const std::int64_t location = info ? locationOfInfo(*info) : 0;
    const OptName name = info ? fileNameOfInfo(*info) : std::nullopt;
    if (location == kLocationDocuments) {
        if (isEmptyFileName(name)) return answer(error, kFileErrorInvalidName);
        if (!projectFileNamedExistsInLocation(name, location)) return answer(error, kFileErrorNotFound);
        std::error_code ec;
        const auto path = projectFilePathWithName(name, location);
        // remove answers false both on an error and when there was nothing to delete, so either
        // counts as a failure.
        if (!path || !std::filesystem::remove(*path, ec)) return answer(error, kFileErrorFailed);
        return answer(error, kFileErrorNone);
    }
    if (location == kLocationCloud) {
        if (!isCloudUsable()) return answer(error, kFileErrorCloudUnusable);
        if (!name) return answer(error, kFileErrorFailed);
        // removeFileName gives nothing back that is looked at here, so kFileErrorNone means that
        // the request was passed on.
        cloud().removeFileName(withExtension(*name));
        return answer(error, kFileErrorNone);
    }
    return answer(error, kFileErrorFailed);
}

bool FileManager::renameProjectFileNamed(const OptName& from, const OptName& to, std::int64_t location,
                                         std::int32_t* error) {
    // The old name just has to be non-empty, while the new one must be valid. A file whose name
    // breaks the rules can therefore still be given a proper one.
    if (isEmptyFileName(from) || !isValidFileName(to)) return answer(error, kFileErrorInvalidName);
    if (*from == *to) return answer(error, kFileErrorSameName);
    if (location == kLocationDocuments) {
        if (!projectFileNamedExistsInLocation(from, location)) return answer(error, kFileErrorNotFound);
        // Needed because a file system rename can silently replace a file that already has the new
        // name.
        if (projectFileNamedExistsInLocation(to, location)) return answer(error, kFileErrorExists);
        const auto a = projectFilePathWithName(from, location), b = projectFilePathWithName(to, location);
        std::error_code ec;
        if (!a || !b) return answer(error, kFileErrorFailed);
        std::filesystem::rename(*a, *b, ec);
        // The overload with an error_code reports failure through ec and does not throw for file
        // system errors.
        return answer(error, ec ? kFileErrorFailed : kFileErrorNone);
    }
    if (location == kLocationCloud) {
        if (!isCloudUsable()) return answer(error, kFileErrorCloudUnusable);
        if (!projectFileNamedExistsInLocation(from, location)) return answer(error, kFileErrorNotFound);
        if (projectFileNamedExistsInLocation(to, location)) return answer(error, kFileErrorExists);
        cloud().renameFileName(withExtension(*from), withExtension(*to));
        return answer(error, kFileErrorNone);
    }
    return answer(error, kFileErrorFailed);
}

bool FileManager::moveProjectFileWithInfo(const OptInfo& info, std::int64_t location, std::int32_t* error) {
    // Tested for both directions, since a move to the documents folder needs the cloud as its
    // source.
    if (!isCloudUsable()) return answer(error, kFileErrorCloudUnusable);
    if (location == kLocationCloud) {
        // Going up, the path is the present local file, found through the info's own location.
        const auto path = filePathWithFileInfo(info);
        if (!path) return answer(error, kFileErrorFailed);
        cloud().moveFileToiCloudWithFilePaths({*path});
        return answer(error, kFileErrorNone);
    }
    if (location == kLocationDocuments) {
        // Coming down, the path is the destination: the name is taken from the info, but the
        // folder is always the documents one.
        const auto path = info ? projectFilePathWithName(fileNameOfInfo(*info), kLocationDocuments) : std::nullopt;
        if (!path) return answer(error, kFileErrorFailed);
        cloud().moveFileToLocalWithFilePaths({*path});
        return answer(error, kFileErrorNone);
    }
    return answer(error, kFileErrorFailed);
}

bool FileManager::copyAllCloudProjectsToLocal() {
    if (!cloud().canAccessCloud()) return false;
    AppModel& app = mm().appModel();
    OptName active;
    // Remembers the open project's name if it is a documents file, since it may be among those
    // renamed below.
    if (app.activeFileInfo() && locationOfInfo(*app.activeFileInfo()) == kLocationDocuments)
        active = fileNameOfInfo(*app.activeFileInfo());
    std::vector<std::filesystem::path> targets;
    for (const std::string& name : cloudProjectNames()) {
        const auto path = projectFilePathWithName(name, kLocationDocuments);
        if (!path) continue;
        if (projectFileNamedExistsInLocation(name, kLocationDocuments)) {
            // The local one moves aside to a numbered name; when it cannot,
            // the cloud copy is left out rather than written over it.
            const OptName aside = sequentiallyNumberedLocalProjectFileNameWithOriginalName(name);
            if (!aside || !renameProjectFileNamed(name, aside, kLocationDocuments, nullptr)) continue;
            // The open project follows its file to the new name. Without this its info would point
            // at the cloud copy that takes over the old name.
            if (active == name) app.setActiveFileInfo(plist::Dictionary{{"fileName", *aside}, {"location", 2}});
        }
        // Collects destinations, not sources; the cloud receives them in one call after all the
        // renaming is done.
        targets.push_back(*path);
    }
    return cloud().copyFileToLocalWithFilePaths(targets);
}

// Numbers start at 2 and go after the whole name: "Song" becomes "Song 2", or "Song 3" if that is
// taken, and "Song 2" itself becomes "Song 2 2". An empty name, or no free number below a million,
// gives nothing.
OptName FileManager::sequentiallyNumberedLocalProjectFileNameWithOriginalName(const OptName& name) {
    if (isEmptyFileName(name)) return std::nullopt;
    for (int n = 2; n < 1000000; ++n) {
        const std::string candidate = *name + " " + std::to_string(n);
        if (!projectFileNamedExistsInLocation(candidate, kLocationDocuments)) return candidate;
    }
    return std::nullopt;
}

void FileManager::projectWillLoad() {
    StoreSequencer* seq = sequencer();
    // The app can run without a sequencer; the model side further down is reset either way.
    if (seq) {
        seq->stop();
        seq->top();
        for (std::uint8_t ch = 0; ch < 16; ++ch) {
            // MIDI control change messages, with the channel in the low four bits of the status
            // byte, so channel index 3 sends 0xB3. Controller 120 cuts all sound and 121 resets
            // the controllers, so neither hanging notes nor bent pitches reach the next project.
            const std::uint8_t off[3] = {static_cast<std::uint8_t>(0xB0 | ch), 120, 0};
            const std::uint8_t reset[3] = {static_cast<std::uint8_t>(0xB0 | ch), 121, 0};
            seq->outMidiMessageFromMainThread(off, 3, false);
            seq->outMidiMessageFromMainThread(reset, 3, false);
        }
        seq->clearAllPhrases();
    }
    // -1 means that no phrase is playing on the track.
    for (std::int64_t t = 0; t < kTrackCount; ++t) setPlayingPhraseOfTrack(-1, t);
    AppModel& app = mm().appModel();
    // The voice data is renewed once per request: the flag is lowered afterwards, so later loads
    // skip this until it is raised again.
    if (app.voiceWaveUpdatable()) {
        if (seq) seq->renewSoftToneGenerator();
        if (wiring().voicePackReset) wiring().voicePackReset();
        app.setVoiceWaveUpdatable(false);
    }
}

namespace {
// The first index whose entry is 0, or 0 when none is.
std::int64_t firstAtPositionZero(const plist::Array& positions, std::size_t count) {
    // An entry that is not an integer does not match. Positions 2, 0, 1 give index 1, the item
    // that stands first.
    for (std::size_t i = 0; i < std::min(positions.size(), count); ++i)
        if (positions[i].integerValue() == 0) return static_cast<std::int64_t>(i);
    return 0;
}
}  // namespace

// Brings selection, undo, voices and sequencer tracks in line with the models just loaded, so it
// must run after ModelManager has filled them.
void FileManager::projectDidLoad() {
    CommonModel& common = mm().commonModel();
    AppModel& app = mm().appModel();
    // The selection starts at whatever stands first in the project's own order, which need not be
    // index 0.
    const std::int64_t section = firstAtPositionZero(common.sectionPositions(), kSectionCount);
    const std::int64_t track = firstAtPositionZero(common.trackPositions(), kTrackCount);
    app.setCrTrack(track);
    app.setCrSection(section);
    app.setCrPhrase(phraseIndexOfTrack(track, section));
    app.setActiveSection(section);
    setPlayingSectionIndex(section);

    // Undo steps recorded for the former project would act on models that now hold other data. The
    // sequencer keeps a history of its own, cleared just below.
    mm().clearUndoHistory();
    StoreSequencer* seq = sequencer();
    if (seq) seq->clearSeqUndo();
    for (std::int32_t t = 0; t < kTrackCount; ++t) {
        const TrackModel* part = mm().trackModelAtIndex(t);
        const std::int64_t channel = common.channelOfTrackAtIndex(t);
        // A part whose channel lies outside 0 to 15 gets no voice message, as MIDI has no such
        // channel.
        if (part && channel >= 0 && channel < 16)
            sendBankAndProgram(static_cast<std::uint8_t>(channel), part->trackVceMSB(), part->trackVceLSB(),
                               part->trackVcePgm(), false);
    }
    // Follows the voice messages, so the tracks are enabled after the parts have been given their
    // sounds.
    if (seq) seq->updateAndEnableSongTracks({0, 1, 2, 3, 4, 5, 6, 7});
    // Still part of the load: the category fix leaves the edited mark as the
    // settings restored it.
    const bool editing = app.isEditing();
    for (std::int64_t s = 0; s < kSectionCount; ++s) {
        SectionModel* m = mm().sectionModelAtIndex(static_cast<std::int32_t>(s));
        // Category 6 is left on sections that isSectionEmpty reports as empty; one that has
        // content is set to 0.
        if (m && m->category() == 6 && !isSectionEmpty(s)) m->setCategory(0);
    }
    app.setIsEditing(editing);
    setSectionLoadConfirmationEnabled(true);
}

}  // namespace nw::model::store
