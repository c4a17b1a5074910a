// The observer's rules that work something out rather than pass a change
// on: phrase and song-block validity against the hub, the section's first
// chord and its category, and the cloud switch.
#include "mainscreen/MainScreenModelObserver.h"

#include "mainscreen/PlaybackButtonStates.h"

#include "model/AppModel.h"
#include "model/AppUtility.h"
#include "model/ModelManager.h"
#include "model/Project.h"
#include "model/PhraseModel.h"
#include "model/SectionModel.h"
#include "model/SongPhraseModel.h"
#include "model/TrackModel.h"
#include "model/store/ClipboardManager.h"
#include "model/store/FileManager.h"
#include "sequencer/SequencerContents.h"

namespace nw::mainscreen {

namespace {

// The category of a section that holds no phrase.
constexpr std::int64_t kEmptySectionCategory = 6;
// The clipboard's phrase and section slots.
constexpr int kClipboardPhraseSlot = 208;
constexpr int kClipboardSectionSlot = 27;
// Note events: what a looping block asks its notes again for.
constexpr int kNoteEvents = 0x90;

bool chordSlotIsValid(const plist::Value& slot) {
    const plist::Value* valid = slot.find("isValid");
    return valid && valid->boolValue().value_or(false);
}

// The chord a section falls back on: C major, not thru, no on-chord, at the start.
model::SectionChord validCChord() {
    return model::SectionChord{{"isValid", plist::Value(true)}, {"isThru", plist::Value(false)},
                               {"root", plist::Value(0)},       {"type", plist::Value(0)},
                               {"onChord", plist::Value(-1)},   {"time", plist::Value(0)}};
}

}  // namespace

void MainScreenModelObserver::phraseValidityDidChange(model::PhraseModel& phrase, std::int64_t index, bool valid) {
    const std::int64_t part = index % model::kTrackCount;
    const std::int64_t section = index / model::kTrackCount;
    const int slot = static_cast<int>(index);
    // Read before the clear below forgets it: a cleared phrase that still
    // sounds shows as stopping.
    const bool stillPlaying = model::playingPhraseOfTrack(part) == index;
    if (valid) {
        std::optional<std::string> path;
        if (phrase.phraseFile()) path = sequencer::contentsStyleFilePath(*phrase.phraseFile());
        engines_.createPatternPhraseAtIndex(slot, path);
    } else {
        engines_.clearPatternPhraseAtIndex(slot, model::isDirectPhraseClear());
        if (stillPlaying) model::setPlayingPhraseOfTrack(-1, part);
    }
    if (view_) {
        view_->setPhraseCellState(index, stillPlaying ? kPhraseButtonPlaying
                                                      : (valid ? kPhraseButtonIdle : kPhraseButtonEmpty));
        view_->phraseValidityDidChange(index, valid ? phrase.phraseName() : model::OptString{});
        view_->selectedPhraseDidUpdate(index);
    }
    // A load brings its sections' categories with it.
    if (models_.isLoading()) return;
    model::SectionModel* sectionModel = models_.sectionModelAtIndex(static_cast<std::int32_t>(section));
    if (!sectionModel) return;
    if (model::isSectionEmpty(section))
        sectionModel->setCategory(kEmptySectionCategory);
    else if (sectionModel->category() == kEmptySectionCategory)
        sectionModel->setCategory(0);
}

void MainScreenModelObserver::songPhraseValidityDidChange(model::SongPhraseModel& block, std::int64_t index,
                                                          bool valid) {
    const int i = static_cast<int>(index);
    if (models_.isLoading()) {
        if (valid) engines_.createSongPhraseAtIndex(i);
    } else if (valid) {
        // Where the new block's notes come from: its own data, a section of
        // the pattern phrases, or the clipboard's phrase.
        const std::optional<SongViewPasteState> song = view_ ? view_->songViewPasteState() : std::nullopt;
        std::optional<std::int64_t> section;
        bool clipboardPhrase = false;
        bool create = true;
        if (song && !song->creatingNewPhrase) {
            const model::store::ClipboardManager& clipboard = model::store::ClipboardManager::sharedManager();
            if (song->droppingSection) {
                section = song->pastingSectionIndex ? *song->pastingSectionIndex : models_.appModel().crSection();
            } else if (song->pastingSectionIndex) {
                section = *song->pastingSectionIndex;
            } else if (song->pasting) {
                switch (clipboard.songPasteDataType()) {
                    case model::store::kClipboardSectionChain: section = clipboard.copiedSectionIndex(); break;
                    case model::store::kClipboardPhrase:
                        section = kClipboardSectionSlot;
                        clipboardPhrase = true;
                        break;
                    case model::store::kClipboardSongBlocks: break;
                    default: create = false; break;
                }
            }
        }
        if (section) {
            const std::int64_t phraseIndex =
                clipboardPhrase ? kClipboardPhraseSlot : block.trackNumber() + *section * model::kTrackCount;
            engines_.createSongPhraseAtIndex(i, static_cast<int>(phraseIndex), static_cast<int>(*section));
            const model::PhraseModel* source = models_.phraseModelAtIndex(static_cast<std::int32_t>(phraseIndex));
            const model::TrackModel* part = models_.trackModelAtIndex(static_cast<std::int32_t>(block.trackNumber()));
            const bool linked = part && part->voiceLink() && source;
            block.setVoiceLSB(linked ? source->phraseVceLSB() : -1);
            block.setVoiceMSB(linked ? source->phraseVceMSB() : -1);
            block.setVoicePgm(linked ? source->phraseVcePgm() : -1);
        } else if (create) {
            engines_.createSongPhraseAtIndex(i);
        }
    } else {
        engines_.clearSongPhraseAtIndex(i);
    }
    if (!models_.isLoading()) {
        if (view_) view_->updateSongBlockInfoAtIndex(index);
        needsRedrawingSongView_.set();
    }
    // A looping block loops up to the next block on its part: the block
    // before this one has a new end, so its loop and its notes are made anew.
    int prev = -1, next = -1;
    engines_.prevPhraseIndex(&prev, &next, i);
    if (prev < 0) return;
    model::SongPhraseModel* before = models_.songPhraseModelAtIndex(prev);
    if (!before || !before->loopSwitch()) return;
    before->setLoopSwitch(before->loopSwitch());
    engines_.requestEventsOfSongPhraseAtIndex(prev, kNoteEvents);
}

void MainScreenModelObserver::sectionChordsDidChange(model::SectionModel& section, std::int64_t index,
                                                     const model::ModelChange& change) {
    const plist::Array& chords = section.sectionChords();
    if (chords.empty()) return;
    if (chordSlotIsValid(chords.front())) {
        if (view_) view_->sectionModelDidChange("sectionChords", index, change);
        return;
    }
    // A section always starts on a chord; the replacement is observed in
    // its turn and reaches the views through the branch above.
    section.replaceObjectInSectionChordsAtIndex(0, validCChord());
}

void MainScreenModelObserver::cloudSwitchDidChange(bool on) {
    if (on && !model::store::FileManager::cloud().canAccessCloud()) {
        // The setting stays on: the user sees why nothing is mirrored.
        if (view_) view_->showErrorDialog("iCloudUnusableWarning");
        return;
    }
    if (!view_) return;
    view_->cloudSwitchDidTurn(on);
    if (on || model::store::FileManager::cloud().metafileProjects().empty()) return;
    // The projects in the cloud stay there unless the user takes a copy.
    MainScreenModelView* view = view_;
    view_->showConfirmationDialog("ProjectCopyConfirmation", [view](bool yes) {
        if (yes && !model::store::FileManager::copyAllCloudProjectsToLocal()) view->showErrorDialog("FileDownloadError");
    });
}

}  // namespace nw::mainscreen
