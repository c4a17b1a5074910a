// The model manager's saves and loads: the app settings file, project saves,
// the temporary project every load passes through, its availability check,
// and the four stages that restore the working copy at start-up.
#include "model/ModelArchive.h"
#include "model/ModelManager.h"
#include "model/UndoRedoManager.h"
#include "platform/foundation/Paths.h"

#include <algorithm>
#include <system_error>

namespace nw::model {

namespace {
constexpr const char* kAppModelFileName = ".application.nwv0";
constexpr const char* kRefusedWorkingCopyName = ".editing-refused";

// The next dot-separated number of a version text as its digit run without
// leading zeros (so any length compares without overflow); `pos` moves past
// the following dot.
std::string nextVersionNumber(const std::string& text, std::size_t& pos) {
    std::string digits;
    std::size_t end = text.find('.', pos);
    if (end == std::string::npos) end = text.size();
    // Stops at the first non-digit and skips leading zeros: "010" gives "10", while "0" gives an
    // empty text, the same as a missing number.
    for (std::size_t i = pos; i < end && text[i] >= '0' && text[i] <= '9'; ++i)
        if (!digits.empty() || text[i] != '0') digits.push_back(text[i]);
    pos = end < text.size() ? end + 1 : end;
    return digits;
}

// Keeps the low eight bits, so -1 becomes 255 and 256 becomes 0.
std::int64_t low8(std::int64_t v) { return v & 0xFF; }
}  // namespace

int ModelManager::compareVersions(const std::string& a, const std::string& b) {
    std::size_t pa = 0, pb = 0;
    // Runs until both texts are used up; the shorter one then yields empty numbers, so "2.0"
    // equals "2.0.0".
    while (pa < a.size() || pb < b.size()) {
        const std::string x = nextVersionNumber(a, pa), y = nextVersionNumber(b, pb);
        // Without leading zeros the longer digit run is the larger number, and runs of equal
        // length compare correctly as text. For "2.0.10" against "2.0.9" the third numbers have
        // two digits and one, so the result is 1.
        if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

void ModelManager::clearUndoHistory() { UndoRedoManager::sharedManager().clear(); }

std::filesystem::path ModelManager::appModelFilePath() {
    return foundation::documentsDirectory() / kAppModelFileName;
}

bool ModelManager::saveAppModel() { return archiveModelFile(appModel_, appModelFilePath()); }

bool ModelManager::loadAppModel() {
    isLoading_ = true;
    std::shared_ptr<AppModel> loaded;
    std::error_code ec;
    if (std::filesystem::exists(appModelFilePath(), ec)) loaded = unarchiveModelFile<AppModel>(appModelFilePath());
    else loaded = std::make_shared<AppModel>();
    // Null here means the file exists but could not be decoded, and the live settings stay as they
    // are. Otherwise the values are copied into the existing object, which keeps its observers.
    if (loaded) loaded->copyModel(*appModel_);
    isLoading_ = false;
    return true;
}

bool ModelManager::saveProjectAtPath(const std::filesystem::path& path,
                                     const std::optional<plist::Dictionary>& fileInfo) {
    if (path.empty() || !fileInfo) return false;
    // Stamped before archiving so that the file carries the version. The live project keeps the
    // stamp even if the write then fails.
    commonModel().setFileVersion(std::string(kProjectFileVersion));
    if (!archiveModelFile(project_, path)) return false;
    const auto name = fileNameOfInfo(*fileInfo);
    // The working copy and the cloud copy are not files the user named, so saving them leaves the
    // active file and the edited mark alone.
    if (name != kEditingFileName && name != kCloudCopyFileName) {
        appModel_->setActiveFileInfo(*fileInfo);
        appModel_->setIsEditing(false);
    }
    return true;
}

void ModelManager::createTemporaryProjectWithFilePath(const std::filesystem::path& path) {
    // Read first: a missing file and one that is not a project both leave
    // no temporary project.
    tmpPrj_ = path.empty() ? nullptr : unarchiveModelFile<Project>(path);
}

// The file version is tested before the content, so a project from a newer version is reported as
// such even when its voices are also missing. The first problem found decides the result.
std::int32_t ModelManager::checkAvailabilityOfTemporaryProject() const {
    if (!tmpPrj_) return kProjectNoTemporary;
    const Project& p = *tmpPrj_;
    if (const CommonModel* common = p.commonModel().get())
        if (common->fileVersion() && compareVersions(*common->fileVersion(), kProjectFileVersion) > 0)
            return kProjectNewerVersion;
    // Without a catalog no voice counts as listed, so a project holding any part is reported as
    // missing content.
    auto listed = [this](std::int64_t msb, std::int64_t lsb, std::int64_t program) {
        return catalog_ && catalog_->containsVoiceWithMSB(low8(msb), low8(lsb), low8(program));
    };
    for (const auto& t : p.trackModelArray())
        if (t && !listed(t->trackVceMSB(), t->trackVceLSB(), t->trackVcePgm())) return kProjectContentMissing;
    // A program of -1 skips the lookup; low8 would otherwise turn it into 255 and search for that.
    for (const auto& b : p.songPhraseModelArray())
        if (b && b->voicePgm() != -1 && !listed(b->voiceMSB(), b->voiceLSB(), b->voicePgm()))
            return kProjectContentMissing;
    for (const auto& ph : p.phraseModelArray()) {
        if (!ph) continue;
        if (ph->phraseFile() && !(catalog_ && catalog_->containsStyleFileName(*ph->phraseFile())))
            return kProjectContentMissing;
        if (!listed(ph->phraseVceMSB(), ph->phraseVceLSB(), ph->phraseVcePgm())) return kProjectContentMissing;
        if (ph->phraseVersion() > 0) return kProjectNewerVersion;
    }
    return kProjectAvailable;
}

bool ModelManager::loadTemporaryProjectWithFileInfo(const std::optional<plist::Dictionary>& fileInfo) {
    if (!fileInfo || !tmpPrj_) return false;
    isLoading_ = true;
    // Migration happens in the temporary project, so the live models and their delegates see only
    // converted values.
    tmpPrj_->remitProject();
    tmpPrj_->updateTrackVoices(units_.get());
    tmpPrj_->copyProject(*project_);
    const auto name = fileNameOfInfo(*fileInfo);
    // A load under the working copy's name changes neither the active file nor the edited mark.
    // The cloud copy clears the mark but keeps the active file.
    if (name != kEditingFileName) {
        if (name != kCloudCopyFileName) appModel_->setActiveFileInfo(*fileInfo);
        appModel_->setIsEditing(false);
    }
    clearUndoHistory();
    isLoading_ = false;
    return true;
}

void ModelManager::setRefusedWorkingCopyAside(const std::filesystem::path& path) {
    if (!storeHooks_) return;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return;
    for (int n = 1; n < 10000; ++n) {
        const std::string name =
            n == 1 ? std::string(kRefusedWorkingCopyName) : std::string(kRefusedWorkingCopyName) + " " + std::to_string(n);
        const auto target = storeHooks_->projectFilePathWithName(name, kLocationDocuments);
        if (!target) return;
        // A name whose existence cannot be determined counts as taken, and the next number is
        // tried.
        if (std::filesystem::exists(*target, ec) || ec) continue;
        std::filesystem::rename(path, *target, ec);
        return;
    }
}

// On true, isLoading_ stays set and the temporary project is kept for the next stages. Step 4 must
// follow, since it clears the flag and pairs projectDidLoad with the projectWillLoad sent here;
// until then edits do not mark the project.
bool ModelManager::loadActiveProject_Step1() {
    if (!storeHooks_ || !storeHooks_->projectFileNamedExistsInLocation(kEditingFileName, kLocationDocuments))
        return false;
    const auto path = storeHooks_->projectFilePathWithName(kEditingFileName, kLocationDocuments);
    if (!path) return false;
    createTemporaryProjectWithFilePath(*path);
    // An unreadable file leaves no temporary project, which this check also refuses, so that file
    // is set aside too.
    if (checkAvailabilityOfTemporaryProject() != kProjectAvailable) {
        releaseTemporaryProject();
        setRefusedWorkingCopyAside(*path);
        return false;
    }
    storeHooks_->projectWillLoad();
    isLoading_ = true;
    tmpPrj_->remitProject();
    tmpPrj_->updateTrackVoices(units_.get());
    return true;
}

// Steps 2 to 4 together copy what copyProject would be asked to do in one call, split so that the
// caller can run them separately.
void ModelManager::loadActiveProject_Step2() {
    if (!tmpPrj_) return;
    if (tmpPrj_->commonModel() && project_->commonModel()) tmpPrj_->commonModel()->copyModel(*project_->commonModel());
    if (tmpPrj_->effectModel() && project_->effectModel()) tmpPrj_->effectModel()->copyModel(*project_->effectModel());
    copyModelEntries(tmpPrj_->sectionModelArray(), project_->sectionModelArray());
    copyModelEntries(tmpPrj_->trackModelArray(), project_->trackModelArray());
}

void ModelManager::loadActiveProject_Step3() {
    if (tmpPrj_) copyModelEntries(tmpPrj_->phraseModelArray(), project_->phraseModelArray());
}

// Ends the load even when there is no temporary project. The flag is cleared after the last copy,
// and the hook is called last, when the live project is complete.
void ModelManager::loadActiveProject_Step4() {
    if (tmpPrj_) copyModelEntries(tmpPrj_->songPhraseModelArray(), project_->songPhraseModelArray());
    releaseTemporaryProject();
    clearUndoHistory();
    isLoading_ = false;
    if (storeHooks_) storeHooks_->projectDidLoad();
}

void Project::remitProject() {
    // Without a version there is nothing to migrate from, so the project stays unchanged.
    if (!commonModel_ || !commonModel_->fileVersion()) return;
    const std::string& version = *commonModel_->fileVersion();
    if (ModelManager::compareVersions(version, kProjectFileVersion) < 0) {
        // Indexes from 9 up move by one: 9 becomes 10, while 8 stays. The file version is not
        // updated here, so a second call on the same project would shift the index again; run this
        // once per loaded project.
        if (effectModel_ && effectModel_->efxVarTypeIndex() >= 9)
            effectModel_->setEfxVarTypeIndex(effectModel_->efxVarTypeIndex() + 1);
        // The dry level is the complement of the send: 40 gives 87 and 127 gives 0. The mask keeps
        // the result within 0..127.
        for (auto& t : tracks_)
            if (t) t->setVarDry((127 - t->varSend()) & 0x7F);
    }
    // Compares the text, not the numbers, so this also runs for a version that differs only in
    // spelling. Negative phrase versions become 0, and others stay.
    if (version != kProjectFileVersion)
        for (auto& ph : phrases_)
            if (ph && ph->phraseVersion() < 0) ph->setPhraseVersion(0);
}

void Project::updateTrackVoices(const InstalledUnitLookup* units) {
    constexpr std::uint32_t kNone = 0xFFFFFFFF;
    const std::vector<InstalledUnit> installed = units ? units->arrayOfRemoteInstrument() : std::vector<InstalledUnit>{};
    for (auto& t : tracks_) {
        // A part without an external unit needs no lookup. With no unit source the installed list
        // is empty, so each part that names a unit loses it.
        if (!t || t->interAppAudioManufacturer() == kNone) continue;
        const bool found = std::any_of(installed.begin(), installed.end(), [&](const InstalledUnit& u) {
            return u.type == t->interAppAudioType() && u.subType == t->interAppAudioSubType() &&
                   u.manufacturer == t->interAppAudioManufacturer();
        });
        if (found) continue;
        // All three codes are reset together, so no partial identification remains and a later
        // pass skips this part.
        t->setInterAppAudioType(kNone);
        t->setInterAppAudioSubType(kNone);
        t->setInterAppAudioManufacturer(kNone);
    }
}

}  // namespace nw::model
