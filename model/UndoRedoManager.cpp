/*
 * Keeps undo and redo steps as copies of whole models, found through ModelManager by type and
 * slot. saveWithMessage() turns targets into a snapshot; undo() and redo() pass a stored snapshot
 * to execute(), which first copies the live state into a pair and then restores. The snapshot and
 * message arrays run in parallel and share currentPosition_, so each insert, erase or resize must
 * be made on both. The count notification goes out last, when arrays and position agree again.
 */
#include "model/UndoRedoManager.h"

#include "platform/foundation/NotificationCenter.h"

#include <algorithm>
#include <climits>

namespace nw::model {

namespace {
ModelManager& mm() { return ModelManager::sharedManager(); }

Model* liveModel(std::int64_t type, std::int64_t index) {
    // Clamping keeps the narrowing from wrapping: 4294967296 would otherwise become 0 and select a
    // real slot, but it turns into 2147483647.
    const auto slot = static_cast<std::int32_t>(std::clamp<std::int64_t>(index, INT32_MIN, INT32_MAX));
    switch (type) {
        case kUndoCommon: return &mm().commonModel();
        case kUndoEffect: return &mm().effectModel();
        case kUndoSection: return mm().sectionModelAtIndex(slot);
        case kUndoTrack: return mm().trackModelAtIndex(slot);
        case kUndoPhrase: return mm().phraseModelAtIndex(slot);
        case kUndoSongPhrase: return mm().songPhraseModelAtIndex(slot);
        default: return nullptr;
    }
}

template <class M>
std::shared_ptr<Model> copyOf(Model& live) {
    auto copy = std::make_shared<M>();
    // The cast is unchecked, so the type passed in must be the one liveModel() used to find this
    // model.
    static_cast<M&>(live).copyModel(*copy);
    return copy;
}

std::shared_ptr<Model> copyOf(std::int64_t type, Model& live) {
    switch (type) {
        case kUndoCommon: return copyOf<CommonModel>(live);
        case kUndoEffect: return copyOf<EffectModel>(live);
        case kUndoSection: return copyOf<SectionModel>(live);
        case kUndoTrack: return copyOf<TrackModel>(live);
        case kUndoPhrase: return copyOf<PhraseModel>(live);
        case kUndoSongPhrase: return copyOf<SongPhraseModel>(live);
        default: return nullptr;
    }
}

template <class M>
void copyInto(const Model& stored, Model& live) {
    static_cast<const M&>(stored).copyModel(static_cast<M&>(live));
}

void restore(std::int64_t type, const Model& stored, Model& live) {
    switch (type) {
        case kUndoCommon: copyInto<CommonModel>(stored, live); break;
        case kUndoEffect: copyInto<EffectModel>(stored, live); break;
        case kUndoSection: copyInto<SectionModel>(stored, live); break;
        case kUndoTrack: copyInto<TrackModel>(stored, live); break;
        case kUndoPhrase: copyInto<PhraseModel>(stored, live); break;
        case kUndoSongPhrase: copyInto<SongPhraseModel>(stored, live); break;
        default: break;
    }
}
}  // namespace

UndoRedoManager& UndoRedoManager::sharedManager() {
    static UndoRedoManager* const instance = new UndoRedoManager();
    return *instance;
}

plist::Dictionary UndoRedoManager::target(std::int64_t type, std::int64_t index) {
    plist::Dictionary t{{"type", static_cast<long long>(type)}};
    if (type != kUndoCommon && type != kUndoEffect) t["index"] = static_cast<long long>(index);
    return t;
}

UndoSnapshot UndoRedoManager::snapshot(const std::vector<plist::Dictionary>& targets) const {
    UndoSnapshot out;
    for (const plist::Dictionary& t : targets) {
        // A missing or non-numeric type is no model type, so liveModel skips it.
        const auto typeAt = t.find("type"), indexAt = t.find("index");
        const std::int64_t type = typeAt != t.end() ? typeAt->second.integerValue().value_or(-1) : -1;
        // An absent index reads as 0, which suits the common and effect targets that carry none;
        // one that is present but not an integer becomes -1.
        const std::int64_t index = indexAt != t.end() ? indexAt->second.integerValue().value_or(-1) : 0;
        Model* live = liveModel(type, index);
        if (!live) continue;
        out.push_back({type, index, copyOf(type, *live)});
    }
    return out;
}

void UndoRedoManager::execute(const UndoSnapshot& snapshot, UndoSnapshot* pair) {
    for (const UndoSnapshotEntry& e : snapshot) {
        Model* live = liveModel(e.type, e.index);
        if (!live || !e.model) continue;
        // The live state has to be copied before restore() overwrites it, or the opposite step
        // would have nothing to bring back.
        if (pair) pair->push_back({e.type, e.index, copyOf(e.type, *live)});
        restore(e.type, *e.model, *live);
    }
    // The delegate runs before the caller moves currentPosition_, so counts it reads here are
    // still the old ones.
    if (!snapshot.empty() && delegate_) delegate_->undoRedoManagerDidUndoRedoWithArray(*this, snapshot);
}

void UndoRedoManager::postCountChange() const {
    foundation::NotificationCenter::defaultCenter().post(kChangedUndoRedoCountNotification);
}

bool UndoRedoManager::saveWithMessage(const std::string& message, const std::vector<plist::Dictionary>& targets) {
    if (targets.empty()) return false;
    const auto at = static_cast<std::ptrdiff_t>(currentPosition_);
    // The new entry goes in at the position and the resize below cuts off what follows: the
    // current-state entry and every redo step. With position 1 and three entries, two remain.
    undoModelArray_.insert(undoModelArray_.begin() + at, snapshot(targets));
    undoMessageArray_.insert(undoMessageArray_.begin() + at, message);
    ++currentPosition_;
    undoModelArray_.resize(static_cast<std::size_t>(currentPosition_));
    undoMessageArray_.resize(static_cast<std::size_t>(currentPosition_));
    // Dropping the oldest step shifts the rest down by one, so the position must drop with it: a
    // ninth save goes from 9 back to 8.
    while (undoModelArray_.size() > kUndoStepLimit) {
        undoModelArray_.erase(undoModelArray_.begin());
        undoMessageArray_.erase(undoMessageArray_.begin());
        --currentPosition_;
    }
    postCountChange();
    return true;
}

bool UndoRedoManager::undo() {
    if (currentPosition_ == 0) return false;
    const auto last = static_cast<std::size_t>(currentPosition_ - 1);
    // Taken as a copy because the array is changed further down; the shared pointers keep the
    // stored models alive.
    const UndoSnapshot s = undoModelArray_[last];
    const std::string message = undoMessageArray_[last];
    UndoSnapshot pair;
    execute(s, &pair);
    const auto at = static_cast<std::size_t>(currentPosition_);
    // An entry already at the position is the current state left by an earlier undo or redo,
    // perhaps for other models, so the pair replaces it. After saves a and b, one undo finds none,
    // appends the pair and leaves messages a, b, b with position 1.
    if (at < undoModelArray_.size()) {
        undoModelArray_.erase(undoModelArray_.begin() + static_cast<std::ptrdiff_t>(at));
        undoMessageArray_.erase(undoMessageArray_.begin() + static_cast<std::ptrdiff_t>(at));
    }
    undoModelArray_.insert(undoModelArray_.begin() + static_cast<std::ptrdiff_t>(at), std::move(pair));
    undoMessageArray_.insert(undoMessageArray_.begin() + static_cast<std::ptrdiff_t>(at), message);
    --currentPosition_;
    postCountChange();
    return true;
}

bool UndoRedoManager::redo() {
    if (redoCount() == 0) return false;
    const auto next = static_cast<std::size_t>(currentPosition_ + 1);
    const UndoSnapshot r = undoModelArray_[next];
    const std::string message = undoMessageArray_[next];
    UndoSnapshot pair;
    execute(r, &pair);
    const auto at = static_cast<std::size_t>(currentPosition_);
    // The undo entry for this step takes over the current-state place. From a, b, b at position 1,
    // redo restores entry 2, stores the replaced state in entry 1 and moves to position 2.
    undoModelArray_[at] = std::move(pair);
    undoMessageArray_[at] = message;
    ++currentPosition_;
    postCountChange();
    return true;
}

bool UndoRedoManager::clear() {
    undoModelArray_.clear();
    undoMessageArray_.clear();
    currentPosition_ = 0;
    postCountChange();
    return true;
}

std::int64_t UndoRedoManager::redoCount() const {
    // Right after a save the size equals the position, which would give -1, so the result is held
    // at 0.
    return std::max<std::int64_t>(0, static_cast<std::int64_t>(undoModelArray_.size()) - currentPosition_ - 1);
}

std::vector<std::string> UndoRedoManager::undoMessages() const {
    // Skips the entries at and after the position, counted from the back, so the newest undo step
    // comes first: three entries at position 1 yield only entry 0.
    return std::vector<std::string>(undoMessageArray_.rbegin() + static_cast<std::ptrdiff_t>(undoMessageArray_.size()) -
                                        currentPosition_,
                                    undoMessageArray_.rend());
}

std::vector<std::string> UndoRedoManager::redoMessages() const {
    // Besides answering for no redo steps, this keeps the start iterator below from passing the
    // end right after a save.
    if (currentPosition_ + 1 >= static_cast<std::int64_t>(undoMessageArray_.size())) return {};
    return std::vector<std::string>(undoMessageArray_.begin() + currentPosition_ + 1, undoMessageArray_.end());
}

}  // namespace nw::model
