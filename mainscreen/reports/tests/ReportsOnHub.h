// The hub's reports on the real hub over the offline engine: the main
// screen's fixture (live model, model observer, tone-generator messages
// through the shared hub) with the reports on top, a view that records
// what it is told, and a grid stand-in for the phrase grid and the section
// strips. Main thread.
#pragma once

#include <array>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "ScreenOnHub.h"
#include "mainscreen/reports/SequencerReports.h"
#include "model/AppModel.h"
#include "sequencer/audio/AudioMixdownRecorder.h"
#include "model/AppUtility.h"

namespace nw::mainscreen::testing {

// Stand-in for the phrase grid and the section strips: one state per
// phrase button and per section button.
struct PhraseGridStandIn {
    std::array<std::int32_t, sequencer::kPatternPhraseCount> phrases{};
    std::array<std::int32_t, sequencer::kSectionCount> sections{};
};

struct RecordingReportsView : ReportsView {
    std::set<MainViewIndex> shownPlaces;
    std::int32_t barType = 0;
    PhraseGridStandIn grid;
    std::vector<std::string> positionTexts;
    int timeLabelUpdates = 0;
    int pianoRollEvents = 0;
    int pianoRollSelections = 0;
    int songDraws = 0;
    bool recordingPanelOverPianoRoll = false;
    std::vector<std::string> undoRedo;  // "undo on", "redo off" ... as set
    int busyOverlayHides = 0;
    std::vector<int> wheel;

    bool isPlaceShown(MainViewIndex place) const override { return shownPlaces.count(place) != 0; }
    std::int32_t transportBarType() const override { return barType; }
    void setTransportPositionText(const std::string& text) override { positionTexts.push_back(text); }
    void updateTransportTimeLabel() override { ++timeLabelUpdates; }
    void drawSongData() override { ++songDraws; }
    void pianoRollAddEvent(const sequencer::SongEventRef&, std::int32_t) override { ++pianoRollEvents; }
    void pianoRollRemoveEvent(const sequencer::SongEventRef&, std::int32_t) override { ++pianoRollEvents; }
    void pianoRollUpdateEvent(const sequencer::SongEventRef&, std::int32_t) override { ++pianoRollEvents; }
    void pianoRollSelectionDidUpdate() override { ++pianoRollSelections; }
    std::int32_t phraseButtonState(std::int64_t phrase) const override { return grid.phrases.at(phrase); }
    void setPhraseButtonState(std::int64_t phrase, std::int32_t state) override { grid.phrases.at(phrase) = state; }
    void setSectionButtonState(std::int64_t section, std::int32_t state) override {
        grid.sections.at(section) = state;
    }
    void updateModulationWithValue(std::uint8_t v) override { wheel.push_back(v); }
    bool recordingPanelShownOnPianoRoll() const override { return recordingPanelOverPianoRoll; }
    void setTransportUndoEnabled(bool on) override { undoRedo.push_back(on ? "undo on" : "undo off"); }
    void setTransportRedoEnabled(bool on) override { undoRedo.push_back(on ? "redo on" : "redo off"); }
    void hideBusyOverlay() override { ++busyOverlayHides; }
};

// A dialog that stays up until `dismiss`.
struct RecordingDialogs : ReportDialogs {
    std::vector<std::string> shownKeys;
    bool up = false;
    bool isDialogShowing() const override { return up; }
    void showMessage(const std::string& title, const std::string& key, const std::string& button) override {
        EXPECT_EQ(title, "Error");
        EXPECT_EQ(button, "OK");
        shownKeys.push_back(key);
        up = true;
    }
    void dismiss() { up = false; }
};

struct ReportsOnHub : ScreenOnHub {
    RecordingReportsView screen;
    RecordingDialogs dialogs;
    // The mixdown recorder on this fixture's engine, filing into the test home.
    sequencer::AudioMixdownRecorder recorder{
        sequencer::AudioMixdownRecorder::Dependencies{engine.get(), &clock, nullptr, nullptr, &mm.appModel()}};
    SequencerReports reports{*hub, mm, messages, screen, dialogs, needsRedrawingSongView, &recorder};
    explicit ReportsOnHub(std::shared_ptr<sequencer::StyleRenderer> renderer = nullptr)
        : ScreenOnHub(std::move(renderer)) {
        std::filesystem::create_directories(home.root() / "audio");
        recorder.setAudioDirectoryPath(home.root() / "audio");
        model::setMixdownStartArmed(false);
        mm.appModel().setMixdownSyncMode(false);
        hub->setDelegate(&reports);
        reports.setLaunching(false);
        model::setPlayingSectionIndex(0);
        model::setReservedSectionIndex(-1);
        for (int p = 0; p < sequencer::kPartCount; ++p) model::setPlayingPhraseOfTrack(-1, p);
    }
    ~ReportsOnHub() {
        hub->setDelegate(nullptr);
        recorder.cancelRecording();
        model::setMixdownStartArmed(false);
    }
};

}  // namespace nw::mainscreen::testing
