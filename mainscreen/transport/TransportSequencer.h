// What the transport bar asks of the sequencer hub, so that its flows run
// over the real hub in the app (HubTransportSequencer) and over a recording
// fake in tests. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

namespace nw::mainscreen {

// The hub's two sequences: the looping pattern sequence and the song sequence.
enum class TransportSequence { Pattern, Song };

struct MeasureAndBeat {
    std::int32_t measure = 0;  // from 0
    std::int32_t beat = 0;     // from 0
};

class TransportSequencer {
public:
    virtual ~TransportSequencer() = default;

    // Both ask the song sequence.
    virtual bool isPlaying() const = 0;
    virtual bool isPreCount() const = 0;
    virtual void start() = 0;
    virtual void startWithPreCountMeasure(std::uint8_t measures) = 0;
    // Stops the pattern sequence, then the song sequence.
    virtual void stop() = 0;
    virtual void top() = 0;
    virtual void enablePatternPhrasePlaybackAtIndexArray(const std::vector<std::int32_t>& phrases, int section,
                                                         bool isRestart) = 0;
    // One step of `measures` measures; the pattern-record forms keep the
    // pattern in step while stopped.
    virtual void forward(std::int32_t measures) = 0;
    virtual void rewind(std::int32_t measures) = 0;
    virtual void forwardOfPatternRec(std::int32_t measures) = 0;
    virtual void rewindOfPatternRec(std::int32_t measures) = 0;

    // The track of a phrase (pattern) or song block (song) records or waits
    // to; false when there is no such track.
    virtual bool isTrackRecordingOrStandby(TransportSequence sequence, std::int32_t index) const = 0;
    virtual void recStart(TransportSequence sequence, std::int32_t index) = 0;
    virtual void recStop(TransportSequence sequence, std::int32_t index) = 0;

    // The sequence's own edit history.
    virtual bool seqUndo(TransportSequence sequence) = 0;
    virtual bool seqRedo(TransportSequence sequence) = 0;
    virtual std::int64_t availableUndoCount(TransportSequence sequence) const = 0;
    virtual std::int64_t availableRedoCount(TransportSequence sequence) const = 0;

    virtual MeasureAndBeat currentMeasureAndBeat(TransportSequence sequence) const = 0;
};

}  // namespace nw::mainscreen
