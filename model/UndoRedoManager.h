// UndoRedoManager: the song model's snapshot undo, at most 8 steps, with
// redo. Before an edit, the screen lists the models the edit will touch
// (UndoTarget: {"type": UndoModelType, "index": slot}) and calls
// saveWithMessage; the manager keeps copies of them. Undo copies them back
// (through the setters, so observers see it as an edit) and keeps copies of
// what they replaced for redo. Every change of the counts posts
// "changed_undo_redo_count". Loads and new projects clear it. Main thread only.
//
// Layout: entries 0..currentPosition-1 are the undo snapshots, oldest first
// (each the state before its step). After an undo or redo the entry at
// currentPosition holds the state now in the model and the ones after it are
// the redo snapshots, next first.
#pragma once

#include "model/ModelManager.h"
#include "platform/foundation/PropertyList.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace nw::model {

enum UndoModelType : std::int64_t {
    kUndoCommon = 0, kUndoEffect = 1, kUndoSection = 2, kUndoTrack = 3, kUndoPhrase = 4, kUndoSongPhrase = 5,
};

inline constexpr const char* kChangedUndoRedoCountNotification = "changed_undo_redo_count";
inline constexpr std::size_t kUndoStepLimit = 8;

// One stored model: its target and the copy.
struct UndoSnapshotEntry {
    std::int64_t type = 0;
    std::int64_t index = 0;
    std::shared_ptr<Model> model;
};
using UndoSnapshot = std::vector<UndoSnapshotEntry>;

class UndoRedoManager;
class UndoRedoManagerDelegate {
public:
    virtual ~UndoRedoManagerDelegate() = default;
    virtual void undoRedoManagerDidUndoRedoWithArray(UndoRedoManager& manager, const UndoSnapshot& applied) = 0;
};

class UndoRedoManager {
public:
    // Created on first use, never destroyed.
    static UndoRedoManager& sharedManager();
    UndoRedoManager(const UndoRedoManager&) = delete;
    UndoRedoManager& operator=(const UndoRedoManager&) = delete;

    // False for an empty list. A target of an unknown type, or whose slot
    // holds no model, is left out of the snapshot.
    bool saveWithMessage(const std::string& message, const std::vector<plist::Dictionary>& targets);
    bool undo();
    bool redo();
    bool clear();
    std::int64_t undoCount() const { return currentPosition_; }
    std::int64_t redoCount() const;
    std::vector<std::string> undoMessages() const;
    std::vector<std::string> redoMessages() const;
    UndoRedoManagerDelegate* delegate() const { return delegate_; }
    void setDelegate(UndoRedoManagerDelegate* delegate) { delegate_ = delegate; }

    // An UndoTarget dictionary; the index is left out for the common and effect models.
    static plist::Dictionary target(std::int64_t type, std::int64_t index = 0);

private:
    UndoRedoManager() = default;
    UndoSnapshot snapshot(const std::vector<plist::Dictionary>& targets) const;
    // Copies each entry into its live model; `pair` receives the state replaced.
    void execute(const UndoSnapshot& snapshot, UndoSnapshot* pair);
    void postCountChange() const;

    std::vector<UndoSnapshot> undoModelArray_;
    std::vector<std::string> undoMessageArray_;
    std::int64_t currentPosition_ = 0;
    UndoRedoManagerDelegate* delegate_ = nullptr;  // not owned
};

}  // namespace nw::model
