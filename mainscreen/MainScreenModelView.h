// MainScreenModelView: what the main screen's model observer asks of the
// views. Two kinds of call. The plain ones hand a change on as it stands,
// with its key, model index and change record, for the places that show
// that key to follow (only keys the screen shows; for crTrack, crSection,
// crPhrase, soloTrack and activePhrase only real changes). The others are
// the updates the observer works out itself: the phrase grid's cells, the
// song view's paste state and block info, and the dialogs. (The song view's
// redraw is not here: the observer sets the controller's SongViewRedrawFlag
// and the screen timer draws through ReportsView.) The widget side
// implements it; the tests record the calls. Main thread, inside the
// model's setter.
#pragma once

#include "model/Model.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace nw::mainscreen {

// What the song view (place 26) is doing while a block becomes valid: where
// the new block's notes come from.
struct SongViewPasteState {
    bool creatingNewPhrase = false;
    bool droppingSection = false;
    bool pasting = false;
    std::optional<std::int64_t> pastingSectionIndex;  // none: no section is being pasted
};

class MainScreenModelView {
public:
    virtual ~MainScreenModelView() = default;

    virtual void appModelDidChange(const std::string& key, const model::ModelChange& change) = 0;
    virtual void commonModelDidChange(const std::string& key, const model::ModelChange& change) = 0;
    virtual void effectModelDidChange(const std::string& key, const model::ModelChange& change) = 0;
    virtual void trackModelDidChange(const std::string& key, std::int64_t part, const model::ModelChange& change) = 0;
    virtual void sectionModelDidChange(const std::string& key, std::int64_t section,
                                       const model::ModelChange& change) = 0;
    virtual void phraseModelDidChange(const std::string& key, std::int64_t phrase,
                                      const model::ModelChange& change) = 0;
    virtual void songPhraseModelDidChange(const std::string& key, std::int64_t block,
                                          const model::ModelChange& change) = 0;

    // The phrase grid (place 13): a cell drawn in the colour of part index
    // `colour`; a cell's playing state (nullopt while the grid is not made)
    // and its setter.
    virtual void updatePhraseCellImages(std::int64_t phrase, std::int64_t colour) = 0;
    virtual std::optional<std::int32_t> phraseCellState(std::int64_t phrase) const = 0;
    virtual void setPhraseCellState(std::int64_t phrase, std::int32_t state) = 0;
    // A phrase slot was filled (with its name) or emptied (no name): the
    // cell's name, lock icons and length, the phrase list's selection and
    // the active section's chain icon follow.
    virtual void phraseValidityDidChange(std::int64_t phrase, const model::OptString& name) = 0;
    // The phrase's slot changed: when it is the current phrase, the bars'
    // buttons and the transport follow (the view compares with crPhrase).
    virtual void selectedPhraseDidUpdate(std::int64_t phrase) = 0;

    // The song view (place 26): its paste state (nullopt while it is not
    // made) and a block's info.
    virtual std::optional<SongViewPasteState> songViewPasteState() const = 0;
    virtual void updateSongBlockInfoAtIndex(std::int64_t block) = 0;

    // A part now hosts an instrument app (the controller connects it to the
    // part) or no longer does (the part's button shows none).
    virtual void instrumentAppDidChangeOnTrack(std::int64_t part, bool hosting) = 0;

    // An error dialog (title "Error", button "OK") with the localised text of `textKey`.
    virtual void showErrorDialog(const std::string& textKey) = 0;
    // A confirmation dialog (title "Confirmation", buttons "NO" and "YES")
    // with the localised text of `textKey`; `answer` gets YES as true.
    virtual void showConfirmationDialog(const std::string& textKey, std::function<void(bool)> answer) = 0;
    // The cloud switch turned on with the cloud in reach, or off: the cloud
    // manager's side starts or stops the mirror of the user content (and,
    // going off, brings the user content back).
    virtual void cloudSwitchDidTurn(bool on) = 0;
};

}  // namespace nw::mainscreen
