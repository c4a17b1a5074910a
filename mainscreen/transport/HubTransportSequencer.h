// The transport bar's sequencer over the app's hub. Main thread only, as
// the hub's transport calls are.
#pragma once

#include "mainscreen/transport/TransportSequencer.h"

namespace nw::sequencer {
// Declared only, since the class stores a reference; the hub's full header is needed just in the
// .cpp.
class SequenceManager;
}

namespace nw::mainscreen {

// Lets TransportActions work against the TransportSequencer interface without knowing the hub.
class HubTransportSequencer final : public TransportSequencer {
public:
    // The hub is not owned and outlives this object.
    explicit HubTransportSequencer(sequencer::SequenceManager& hub) : hub_(hub) {}

    bool isPlaying() const override;
    bool isPreCount() const override;
    void start() override;
    void startWithPreCountMeasure(std::uint8_t measures) override;
    void stop() override;
    void top() override;
    // Called ahead of a start, with the phrases that are not yet playable.
    void enablePatternPhrasePlaybackAtIndexArray(const std::vector<std::int32_t>& phrases, int section,
                                                 bool isRestart) override;
    void forward(std::int32_t measures) override;
    void rewind(std::int32_t measures) override;
    void forwardOfPatternRec(std::int32_t measures) override;
    void rewindOfPatternRec(std::int32_t measures) override;
    // The index is a phrase for Pattern and a song block for Song; false also when no track is
    // found.
    bool isTrackRecordingOrStandby(TransportSequence sequence, std::int32_t index) const override;
    void recStart(TransportSequence sequence, std::int32_t index) override;
    void recStop(TransportSequence sequence, std::int32_t index) override;
    bool seqUndo(TransportSequence sequence) override;
    bool seqRedo(TransportSequence sequence) override;
    std::int64_t availableUndoCount(TransportSequence sequence) const override;
    std::int64_t availableRedoCount(TransportSequence sequence) const override;
    MeasureAndBeat currentMeasureAndBeat(TransportSequence sequence) const override;

private:
    // A reference cannot be pointed at another hub later, and the const methods do not make the
    // hub itself const.
    sequencer::SequenceManager& hub_;
};

}  // namespace nw::mainscreen
