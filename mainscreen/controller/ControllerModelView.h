// The model observer's view on the main screen's places: each shown key
// reaches the operations of the places that show it, a place the screen has
// not made (or has hidden) gets nothing, and nothing is made here. The
// content lists' stand-ins take their one `update` where the finished
// lists will take a finer operation. Main thread, inside the model's setter.
#pragma once

#include "mainscreen/MainScreenModelView.h"

namespace nw::mainscreen {

class ControllerParts;
class PhraseButton;

class ControllerModelView : public MainScreenModelView {
public:
    explicit ControllerModelView(ControllerParts& parts) : parts_(parts) {}

    void appModelDidChange(const std::string& key, const model::ModelChange& change) override;
    void commonModelDidChange(const std::string& key, const model::ModelChange& change) override;
    void effectModelDidChange(const std::string& key, const model::ModelChange& change) override;
    void trackModelDidChange(const std::string& key, std::int64_t part, const model::ModelChange& change) override;
    void sectionModelDidChange(const std::string& key, std::int64_t section, const model::ModelChange& change) override;
    void phraseModelDidChange(const std::string& key, std::int64_t phrase, const model::ModelChange& change) override;
    void songPhraseModelDidChange(const std::string& key, std::int64_t block, const model::ModelChange& change) override;

    void updatePhraseCellImages(std::int64_t phrase, std::int64_t colour) override;
    std::optional<std::int32_t> phraseCellState(std::int64_t phrase) const override;
    void setPhraseCellState(std::int64_t phrase, std::int32_t state) override;
    void phraseValidityDidChange(std::int64_t phrase, const model::OptString& name) override;
    void selectedPhraseDidUpdate(std::int64_t phrase) override;

    std::optional<SongViewPasteState> songViewPasteState() const override;
    void updateSongBlockInfoAtIndex(std::int64_t block) override;

    void instrumentAppDidChangeOnTrack(std::int64_t part, bool hosting) override;

    void showErrorDialog(const std::string& textKey) override;
    void showConfirmationDialog(const std::string& textKey, std::function<void(bool)> answer) override;
    void cloudSwitchDidTurn(bool on) override;

    // The current part changed: its panels follow.
    void selectedTrackDidUpdate(std::int64_t part);
    void voiceLinkDidUpdateOnTrackAtIndex(std::int64_t part);

private:
    // The place's `update`, when shown (or, with created, whenever made).
    void update(std::int64_t place, bool created = false);
    // The grid's cell of the phrase (the grid shown, or just made); nullptr without one.
    PhraseButton* phraseCell(std::int64_t phrase, bool onlyIfVisible) const;
    ControllerParts& parts_;
};

}  // namespace nw::mainscreen
