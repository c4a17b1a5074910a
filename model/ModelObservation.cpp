// Observation of the live models: which key paths are watched, which changes
// mark the project edited, and how a change reaches the delegates.
#include "model/ModelManager.h"

#include <algorithm>
#include <cstdlib>

namespace nw::model {

namespace {

// Collects key paths from the model class's own field table, in table order, so registration
// follows that order. The filter is given by the caller for each class.
template <class M>
std::vector<std::string> keyPathsOf(bool (*keep)(const std::string&)) {
    std::vector<std::string> paths;
    for (const auto& f : M::fields())
        if (keep(f.keyPath)) paths.push_back(f.keyPath);
    return paths;
}

// The filter names what is left out, so a field added to AppModel is observed unless it is listed
// here.
bool observedOfAppModel(const std::string& k) {
    // Not observed: the open file, the cloud reachability and the wave-update flag.
    return k != "activeFileInfo" && k != "iCloudAccessible" && k != "voiceWaveUpdatable";
}
// Left out of the registration lists, a change of timeSignature alone neither reaches the
// delegates nor marks the project edited by way of registerAllObservers.
bool observedOfSectionModel(const std::string& k) { return k != "timeSignature"; }
// phraseVersion is bookkeeping that the load check and remitProject read and migrate; as with
// timeSignature, registerAllObservers does not watch it.
bool observedOfPhraseModel(const std::string& k) { return k != "phraseVersion"; }
bool every(const std::string&) { return true; }

// The slot number travels as decimal text in the registration's context, and
// observeValueForKeyPath parses it back: slot 12 becomes "12" and then 12 again. Both ends must
// keep the same format.
std::string slotContext(std::int32_t index) { return std::to_string(index); }

}  // namespace

// Each list is built once, on the first call, and lives to the end of the process, so callers may
// keep the reference. Registering and unregistering read the same lists, which keeps the two in
// step. A class without a list gets an empty one, so a loop over it does nothing.
const std::vector<std::string>& ModelManager::observedKeyPaths(ModelClass modelClass) {
    static const std::vector<std::string> app = keyPathsOf<AppModel>(observedOfAppModel);
    static const std::vector<std::string> common = keyPathsOf<CommonModel>(every);
    static const std::vector<std::string> effect = keyPathsOf<EffectModel>(every);
    static const std::vector<std::string> track = keyPathsOf<TrackModel>(every);
    static const std::vector<std::string> section = keyPathsOf<SectionModel>(observedOfSectionModel);
    static const std::vector<std::string> phrase = keyPathsOf<PhraseModel>(observedOfPhraseModel);
    static const std::vector<std::string> songPhrase = keyPathsOf<SongPhraseModel>(every);
    static const std::vector<std::string> none;
    switch (modelClass) {
        case ModelClass::AppModel: return app;
        case ModelClass::CommonModel: return common;
        case ModelClass::EffectModel: return effect;
        case ModelClass::TrackModel: return track;
        case ModelClass::SectionModel: return section;
        case ModelClass::PhraseModel: return phrase;
        case ModelClass::SongPhraseModel: return songPhrase;
        case ModelClass::Other: break;
    }
    return none;
}

// Null is dropped here because the delivery loop calls each entry without testing it. The list
// shares ownership, so a delegate lives at least until it is removed. Adding the same one twice
// makes it hear each change twice.
void ModelManager::addDelegate(std::shared_ptr<ModelManagerDelegate> delegate) {
    if (delegate) delegates_.push_back(std::move(delegate));
}

void ModelManager::removeDelegate(const ModelManagerDelegate* delegate) {
    // Compares by address and erases every match, so one call also undoes a double registration.
    // An address that is not in the list changes nothing.
    std::erase_if(delegates_, [&](const auto& d) { return d.get() == delegate; });
}

// Attaches the manager to the settings and to each live slot. Loads copy values into these same
// objects instead of replacing them, so the registrations survive a load and need not be repeated
// after one.
void ModelManager::registerAllObservers() {
    for (const auto& k : observedKeyPaths(ModelClass::AppModel)) addObserverToAppModelForKeyPath(k);
    for (const auto& k : observedKeyPaths(ModelClass::CommonModel)) addObserverToCommonModelForKeyPath(k);
    for (const auto& k : observedKeyPaths(ModelClass::EffectModel)) addObserverToEffectModelForKeyPath(k);
    for (std::int32_t i = 0; i < kTrackCount; ++i)
        for (const auto& k : observedKeyPaths(ModelClass::TrackModel)) addObserverToTrackModelAtIndex(i, k);
    for (std::int32_t i = 0; i < kSectionCount; ++i)
        for (const auto& k : observedKeyPaths(ModelClass::SectionModel)) addObserverToSectionModelAtIndex(i, k);
    for (std::int32_t i = 0; i < kPhraseCount; ++i)
        for (const auto& k : observedKeyPaths(ModelClass::PhraseModel)) addObserverToPhraseModelAtIndex(i, k);
    for (std::int32_t i = 0; i < kSongPhraseCount; ++i)
        for (const auto& k : observedKeyPaths(ModelClass::SongPhraseModel)) addObserverToSongPhraseModelAtIndex(i, k);
}

// Mirrors registerAllObservers, with the same key path lists and the same index ranges. A model
// class or slot range added to one must be added to the other, or registrations would be left
// behind.
void ModelManager::unregisterAllObservers() {
    for (const auto& k : observedKeyPaths(ModelClass::AppModel)) removeObserverFromAppModelForKeyPath(k);
    for (const auto& k : observedKeyPaths(ModelClass::CommonModel)) removeObserverFromCommonModelForKeyPath(k);
    for (const auto& k : observedKeyPaths(ModelClass::EffectModel)) removeObserverFromEffectModelForKeyPath(k);
    for (std::int32_t i = 0; i < kTrackCount; ++i)
        for (const auto& k : observedKeyPaths(ModelClass::TrackModel)) removeObserverFromTrackModelAtIndex(i, k);
    for (std::int32_t i = 0; i < kSectionCount; ++i)
        for (const auto& k : observedKeyPaths(ModelClass::SectionModel)) removeObserverFromSectionModelAtIndex(i, k);
    for (std::int32_t i = 0; i < kPhraseCount; ++i)
        for (const auto& k : observedKeyPaths(ModelClass::PhraseModel)) removeObserverFromPhraseModelAtIndex(i, k);
    for (std::int32_t i = 0; i < kSongPhraseCount; ++i)
        for (const auto& k : observedKeyPaths(ModelClass::SongPhraseModel)) removeObserverFromSongPhraseModelAtIndex(i, k);
}

// The settings, common and effect models exist once each, so they are registered without a slot
// context.
void ModelManager::addObserverToAppModelForKeyPath(const std::string& k) { appModel_->addObserver(this, k); }
void ModelManager::removeObserverFromAppModelForKeyPath(const std::string& k) { appModel_->removeObserver(this, k); }
void ModelManager::addObserverToCommonModelForKeyPath(const std::string& k) { commonModel().addObserver(this, k); }
void ModelManager::removeObserverFromCommonModelForKeyPath(const std::string& k) { commonModel().removeObserver(this, k); }
void ModelManager::addObserverToEffectModelForKeyPath(const std::string& k) { effectModel().addObserver(this, k); }
void ModelManager::removeObserverFromEffectModelForKeyPath(const std::string& k) { effectModel().removeObserver(this, k); }

// The indexed registrations reach the live models only: a slot index of an
// extra slot (26, 27, part 8, phrase 208, the clipboard lists) is refused, so
// those models stay unobserved whatever a caller asks.
void ModelManager::addObserverToTrackModelAtIndex(std::int32_t i, const std::string& k) {
    // The context given here is what later tells the delegates which part changed; the change
    // report itself carries the model but no slot number.
    if (i >= 0 && i < kTrackCount)
        if (auto* m = trackModelAtIndex(i)) m->addObserver(this, k, slotContext(i));
}
void ModelManager::removeObserverFromTrackModelAtIndex(std::int32_t i, const std::string& k) {
    // Removal goes by observer and key path alone, so the slot text of the registration need not
    // be repeated.
    if (i >= 0 && i < kTrackCount)
        if (auto* m = trackModelAtIndex(i)) m->removeObserver(this, k);
}
void ModelManager::addObserverToSectionModelAtIndex(std::int32_t i, const std::string& k) {
    if (i >= 0 && i < kSectionCount)
        if (auto* m = sectionModelAtIndex(i)) m->addObserver(this, k, slotContext(i));
}
void ModelManager::removeObserverFromSectionModelAtIndex(std::int32_t i, const std::string& k) {
    if (i >= 0 && i < kSectionCount)
        if (auto* m = sectionModelAtIndex(i)) m->removeObserver(this, k);
}
void ModelManager::addObserverToPhraseModelAtIndex(std::int32_t i, const std::string& k) {
    if (i >= 0 && i < kPhraseCount)
        if (auto* m = phraseModelAtIndex(i)) m->addObserver(this, k, slotContext(i));
}
void ModelManager::removeObserverFromPhraseModelAtIndex(std::int32_t i, const std::string& k) {
    if (i >= 0 && i < kPhraseCount)
        if (auto* m = phraseModelAtIndex(i)) m->removeObserver(this, k);
}
void ModelManager::addObserverToSongPhraseModelAtIndex(std::int32_t i, const std::string& k) {
    if (i >= 0 && i < kSongPhraseCount)
        if (auto* m = songPhraseModelAtIndex(i)) m->addObserver(this, k, slotContext(i));
}
void ModelManager::removeObserverFromSongPhraseModelAtIndex(std::int32_t i, const std::string& k) {
    if (i >= 0 && i < kSongPhraseCount)
        if (auto* m = songPhraseModelAtIndex(i)) m->removeObserver(this, k);
}

// Decides by model class first and key path second. It answers only whether a change counts as an
// edit; whether a load is running is tested by the caller, and delegates are told of a change
// whichever way this answers.
bool ModelManager::isEditingForKeyPath(const std::string& keyPath, const Model& model) {
    switch (model.modelClass()) {
        // Settings are not project content. This answer also ends a recursion: setIsEditing
        // changes the settings model, so its report comes back through observeValueForKeyPath, and
        // true here would ask for setIsEditing again from inside it.
        case ModelClass::AppModel: return false;
        // saveProjectAtPath stamps fileVersion while saving. Under the working copy's name it does
        // not clear the edited mark afterwards, so counting the stamp as an edit would let a save
        // mark the project edited by itself.
        case ModelClass::CommonModel: return keyPath != "fileVersion";
        // These two part values can change without the project counting as edited; delegates still
        // hear of them.
        case ModelClass::TrackModel: return keyPath != "activePhrase" && keyPath != "isPlayable";
        case ModelClass::EffectModel:
        case ModelClass::SectionModel:
        case ModelClass::PhraseModel:
        case ModelClass::SongPhraseModel: return true;
        case ModelClass::Other: break;
    }
    return false;
}

void ModelManager::observeValueForKeyPath(const std::string& keyPath, Model& model, const ModelChange& change,
                                const std::string* context) {
    // Without a context the index is 0. That value goes unused for the settings, common and effect
    // models, whose delegate methods take no index.
    const std::int64_t index = context ? std::strtoll(context->c_str(), nullptr, 10) : 0;
    // Marked before the delegates hear the change: they hear "isEditing" first.
    if (!isLoading_ && isEditingForKeyPath(keyPath, model)) appModel_->setIsEditing(true);
    // Tested after the edited mark is set, so disableObserving silences the delegates but edits
    // still count. isLoading_ works the other way round: it holds back the mark and leaves the
    // delegates informed.
    if (!isObserving_) return;

    // A delegate may add or remove delegates while it is told; walk the list
    // as it stood when the change came in.
    const std::vector<std::shared_ptr<ModelManagerDelegate>> delegates = delegates_;
    // The copied list also shares ownership, so a delegate removed during the walk stays alive and
    // still hears this change. One added during the walk hears the next change first.
    for (const auto& d : delegates) {
        // modelClass() names the concrete type, which is what makes each static_cast below valid.
        // A case paired with the wrong cast would compile and then misread the object, so class
        // and cast must be changed together.
        switch (model.modelClass()) {
            case ModelClass::AppModel:
                d->observeValueForKeyOfAppModel(keyPath, static_cast<AppModel&>(model), change);
                break;
            case ModelClass::CommonModel:
                d->observeValueForKeyOfCommonModel(keyPath, static_cast<CommonModel&>(model), change);
                break;
            case ModelClass::EffectModel:
                d->observeValueForKeyOfEffectModel(keyPath, static_cast<EffectModel&>(model), change);
                break;
            case ModelClass::TrackModel:
                d->observeValueForKeyOfTrackModel(keyPath, static_cast<TrackModel&>(model), index, change);
                break;
            case ModelClass::SectionModel:
                d->observeValueForKeyOfSectionModel(keyPath, static_cast<SectionModel&>(model), index, change);
                break;
            case ModelClass::PhraseModel:
                d->observeValueForKeyOfPhraseModel(keyPath, static_cast<PhraseModel&>(model), index, change);
                break;
            case ModelClass::SongPhraseModel:
                d->observeValueForKeyOfSongPhraseModel(keyPath, static_cast<SongPhraseModel&>(model), index, change);
                break;
            // Such a model has no delegate method, so its change ends here.
            case ModelClass::Other: break;
        }
    }
}

// The protocol's methods are optional: a delegate that does not override one
// is simply not told.
void ModelManagerDelegate::observeValueForKeyOfAppModel(const std::string&, AppModel&, const ModelChange&) {}
void ModelManagerDelegate::observeValueForKeyOfCommonModel(const std::string&, CommonModel&, const ModelChange&) {}
void ModelManagerDelegate::observeValueForKeyOfEffectModel(const std::string&, EffectModel&, const ModelChange&) {}
// This method and the three after it also receive the slot index. With the manager's own
// registrations that is 0..7 for parts, 0..25 for sections, 0..207 for phrases and 0..255 for song
// blocks, because the add methods refuse other slots.
void ModelManagerDelegate::observeValueForKeyOfTrackModel(const std::string&, TrackModel&, std::int64_t,
                                                          const ModelChange&) {}
void ModelManagerDelegate::observeValueForKeyOfSectionModel(const std::string&, SectionModel&, std::int64_t,
                                                            const ModelChange&) {}
void ModelManagerDelegate::observeValueForKeyOfPhraseModel(const std::string&, PhraseModel&, std::int64_t,
                                                           const ModelChange&) {}
void ModelManagerDelegate::observeValueForKeyOfSongPhraseModel(const std::string&, SongPhraseModel&, std::int64_t,
                                                               const ModelChange&) {}

}  // namespace nw::model
