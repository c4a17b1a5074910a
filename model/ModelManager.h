// ModelManager: the one process-wide owner of the song model: the app
// settings, the live Project (created once, never replaced: loads, new
// projects, pastes and undos copy into it through the setters), the temporary
// project of a load, and the spare slots the clipboard, the phrase copy and
// the recorder use. Everything reaches the models through it by slot index.
// It also observes every live model and passes each change on to its
// delegates, marking the project edited on the way. Main thread only.
#pragma once

#include "model/AppModel.h"
#include "model/ModelManagerDelegate.h"
#include "model/ModelServices.h"
#include "model/Project.h"
#include "model/ProjectFileInfo.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace nw::model {

class ModelManager : public ModelObserver {
public:
    // The one instance, created on first use (thread-safe) and kept to the
    // end of the process.
    static ModelManager& sharedManager();
    ModelManager(const ModelManager&) = delete;
    ModelManager& operator=(const ModelManager&) = delete;

    AppModel& appModel() { return *appModel_; }
    Project& project() { return *project_; }
    CommonModel& commonModel() { return *project_->commonModel(); }
    EffectModel& effectModel() { return *project_->effectModel(); }
    Project* tmpPrj() { return tmpPrj_.get(); }

    // The model of a slot, or nullptr (see the slot spaces in ModelManager.cpp).
    SectionModel* sectionModelAtIndex(std::int32_t index);
    TrackModel* trackModelAtIndex(std::int32_t index);
    PhraseModel* phraseModelAtIndex(std::int32_t index);
    SongPhraseModel* songPhraseModelAtIndex(std::int32_t index);

    // The clipboard lists; the clipboard empties and fills them in place.
    std::vector<std::shared_ptr<SectionModel>>& copiedSectionModels() { return copiedSectionModels_; }
    std::vector<std::shared_ptr<PhraseModel>>& phraseModelsForSectionCopy() { return phraseModelsForSectionCopy_; }
    std::vector<std::shared_ptr<SongPhraseModel>>& copiedSongPhraseModels() { return copiedSongPhraseModels_; }

    bool isLoading() const { return isLoading_; }
    bool isObserving() const { return isObserving_; }

    // Replaces the live project's content by a new project; always true.
    bool newProject();

    // What the model asks of the layers above it (ModelServices.h); set by
    // the app at start-up, by tests as they need. No catalog lists nothing;
    // no unit lookup lists no unit; without store hooks Step 1 finds no
    // working copy.
    void setContentCatalog(std::shared_ptr<const ContentCatalog> catalog) { catalog_ = std::move(catalog); }
    void setInstalledUnitLookup(std::shared_ptr<const InstalledUnitLookup> units) { units_ = std::move(units); }
    void setProjectStoreHooks(std::shared_ptr<ProjectStoreHooks> hooks) { storeHooks_ = std::move(hooks); }
    // Forgets the snapshot undo (UndoRedoManager); loads and new projects do.
    void clearUndoHistory();

    // The app settings file: Documents/".application.nwv0".
    static std::filesystem::path appModelFilePath();
    // Archives the live settings atomically; false when the write failed
    // (the previous file then stays).
    bool saveAppModel();
    // Restores the live settings from the file, or resets them to defaults
    // when there is none; a file that cannot be decoded changes nothing.
    bool loadAppModel();
    // Stamps the live project "2.0.0" and archives it at `path`; under a
    // user name the settings then name it active and not edited.
    bool saveProjectAtPath(const std::filesystem::path& path, const std::optional<plist::Dictionary>& fileInfo);

    // The temporary project every load passes through.
    void createTemporaryProjectWithFilePath(const std::filesystem::path& path);
    void releaseTemporaryProject() { tmpPrj_.reset(); }
    // ProjectAvailability: 0, or why the temporary project cannot be loaded.
    std::int32_t checkAvailabilityOfTemporaryProject() const;
    // Migrates the temporary project and copies it into the live one; the
    // temporary project stays for the caller to release.
    bool loadTemporaryProjectWithFileInfo(const std::optional<plist::Dictionary>& fileInfo);
    // The start-up restore of the working copy, one stage each.
    bool loadActiveProject_Step1();
    void loadActiveProject_Step2();
    void loadActiveProject_Step3();
    void loadActiveProject_Step4();

    // -1, 0 or 1: dot-separated version texts compared number by number (a
    // missing number counts as 0; digits after a number's first non-digit
    // are ignored).
    static int compareVersions(const std::string& a, const std::string& b);

    // Time signatures: 22 entries, 2/8..16/8 then 2/4..8/4; 17 is 4/4.
    static void timeSignatureAtIndex(std::int64_t index, std::int32_t* nume, std::int32_t* deno);
    // 16 for 3/4, 17 for 4/4, 17 for anything else.
    static std::int32_t timeSignatureIndexForNumerator(std::int32_t numerator, std::int32_t denominator);
    static double measureLengthOfTimeSignatureIndex(std::int64_t index);
    // The note-length table in beats for 0..10; -1.0 for another index.
    static double durationForNoteAtIndex(std::int64_t index);
    static double quantizedTimeStamp(double position, std::int64_t quantizeIndex);

    // Observation.
    void addDelegate(std::shared_ptr<ModelManagerDelegate> delegate);
    void removeDelegate(const ModelManagerDelegate* delegate);
    void enableObserving() { isObserving_ = true; }
    void disableObserving() { isObserving_ = false; }
    void registerAllObservers();
    void unregisterAllObservers();
    void addObserverToAppModelForKeyPath(const std::string& keyPath);
    void removeObserverFromAppModelForKeyPath(const std::string& keyPath);
    void addObserverToCommonModelForKeyPath(const std::string& keyPath);
    void removeObserverFromCommonModelForKeyPath(const std::string& keyPath);
    void addObserverToEffectModelForKeyPath(const std::string& keyPath);
    void removeObserverFromEffectModelForKeyPath(const std::string& keyPath);
    void addObserverToTrackModelAtIndex(std::int32_t index, const std::string& keyPath);
    void removeObserverFromTrackModelAtIndex(std::int32_t index, const std::string& keyPath);
    void addObserverToSectionModelAtIndex(std::int32_t index, const std::string& keyPath);
    void removeObserverFromSectionModelAtIndex(std::int32_t index, const std::string& keyPath);
    void addObserverToPhraseModelAtIndex(std::int32_t index, const std::string& keyPath);
    void removeObserverFromPhraseModelAtIndex(std::int32_t index, const std::string& keyPath);
    void addObserverToSongPhraseModelAtIndex(std::int32_t index, const std::string& keyPath);
    void removeObserverFromSongPhraseModelAtIndex(std::int32_t index, const std::string& keyPath);
    // Whether a change of `keyPath` on `model` marks the project edited.
    static bool isEditingForKeyPath(const std::string& keyPath, const Model& model);

    // The observed key paths of each class, in registration order.
    static const std::vector<std::string>& observedKeyPaths(ModelClass modelClass);

    void observeValueForKeyPath(const std::string& keyPath, Model& model, const ModelChange& change,
                      const std::string* context) override;

private:
    ModelManager();
    ~ModelManager() override = default;

    // Moves a working copy that Step 1 refused aside, to the first free of
    // ".editing-refused", ".editing-refused 2", …, so that the next autosave
    // does not overwrite it.
    void setRefusedWorkingCopyAside(const std::filesystem::path& path);

    std::shared_ptr<Project> project_;
    std::shared_ptr<AppModel> appModel_;
    std::shared_ptr<Project> tmpPrj_;
    std::shared_ptr<AppModel> tmpApp_;
    std::shared_ptr<SectionModel> recSectionModel_;
    std::shared_ptr<SectionModel> sectionModelForPhraseCopy_;
    std::shared_ptr<TrackModel> copiedTrackModel_;
    std::shared_ptr<PhraseModel> copiedPhraseModel_;
    std::vector<std::shared_ptr<SectionModel>> copiedSectionModels_;
    std::vector<std::shared_ptr<PhraseModel>> phraseModelsForSectionCopy_;
    std::vector<std::shared_ptr<SongPhraseModel>> copiedSongPhraseModels_;
    bool isLoading_ = false;
    bool isObserving_ = true;
    std::vector<std::shared_ptr<ModelManagerDelegate>> delegates_;
    std::shared_ptr<const ContentCatalog> catalog_;
    std::shared_ptr<const InstalledUnitLookup> units_;
    std::shared_ptr<ProjectStoreHooks> storeHooks_;
};

}  // namespace nw::model
