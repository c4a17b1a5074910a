// What the sequencer reports change on the main screen, as one small
// interface the main view controller implements over its places. A call is
// made only when `isPlaceShown` says its place is shown, unless its comment
// says otherwise. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "mainscreen/PlaybackButtonStates.h"
#include "mainscreen/places/MainViewIndex.h"
#include "sequencer/SongEvent.h"
#include "sequencer/hub/SequenceManagerDelegate.h"

namespace nw::mainscreen {

class ReportsView {
public:
    virtual ~ReportsView() = default;
    virtual bool isPlaceShown(MainViewIndex place) const = 0;

    // Locators (song view, piano roll's data view, the two chord lanes).
    virtual void updateLocator(MainViewIndex /*place*/, bool /*onlyIfPlaying*/) {}
    virtual void drawSongData() {}
    virtual void updateRecordingTime() {}
    // The UI state's mixdown mode (the chord info bar shows the recording time).
    virtual bool mixdownModeOn() const { return false; }

    // The transport bar. Its type and undo mode are read whether shown or not.
    virtual std::int32_t transportBarType() const { return 0; }
    virtual void setTransportPositionText(const std::string&) {}
    virtual void updateTransportTimeLabel() {}
    virtual void updateTransportPlayButtonState() {}
    virtual bool transportSequencerUndoable() const { return false; }
    virtual void setTransportUndoEnabled(bool) {}  // whether shown or not
    virtual void setTransportRedoEnabled(bool) {}  // whether shown or not

    // The piano roll.
    virtual void pianoRollAddEvent(const sequencer::SongEventRef&, std::int32_t /*phrase*/) {}
    virtual void pianoRollRemoveEvent(const sequencer::SongEventRef&, std::int32_t /*phrase*/) {}
    virtual void pianoRollUpdateEvent(const sequencer::SongEventRef&, std::int32_t /*phrase*/) {}
    virtual void pianoRollSelectionDidUpdate() {}
    virtual void pianoRollSetEvents(const sequencer::EventList&, sequencer::SongEventType, sequencer::SeqMode,
                                    std::int64_t /*index*/) {}
    virtual void setNoteEventsToBlockView(const sequencer::EventList&, std::int64_t /*block*/) {}

    // The phrase grid's buttons.
    virtual std::int32_t phraseButtonState(std::int64_t /*phrase*/) const { return kPhraseButtonEmpty; }
    virtual void setPhraseButtonState(std::int64_t /*phrase*/, std::int32_t /*state*/) {}

    // The section buttons of the main strip and the chord-assist strip, both
    // whether shown or not.
    virtual void setSectionButtonState(std::int64_t /*section*/, std::int32_t /*state*/) {}
    virtual void setSectionMeasureLabel(std::int64_t /*section*/, std::int64_t /*measure*/) {}

    // Phrase select list, remix panel, section list, chord displays.
    virtual void phraseSelectListPlaybackState(std::int32_t) {}
    virtual void remixPanelPlaybackState(std::int32_t) {}
    virtual void remixPanelFramePosition(std::int64_t /*measure*/) {}
    virtual void sectionListRefreshPlaybackState() {}
    virtual void sectionListPlaybackState(std::int32_t) {}
    virtual void updateChordInfoAtMeasureBeat(MainViewIndex /*place*/, std::int64_t, std::int64_t) {}

    // Recording state (transport bar, recording panel, its part panel) and
    // the recording panel's wheel and ribbon.
    virtual void updateWithRecState(MainViewIndex /*place*/, std::int32_t) {}
    // Whether the recording panel is shown over the piano roll (read while the panel is shown).
    virtual bool recordingPanelShownOnPianoRoll() const { return false; }
    virtual void updateModulationWithValue(std::uint8_t) {}
    virtual void updatePitchBendWithLsbMsb(std::uint8_t, std::uint8_t) {}

    // The app's full-screen busy overlay goes (whether shown or not).
    virtual void hideBusyOverlay() {}
};

// The modal message dialog the errors go through (the widget side shows
// the shell's ModalDialogView, message type, no cancel button).
class ReportDialogs {
public:
    virtual ~ReportDialogs() = default;
    virtual bool isDialogShowing() const = 0;
    // `textKey` is a key of the app's localised texts.
    virtual void showMessage(const std::string& title, const std::string& textKey, const std::string& button) = 0;
};

}  // namespace nw::mainscreen
