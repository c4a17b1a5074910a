// The sequencer reports' view on the main screen's places: each report
// operation reaches the widget of its place, and a place the screen has not
// made (or has hidden) counts as not shown. Main thread only.
#pragma once

#include "mainscreen/reports/ReportsView.h"

namespace nw::mainscreen {

// Lets the sequencer reports drive the main screen through the ReportsView interface without
// knowing its widgets. Each call is resolved at the moment it is made, so a widget created,
// replaced or removed between two reports needs no registration here. The object holds nothing but
// a reference to the parts.
class ControllerParts;

class ControllerReportsView : public ReportsView {
public:
    // Must only store the reference: this object is itself a member of ControllerParts, and the
    // members declared after it are not yet built at this point.
    explicit ControllerReportsView(ControllerParts& parts) : parts_(parts) {}

    // Callers need not ask this first for safety, since the other methods check their widget
    // themselves.
    bool isPlaceShown(MainViewIndex place) const override;
    void updateLocator(MainViewIndex place, bool onlyIfPlaying) override;
    void drawSongData() override;
    void updateRecordingTime() override;
    bool mixdownModeOn() const override;

    // The type and the undo and redo methods work on a hidden bar too; the position text, time
    // label and play button are updated only while it is visible.
    std::int32_t transportBarType() const override;
    void setTransportPositionText(const std::string& text) override;
    void updateTransportTimeLabel() override;
    void updateTransportPlayButtonState() override;
    bool transportSequencerUndoable() const override;
    void setTransportUndoEnabled(bool enabled) override;
    void setTransportRedoEnabled(bool enabled) override;

    void pianoRollAddEvent(const sequencer::SongEventRef& event, std::int32_t phrase) override;
    void pianoRollRemoveEvent(const sequencer::SongEventRef& event, std::int32_t phrase) override;
    void pianoRollUpdateEvent(const sequencer::SongEventRef& event, std::int32_t phrase) override;
    void pianoRollSelectionDidUpdate() override;
    void pianoRollSetEvents(const sequencer::EventList& events, sequencer::SongEventType type, sequencer::SeqMode mode,
                            std::int64_t index) override;
    void setNoteEventsToBlockView(const sequencer::EventList& events, std::int64_t block) override;

    // Button states can be read and set while the grid or strip is hidden.
    std::int32_t phraseButtonState(std::int64_t phrase) const override;
    void setPhraseButtonState(std::int64_t phrase, std::int32_t state) override;
    void setSectionButtonState(std::int64_t section, std::int32_t state) override;
    void setSectionMeasureLabel(std::int64_t section, std::int64_t measure) override;

    void phraseSelectListPlaybackState(std::int32_t state) override;
    void remixPanelPlaybackState(std::int32_t state) override;
    void remixPanelFramePosition(std::int64_t measure) override;
    void sectionListRefreshPlaybackState() override;
    void sectionListPlaybackState(std::int32_t state) override;
    void updateChordInfoAtMeasureBeat(MainViewIndex place, std::int64_t measure, std::int64_t beat) override;

    void updateWithRecState(MainViewIndex place, std::int32_t recState) override;
    bool recordingPanelShownOnPianoRoll() const override;
    void updateModulationWithValue(std::uint8_t value) override;
    void updatePitchBendWithLsbMsb(std::uint8_t lsb, std::uint8_t msb) override;
    void hideBusyOverlay() override;

private:
    // Not owned. The parts own this object, so the reference stays valid for its whole life.
    ControllerParts& parts_;
};

}  // namespace nw::mainscreen
