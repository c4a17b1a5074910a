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
#include "model/Project.h"

#include <memory>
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

    // Stand-in until the snapshot undo lands: there is no undo history yet,
    // so clearing it does nothing.
    void clearUndoHistory() {}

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
};

}  // namespace nw::model
