// The hub's vocabulary and its one client: the sequence modes, the track tag
// bits, the output queues and the delegate protocol the main screen
// implements. Optional methods sit behind a respondsTo… check that the hub
// makes before calling; the two required ones are always called. Every
// report arrives on the thread named beside it.
#pragma once

#include <cstdint>
#include <vector>

#include "sequencer/SongEvent.h"
#include "sequencer/SongSeq.h"
#include "sequencer/SongTrack.h"

namespace nw::sequencer {

class SequenceManager;

// 0 the pattern sequence and its phrases, 1 the song sequence and its blocks
// (and every sequence that is not the pattern sequence).
using SeqMode = std::int32_t;
inline constexpr SeqMode kSeqModePattern = 0;
inline constexpr SeqMode kSeqModeSong = 1;

// The hub's bookkeeping in a track's tag.
inline constexpr std::uint32_t kTrackTagSectionMask = 0xFFFF;
inline constexpr std::uint32_t kTrackTagRemovalPending = 0x10000;
inline constexpr std::uint32_t kTrackTagPatternPhrase = 0x20000;

// The audio engine's output queues, one producing thread each.
inline constexpr std::int32_t kQueueMainThread = 0;
inline constexpr std::int32_t kQueueCoreMotion = 1;
inline constexpr std::int32_t kQueueExternalInput = 2;
inline constexpr std::int32_t kQueueNoteOffCleanup = 3;
inline constexpr std::int32_t kQueueSequencer = 4;

using SectionState = std::int32_t;
inline constexpr SectionState kSectionStateStopped = 0;
inline constexpr SectionState kSectionStateWaitingToStart = 1;
inline constexpr SectionState kSectionStatePlaying = 2;
inline constexpr SectionState kSectionStateWaitingToStop = 3;

inline constexpr int kSectionCount = 26;
inline constexpr int kPartCount = 8;
inline constexpr int kPatternPhraseCount = kSectionCount * kPartCount;  // 208
inline constexpr int kSongPhraseCount = 256;

class SequenceManagerDelegate {
public:
    virtual ~SequenceManagerDelegate() = default;
    // Required, main queue.
    virtual void sequenceManagerReceiveControlChange(SequenceManager&, std::uint8_t channel, std::uint8_t number,
                                                     std::uint8_t value) = 0;
    virtual void sequenceManagerReceivePitchBend(SequenceManager&, std::uint8_t channel, std::uint8_t lsb,
                                                 std::uint8_t msb) = 0;

    // Optional. Main queue.
    virtual bool respondsToMeasureBeat() const { return false; }
    virtual void sequenceManagerMeasure(SequenceManager&, std::int64_t /*measure*/, std::int64_t /*beat*/, SeqMode) {}
    virtual bool respondsToDidChangeSeqState() const { return false; }
    virtual void sequenceManagerDidChangeSeqState(SequenceManager&, SeqState, SeqMode) {}
    virtual bool respondsToDidChangeTrackState() const { return false; }
    virtual void sequenceManagerDidChangeTrackState(SequenceManager&, TrackState, SeqMode, std::int64_t /*index*/) {}
    virtual bool respondsToDidChangeRecState() const { return false; }
    virtual void sequenceManagerDidChangeRecState(SequenceManager&, std::int32_t /*recState*/, SeqMode,
                                                  std::int64_t /*index*/) {}
    virtual bool respondsToDidFinishUpdatingPatternPhrase() const { return false; }
    virtual void sequenceManagerDidFinishUpdatingPatternPhraseAtIndexArray(SequenceManager&,
                                                                           const std::vector<std::int32_t>&) {}
    // Optional. The requesting thread, before the request returns.
    virtual bool respondsToSongEvents() const { return false; }
    virtual void sequenceManagerSongEvents(SequenceManager&, const EventList&, SongEventType, SeqMode,
                                           std::int64_t /*index*/) {}
    // Optional. The thread of the edit (main).
    virtual bool respondsToDidChangeUndoBuf() const { return false; }
    virtual void sequenceManagerDidChangeUndoBuf(SequenceManager&, std::uint32_t, SeqMode) {}
    virtual bool respondsToDidChangeRedoBuf() const { return false; }
    virtual void sequenceManagerDidChangeRedoBuf(SequenceManager&, std::uint32_t, SeqMode) {}
    // Optional. The thread of the failing operation.
    virtual bool respondsToDidFailWithErrorSeqMode() const { return false; }
    virtual void sequenceManagerDidFailWithError(SequenceManager&, std::int32_t /*error*/, SeqMode) {}
    virtual bool respondsToDidFailWithErrorPhraseIndex() const { return false; }
    virtual void sequenceManagerDidFailWithErrorPhraseIndex(SequenceManager&, std::int32_t /*error*/, SeqMode,
                                                            std::int64_t /*index*/) {}
    // Optional. The thread that adds the notice.
    virtual bool respondsToDidOverflowNotices() const { return false; }
    virtual void sequenceManagerDidOverflowNotices(SequenceManager&) {}
    // Optional. The caller's thread (the main thread in the app).
    virtual bool respondsToDidChangeSectionState() const { return false; }
    virtual void sequenceManagerDidChangeSectionState(SequenceManager&, SectionState, std::int32_t /*section*/) {}
};

}  // namespace nw::sequencer
