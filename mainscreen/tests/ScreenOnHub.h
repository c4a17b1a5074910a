// The main screen's model observer on the real hub and the offline engine:
// the store's hub fixture (live model observed, store wired as in the app)
// with the observer added as a model delegate, its messages sent through
// the shared hub, as the app sends them, and its hub calls made on the
// shared hub and written down. What the tone generator receives is
// read from the capturing core after one render cycle. Main thread.
#pragma once

#include "StoreOnHub.h"
#include "mainscreen/MainScreenModelObserver.h"
#include "model/SongPhraseModel.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace nw::mainscreen::testing {

using sequencer::test::Bytes;

// Records each plain view call as "class key index", and the worked-out
// calls each in its own list.
struct RecordingView : MainScreenModelView {
    std::vector<std::string> calls;
    std::vector<std::pair<std::int64_t, std::int64_t>> cellImages;  // phrase, colour
    std::map<std::int64_t, std::int32_t> cellStates;                 // the grid's cells as set
    std::vector<std::int64_t> blockInfos;
    std::vector<std::string> dialogs;
    std::vector<bool> cloudTurns;
    std::optional<SongViewPasteState> songView = SongViewPasteState{};

    void note(const char* cls, const std::string& key, std::int64_t index = -1) {
        std::string line = cls;
        if (!key.empty()) line += " " + key;
        if (index >= 0) line += " " + std::to_string(index);
        calls.push_back(line);
    }
    void appModelDidChange(const std::string& k, const model::ModelChange&) override { note("app", k); }
    void commonModelDidChange(const std::string& k, const model::ModelChange&) override { note("common", k); }
    void effectModelDidChange(const std::string& k, const model::ModelChange&) override { note("effect", k); }
    void trackModelDidChange(const std::string& k, std::int64_t i, const model::ModelChange&) override {
        note("track", k, i);
    }
    void sectionModelDidChange(const std::string& k, std::int64_t i, const model::ModelChange&) override {
        note("section", k, i);
    }
    void phraseModelDidChange(const std::string& k, std::int64_t i, const model::ModelChange&) override {
        note("phrase", k, i);
    }
    void songPhraseModelDidChange(const std::string& k, std::int64_t i, const model::ModelChange&) override {
        note("songPhrase", k, i);
    }
    void updatePhraseCellImages(std::int64_t phrase, std::int64_t colour) override {
        cellImages.emplace_back(phrase, colour);
    }
    std::optional<std::int32_t> phraseCellState(std::int64_t phrase) const override {
        const auto it = cellStates.find(phrase);
        return it == cellStates.end() ? 0 : it->second;
    }
    void setPhraseCellState(std::int64_t phrase, std::int32_t state) override { cellStates[phrase] = state; }
    void phraseValidityDidChange(std::int64_t phrase, const model::OptString&) override { note("valid", "", phrase); }
    void selectedPhraseDidUpdate(std::int64_t phrase) override { note("selected", "", phrase); }
    std::optional<SongViewPasteState> songViewPasteState() const override { return songView; }
    void updateSongBlockInfoAtIndex(std::int64_t block) override { blockInfos.push_back(block); }
    void showErrorDialog(const std::string& textKey) override { dialogs.push_back(textKey); }
    void cloudSwitchDidTurn(bool on) override { cloudTurns.push_back(on); }
    // Confirmations are answered at once with `confirmationAnswer`.
    bool confirmationAnswer = false;
    void showConfirmationDialog(const std::string& textKey, std::function<void(bool)> answer) override {
        dialogs.push_back(textKey);
        answer(confirmationAnswer);
    }
    void instrumentAppDidChangeOnTrack(std::int64_t part, bool hosting) override {
        note(hosting ? "instrumentApp" : "noInstrumentApp", "", part);
    }
};

// The real hub's calls, each also written down as "name arg arg ...".
struct RecordingEngines : SharedEngines {
    std::vector<std::string> calls;
    void note(std::string name, std::initializer_list<long long> args) {
        for (long long a : args) name += " " + std::to_string(a);
        calls.push_back(std::move(name));
    }
    bool createPatternPhraseAtIndex(int slot, const std::optional<std::string>& path) override {
        note("createPatternPhrase", {slot});
        return SharedEngines::createPatternPhraseAtIndex(slot, path);
    }
    void clearPatternPhraseAtIndex(int slot, bool directly) override {
        note("clearPatternPhrase", {slot});
        SharedEngines::clearPatternPhraseAtIndex(slot, directly);
    }
    bool createSongPhraseAtIndex(int block) override {
        note("createSongPhrase", {block});
        return SharedEngines::createSongPhraseAtIndex(block);
    }
    bool createSongPhraseAtIndex(int block, int phrase, int section) override {
        note("createSongPhrase", {block, phrase, section});
        return SharedEngines::createSongPhraseAtIndex(block, phrase, section);
    }
    void clearSongPhraseAtIndex(int block) override {
        note("clearSongPhrase", {block});
        SharedEngines::clearSongPhraseAtIndex(block);
    }
    void requestEventsOfSongPhraseAtIndex(int block, int eventType) override {
        note("requestEvents", {block, eventType});
        SharedEngines::requestEventsOfSongPhraseAtIndex(block, eventType);
    }
    // Written down only: the fixture runs no MIDI hub and no hosted instrument.
    void setEnableAutoDisconnectWhenAppResignActive(bool on) override { note("autoDisconnect", {on}); }
    void setEnableExternalInstrumentOnTGSlot(int slot, bool enable) override {
        note("externalInstrument", {slot, enable});
    }
};

struct ScreenOnHub : model::store::testing::StoreOnHub {
    RecordingView view;
    RecordingEngines engines;
    // The controller's flag, shared with the reports' tick when they are on top.
    SongViewRedrawFlag needsRedrawingSongView;
    ToneGeneratorMessages messages{mm, ToneGeneratorMessages::forSequenceManager()};
    std::shared_ptr<MainScreenModelObserver> observer =
        std::make_shared<MainScreenModelObserver>(mm, messages, &view, engines, needsRedrawingSongView);
    // The song view's redraws as a tick without the reports would make them.
    int songDraws = 0;
    void tickSongView() {
        if (needsRedrawingSongView.take()) ++songDraws;
    }
    // Blocks 0 .. count-1 made valid, one per part in turn, eight to a row of
    // 8-beat steps, each 4 beats long.
    void addSongBlocks(std::int32_t count) {
        for (std::int32_t i = 0; i < count; ++i) {
            model::SongPhraseModel& b = *mm.songPhraseModelAtIndex(i);
            b.setTrackNumber(i % 8);
            b.setStartPosition(8.0 * (i / 8));
            b.setSongPhLength(4.0);
            b.setIsValid(true);
        }
    }

    // With `renderer`, the hub renders its pattern phrases through it.
    explicit ScreenOnHub(std::shared_ptr<sequencer::StyleRenderer> renderer = nullptr)
        : StoreOnHub(std::move(renderer)) {
        mm.addDelegate(observer);
        received();
    }
    ~ScreenOnHub() { mm.removeDelegate(observer.get()); }

    // Everything the tone generator received since the last call.
    std::vector<Bytes> received() { return drainToneGenerator(); }
};

}  // namespace nw::mainscreen::testing
