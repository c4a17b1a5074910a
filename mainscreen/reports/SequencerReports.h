// The main screen as the sequencer hub's delegate: every report the hub
// makes, the 0.02 s screen timer's duties and the drain of the hub's notice
// queue (its only consumer), received control changes written back into
// the parts, the pattern undo after rebuilt pattern phrases, the mixdown
// start of an armed play, and the error dialogs. It changes the screen only
// through ReportsView and ReportDialogs. Main thread only: the hub hands its
// asynchronous reports to the main queue itself.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "mainscreen/SongViewRedrawFlag.h"
#include "mainscreen/ToneGeneratorMessages.h"
#include "mainscreen/reports/ReportsView.h"
#include "sequencer/hub/SequenceManagerDelegate.h"

namespace nw::model {
class ModelManager;
}
namespace nw::sequencer {
class AudioMixdownRecorder;
}

namespace nw::mainscreen {

// The number the touched ribbon is listed under.
inline constexpr std::int64_t kTouchedPitchBend = -2;
// Seconds after rebuilt pattern phrases before the busy overlay goes.
inline constexpr double kBusyOverlayHideDelay = 0.5;

class SequencerReports : public sequencer::SequenceManagerDelegate {
public:
    // `needsRedrawingSongView` is the controller's flag, which the model
    // observer sets; the tick takes it. `mixdownRecorder` is the recorder an
    // armed play starts; null: the shared one (taken only when it starts).
    SequencerReports(sequencer::SequenceManager& hub, model::ModelManager& models, ToneGeneratorMessages& messages,
                     ReportsView& view, ReportDialogs& dialogs, SongViewRedrawFlag& needsRedrawingSongView,
                     sequencer::AudioMixdownRecorder* mixdownRecorder = nullptr);
    ~SequencerReports() override;
    SequencerReports(const SequencerReports&) = delete;
    SequencerReports& operator=(const SequencerReports&) = delete;

    // The timer's tick; nothing while launching. It redraws the song view
    // (when shown) once if the flag is set, and clears the flag either way.
    void onTimer();
    void setLaunching(bool launching) { launching_ = launching; }
    // Takes every notice the hub holds, handing them to a shown piano roll.
    void checkMidiEventUpdate();
    // Sets every phrase button from the pattern sequence.
    void updatePhrasePlaybackStatesForSequencerState(sequencer::SeqState state);

    // Controls the user touches on screen ("slider_knob_did_touch" and
    // "_release"): their received changes are not written back.
    void controlDidTouch(std::int64_t channel, std::int64_t number) { ignorable_.insert({channel, number}); }
    void controlDidRelease(std::int64_t channel, std::int64_t number) { ignorable_.erase({channel, number}); }
    // The current part changed: no control counts as touched any more.
    void clearTouchedControls() { ignorable_.clear(); }
    bool patternSequencerStopped() const { return patternSequencerStopped_; }

    void sequenceManagerReceiveControlChange(sequencer::SequenceManager&, std::uint8_t channel, std::uint8_t number,
                                             std::uint8_t value) override;
    void sequenceManagerReceivePitchBend(sequencer::SequenceManager&, std::uint8_t channel, std::uint8_t lsb,
                                         std::uint8_t msb) override;

    bool respondsToMeasureBeat() const override { return true; }
    void sequenceManagerMeasure(sequencer::SequenceManager&, std::int64_t measure, std::int64_t beat,
                                sequencer::SeqMode) override;
    bool respondsToDidChangeSeqState() const override { return true; }
    void sequenceManagerDidChangeSeqState(sequencer::SequenceManager&, sequencer::SeqState,
                                          sequencer::SeqMode) override;
    bool respondsToDidChangeTrackState() const override { return true; }
    void sequenceManagerDidChangeTrackState(sequencer::SequenceManager&, sequencer::TrackState, sequencer::SeqMode,
                                            std::int64_t index) override;
    bool respondsToDidChangeRecState() const override { return true; }
    void sequenceManagerDidChangeRecState(sequencer::SequenceManager&, std::int32_t recState, sequencer::SeqMode,
                                          std::int64_t index) override;
    bool respondsToDidFinishUpdatingPatternPhrase() const override { return true; }
    void sequenceManagerDidFinishUpdatingPatternPhraseAtIndexArray(sequencer::SequenceManager&,
                                                                   const std::vector<std::int32_t>& phrases) override;
    bool respondsToDidChangeSectionState() const override { return true; }
    void sequenceManagerDidChangeSectionState(sequencer::SequenceManager&, sequencer::SectionState,
                                              std::int32_t section) override;
    bool respondsToSongEvents() const override { return true; }
    void sequenceManagerSongEvents(sequencer::SequenceManager&, const sequencer::EventList&, sequencer::SongEventType,
                                   sequencer::SeqMode, std::int64_t index) override;
    bool respondsToDidChangeUndoBuf() const override { return true; }
    void sequenceManagerDidChangeUndoBuf(sequencer::SequenceManager&, std::uint32_t count,
                                         sequencer::SeqMode) override;
    bool respondsToDidChangeRedoBuf() const override { return true; }
    void sequenceManagerDidChangeRedoBuf(sequencer::SequenceManager&, std::uint32_t count,
                                         sequencer::SeqMode) override;
    bool respondsToDidFailWithErrorSeqMode() const override { return true; }
    void sequenceManagerDidFailWithError(sequencer::SequenceManager&, std::int32_t error, sequencer::SeqMode) override;
    bool respondsToDidFailWithErrorPhraseIndex() const override { return true; }
    void sequenceManagerDidFailWithErrorPhraseIndex(sequencer::SequenceManager&, std::int32_t error,
                                                    sequencer::SeqMode, std::int64_t index) override;
    bool respondsToDidOverflowNotices() const override { return true; }
    void sequenceManagerDidOverflowNotices(sequencer::SequenceManager&) override { checkMidiEventUpdate(); }

private:
    bool shown(MainViewIndex place) const { return view_.isPlaceShown(place); }
    void showError(const char* textKey);
    void refreshSectionListIfActive();
    void startMixdownIfArmed();
    bool isAddressedChannel(std::uint8_t channel) const;

    sequencer::SequenceManager& hub_;
    model::ModelManager& models_;
    ToneGeneratorMessages& messages_;
    ReportsView& view_;
    ReportDialogs& dialogs_;
    bool launching_ = true;
    SongViewRedrawFlag& needsRedrawingSongView_;
    sequencer::AudioMixdownRecorder* mixdownRecorder_;
    // Main-queue blocks scheduled here run only while this is alive.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool patternSequencerStopped_ = true;
    std::set<std::pair<std::int64_t, std::int64_t>> ignorable_;  // (channel, number)
};

}  // namespace nw::mainscreen
