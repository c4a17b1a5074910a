/*
 * Passes the transport bar's calls on to the sequence manager and keeps no state of its own. Play,
 * stop, locate and phrase-enabling calls go through with their arguments unchanged. Where a call
 * names a TransportSequence, recording turns it into a sequencer mode for the hub, while undo,
 * redo and position pick the pattern or song sequence out of the hub and ask it directly.
 */
#include "mainscreen/transport/HubTransportSequencer.h"

#include "sequencer/PatternPhrase.h"
#include "sequencer/SongPhrase.h"
#include "sequencer/SongTrackRec.h"
#include "sequencer/hub/SequenceManager.h"

namespace nw::mainscreen {

namespace {
// Anything but Pattern becomes the song mode, so a further sequence kind would need a branch here
// and in sequenceOf.
sequencer::SeqMode modeOf(TransportSequence s) {
    return s == TransportSequence::Pattern ? sequencer::kSeqModePattern : sequencer::kSeqModeSong;
}
}  // namespace

bool HubTransportSequencer::isPlaying() const { return hub_.isPlaying(); }
bool HubTransportSequencer::isPreCount() const { return hub_.isPreCount(); }
void HubTransportSequencer::start() { hub_.start(); }
void HubTransportSequencer::startWithPreCountMeasure(std::uint8_t measures) { hub_.startWithPreCountMeasure(measures); }
void HubTransportSequencer::stop() { hub_.stop(); }
void HubTransportSequencer::top() { hub_.top(); }

void HubTransportSequencer::enablePatternPhrasePlaybackAtIndexArray(const std::vector<std::int32_t>& phrases,
                                                                    int section, bool isRestart) {
    hub_.enablePatternPhrasePlaybackAtIndexArray(phrases, section, isRestart);
}

void HubTransportSequencer::forward(std::int32_t measures) { hub_.forward(measures); }
void HubTransportSequencer::rewind(std::int32_t measures) { hub_.rewind(measures); }
void HubTransportSequencer::forwardOfPatternRec(std::int32_t measures) { hub_.forwardOfPatternRec(measures); }
void HubTransportSequencer::rewindOfPatternRec(std::int32_t measures) { hub_.rewindOfPatternRec(measures); }

bool HubTransportSequencer::isTrackRecordingOrStandby(TransportSequence sequence, std::int32_t index) const {
    if (sequence == TransportSequence::Pattern) {
        // The index is a pattern phrase here and a song block below. A null lookup or a missing
        // track gives false, so the caller then takes the path that starts recording.
        const sequencer::PatternPhrase* phrase = hub_.patternPhraseAtIndex(index);
        return phrase != nullptr && phrase->songTrack() && phrase->songTrack()->isRecordingOrRecStandby();
    }
    const sequencer::SongPhrase* block = hub_.songPhraseAtIndex(index);
    return block != nullptr && block->songTrack() && block->songTrack()->isRecordingOrRecStandby();
}

void HubTransportSequencer::recStart(TransportSequence sequence, std::int32_t index) {
    hub_.recStartWithSeqMode(modeOf(sequence), index);
}
void HubTransportSequencer::recStop(TransportSequence sequence, std::int32_t index) {
    hub_.recStopWithSeqMode(modeOf(sequence), index);
}

namespace {
// The same two-way choice as modeOf, for calls made on the sequence itself instead of on the hub
// with a mode.
const sequencer::SongSeqRef& sequenceOf(const sequencer::SequenceManager& hub, TransportSequence s) {
    return s == TransportSequence::Pattern ? hub.pattSeq() : hub.songSeq();
}
}  // namespace

// The sequence is dereferenced without a null check here and in the calls below, so the hub must
// already hold it.
bool HubTransportSequencer::seqUndo(TransportSequence sequence) { return sequenceOf(hub_, sequence)->seqUndo(); }
bool HubTransportSequencer::seqRedo(TransportSequence sequence) { return sequenceOf(hub_, sequence)->seqRedo(); }
std::int64_t HubTransportSequencer::availableUndoCount(TransportSequence sequence) const {
    return sequenceOf(hub_, sequence)->availableUndoCount();
}
std::int64_t HubTransportSequencer::availableRedoCount(TransportSequence sequence) const {
    return sequenceOf(hub_, sequence)->availableRedoCount();
}

MeasureAndBeat HubTransportSequencer::currentMeasureAndBeat(TransportSequence sequence) const {
    const sequencer::MeasBeat mb = sequenceOf(hub_, sequence)->currentMeasureAndBeat();
    // Handed on as the sequence counts them; timeLabelText adds the one for display.
    return {mb.meas, mb.beat};
}

}  // namespace nw::mainscreen
