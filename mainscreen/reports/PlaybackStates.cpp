// The sequence, track and section state reports: the phrase grid's buttons,
// the section strips' buttons and the lists that show the current phrase's
// and section's playback.
#include "mainscreen/reports/SequencerReports.h"

#include "model/AppUtility.h"
#include "model/ModelManager.h"
#include "sequencer/audio/AudioMixdownRecorder.h"
#include "sequencer/PatternPhrase.h"
#include "sequencer/SongTrackRec.h"
#include "sequencer/hub/SequenceManager.h"

namespace nw::mainscreen {

namespace {

// The pattern track's state of `phrase`, or nothing without one.
std::optional<sequencer::TrackState> patternTrackState(const sequencer::SequenceManager& hub, std::int64_t phrase) {
    // The range is checked before the narrowing to int. Callers treat nothing in two ways: the
    // phrase grid counts it as stopped, and the lists are left untouched.
    if (phrase < 0 || phrase >= sequencer::kPatternPhraseCount) return std::nullopt;
    const sequencer::PatternPhrase* p = hub.patternPhraseAtIndex(static_cast<int>(phrase));
    if (p == nullptr || !p->songTrack()) return std::nullopt;
    return p->songTrack()->trackState();
}

}  // namespace

void SequencerReports::refreshSectionListIfActive() {
    const model::AppModel& app = models_.appModel();
    // The list is asked to refresh itself rather than given a state, and this matters just when
    // the section being edited is also the active one.
    if (app.crSection() == app.activeSection() && shown(kMainViewSectionSelect)) view_.sectionListRefreshPlaybackState();
}

void SequencerReports::sequenceManagerDidChangeSeqState(sequencer::SequenceManager&, sequencer::SeqState state,
                                                        sequencer::SeqMode mode) {
    // A song report ends here, so it never alters the pattern sequencer's stopped flag or repaints
    // phrase buttons.
    if (mode == sequencer::kSeqModeSong) {
        if (shown(kMainViewTransportTool)) view_.updateTransportPlayButtonState();
        return;
    }
    // Stored even when the phrase grid is hidden, because later track reports read it to decide
    // how a waiting phrase is drawn.
    patternSequencerStopped_ = state == sequencer::kSeqStateStopped;
    updatePhrasePlaybackStatesForSequencerState(state);
}

// Repaints the whole grid from the tracks' current states, since one sequencer change can alter
// the look of many phrases at once.
void SequencerReports::updatePhrasePlaybackStatesForSequencerState(sequencer::SeqState state) {
    const bool playing = state == sequencer::kSeqStatePlaying;
    if (shown(kMainViewPhrase)) {
        for (std::int64_t i = 0; i < sequencer::kPatternPhraseCount; ++i) {
            // An empty button keeps its look, whatever state its track reports.
            if (view_.phraseButtonState(i) == kPhraseButtonEmpty) continue;
            const sequencer::TrackState d = patternTrackState(hub_, i).value_or(sequencer::kTrackStateStopped);
            const std::int64_t playingPhrase = model::playingPhraseOfTrack(model::trackOfPhraseIndex(i));
            std::int32_t b;
            // The comparison relies on the numeric order of the track states: those above waiting
            // to start count as sounding. If the phrase is the playing one of its track but the
            // sequencer is not playing, it becomes active-stopped even when its track still says
            // playing.
            if (i == playingPhrase)
                b = d > sequencer::kTrackStateWaitingToStart && playing ? kPhraseButtonPlaying
                                                                        : kPhraseButtonActiveStopped;
            else
                b = d == sequencer::kTrackStateWaitingToStart ? kPhraseButtonWaiting : kPhraseButtonIdle;
            view_.setPhraseButtonState(i, b);
        }
    }
    if (const auto d = patternTrackState(hub_, models_.appModel().crPhrase())) {
        // A sequencer that is not playing overrides the track's own state, so the lists show
        // stopped although the track may not have reported it yet.
        const std::int32_t v = playing ? *d : sequencer::kTrackStateStopped;
        if (shown(kMainViewPhraseSelect)) view_.phraseSelectListPlaybackState(v);
        if (shown(kMainViewPhraseEditRemix)) view_.remixPanelPlaybackState(v);
    }
    refreshSectionListIfActive();
}

void SequencerReports::startMixdownIfArmed() {
    // Both conditions are needed: the sync mode must be on and a start must have been armed.
    // Otherwise a playing phrase leaves the recorder alone.
    if (!models_.appModel().mixdownSyncMode() || !model::isMixdownStartArmed()) return;
    sequencer::AudioMixdownRecorder& recorder =
        mixdownRecorder_ != nullptr ? *mixdownRecorder_ : sequencer::AudioMixdownRecorder::sharedRecorder();
    recorder.startRecording();  // refused while a mixdown already runs
}

void SequencerReports::sequenceManagerDidChangeTrackState(sequencer::SequenceManager&, sequencer::TrackState a,
                                                          sequencer::SeqMode mode, std::int64_t c) {
    if (mode == sequencer::kSeqModeSong) return;
    // A play armed with the mixdown sync mode on records from the first phrase that sounds.
    if (a == sequencer::kTrackStatePlaying) startMixdownIfArmed();
    const std::int64_t part = model::trackOfPhraseIndex(c);
    if (shown(kMainViewPhrase)) {
        const model::TrackModel* track = models_.trackModelAtIndex(static_cast<std::int32_t>(part));
        // A phrase stopping on a playable track with an active phrase is only repainted. With
        // active phrase 5, a report for 5 gives active-stopped and one for 6 gives idle. The
        // track's playing phrase is not changed on this path.
        if (track != nullptr && track->activePhrase() >= 0 && a == sequencer::kTrackStateStopped &&
            track->isPlayable()) {
            view_.setPhraseButtonState(c, c == track->activePhrase() ? kPhraseButtonActiveStopped : kPhraseButtonIdle);
        } else {
            switch (a) {
                case sequencer::kTrackStatePlaying:
                    view_.setPhraseButtonState(c, kPhraseButtonPlaying);
                    model::setPlayingPhraseOfTrack(c, part);
                    break;
                case sequencer::kTrackStateStopped:
                    view_.setPhraseButtonState(c, kPhraseButtonIdle);
                    model::setPlayingPhraseOfTrack(-1, part);
                    break;
                case sequencer::kTrackStateWaitingToStop:
                    // A phrase waiting to stop still sounds, so it keeps the playing look unless
                    // the sequencer itself has stopped.
                    if (!patternSequencerStopped_) view_.setPhraseButtonState(c, kPhraseButtonPlaying);
                    break;
                case sequencer::kTrackStateWaitingToStart:
                    // While the sequencer runs, a phrase that is already its track's playing one
                    // does not fall back to the waiting look. Once the sequencer has stopped, any
                    // phrase may.
                    if (patternSequencerStopped_ || c != model::playingPhraseOfTrack(part))
                        view_.setPhraseButtonState(c, kPhraseButtonWaiting);
                    break;
                default: break;
            }
        }
    }
    // Independent of the grid being shown. The lists receive the reported state as it is, and just
    // for the current phrase.
    if (c == models_.appModel().crPhrase()) {
        if (shown(kMainViewPhraseSelect)) view_.phraseSelectListPlaybackState(a);
        if (shown(kMainViewPhraseEditRemix)) view_.remixPanelPlaybackState(a);
    }
    refreshSectionListIfActive();
}

void SequencerReports::sequenceManagerDidChangeSectionState(sequencer::SequenceManager&, sequencer::SectionState a,
                                                            std::int32_t x) {
    switch (a) {
        case sequencer::kSectionStateStopped:
            // A section that stops while still recorded as the playing one is marked last played.
            // If section 3 has already reported playing, a stop from section 2 finds index 3 and
            // turns 2 idle.
            view_.setSectionButtonState(x, x == model::playingSectionIndex() ? kSectionButtonLastPlayed
                                                                             : kSectionButtonIdle);
            view_.setSectionMeasureLabel(x, 0);
            // Cleared only by its own section, so the stop of another one does not lose a pending
            // reservation.
            if (x == model::reservedSectionIndex()) model::setReservedSectionIndex(-1);
            break;
        case sequencer::kSectionStateWaitingToStart:
            view_.setSectionButtonState(x, kSectionButtonWaiting);
            view_.setSectionMeasureLabel(x, 0);
            model::setReservedSectionIndex(x);
            break;
        case sequencer::kSectionStatePlaying:
            // Every section button is redrawn, which removes the playing or last-played mark of
            // the previous section. The playing test comes first, so a section that is both
            // starting and reserved shows as playing, while another reserved one keeps waiting.
            for (std::int64_t i = 0; i < sequencer::kSectionCount; ++i)
                view_.setSectionButtonState(i, i == x                              ? kSectionButtonPlaying
                                               : i == model::reservedSectionIndex() ? kSectionButtonWaiting
                                                                                    : kSectionButtonIdle);
            model::setPlayingSectionIndex(x);
            break;
        default: break;
    }
    if (x == models_.appModel().crSection() && shown(kMainViewSectionSelect)) view_.sectionListPlaybackState(a);
}

}  // namespace nw::mainscreen
