// The protocols through which a song track reports: its MIDI and notices to
// its delegate (the sequencer hub), the notes it sent and the sound it must
// silence to its note delegate (the sequence), and what it asks of its data
// source (the sequence). Methods have empty defaults so that an implementer
// overrides what it needs; the one optional method is asked first.
#pragma once

#include <cstdint>

namespace nw::sequencer {

class SongTrack;
class SongTrackRec;
class SongEvent;

// Location and length in ticks: events fire when location <= tick < location + length.
struct TrackBlockRange {
    std::uint64_t location = 0;
    std::uint64_t length = 0;
    bool contains(std::uint64_t tick) const { return tick >= location && tick < location + length; }
    bool operator==(const TrackBlockRange&) const = default;
};

class SongTrackDelegate {
public:
    virtual ~SongTrackDelegate() = default;
    // MIDI of fired events: on the render thread.
    virtual void trackSendNoteOnCh(SongTrack&, std::uint8_t /*ch*/, std::uint8_t /*note*/, std::uint8_t /*velocity*/,
                                   std::uint16_t /*gateTime*/, std::uint32_t /*eventTag*/) {}
    virtual void trackSendControlChangeCh(SongTrack&, std::uint8_t /*ch*/, std::uint8_t /*number*/,
                                          std::uint8_t /*value*/, std::uint32_t /*eventTag*/) {}
    virtual void trackSendPitchBendCh(SongTrack&, std::uint8_t /*ch*/, std::uint8_t /*lsb*/, std::uint8_t /*msb*/,
                                      std::uint32_t /*eventTag*/) {}
    virtual void trackSendProgramChangeCh(SongTrack&, std::uint8_t /*ch*/, std::uint8_t /*number*/,
                                          std::uint32_t /*eventTag*/) {}
    virtual void trackSendSetupEvents(SongTrack&, std::uint8_t /*ch*/) {}
    // On the main queue, later.
    virtual void trackDidChangedTrackBlockRange(SongTrack&, TrackBlockRange) {}
    // On the render thread.
    virtual void trackDidEnterTrackBlockRange(SongTrack&, TrackBlockRange) {}
    // On the thread that changed the state.
    virtual void trackDidChangeTrackState(SongTrack&, std::int32_t /*state*/, bool /*automatically*/) {}
    // On the main queue, later: 2 muted, 3 unmuted.
    virtual void trackDidOperateTrack(SongTrack&, std::int32_t /*operation*/) {}
    // Edits: on the main thread, except a record track's take: the events it
    // records and the older ones it replaces are told on the render thread,
    // so an implementer must take those notices without allocating, locking
    // or waiting (a notice ring carries them on to the main thread).
    virtual void trackDidAddEvent(SongTrack&, SongEvent&) {}
    virtual void trackDidRemoveEvent(SongTrack&, SongEvent&) {}
    virtual void trackDidMoveEvent(SongTrack&, SongEvent&, std::uint32_t /*fromPosition*/) {}
    virtual void trackDidEditEvent(SongTrack&, SongEvent&) {}
    // Optional, on the main queue, later: a record track's record state
    // changed; `state` is the state the track holds when the notice runs.
    virtual bool respondsToRecTrackDidChangeRecState() const { return false; }
    virtual void recTrackDidChangeRecState(SongTrackRec&, std::int32_t /*state*/, bool /*automatically*/) {}
    // Optional: error 2, the track holds its maximum of events.
    virtual bool respondsToTrackDidFailWithError() const { return false; }
    virtual void trackDidFailWithError(SongTrack&, std::int32_t /*error*/) {}
};

class SongTrackDataSource {
public:
    virtual ~SongTrackDataSource() = default;
    virtual bool canEventChase() const = 0;
    virtual std::uint32_t totalProceededTick() const = 0;
};

class SongTrackNoteDelegate {
public:
    virtual ~SongTrackNoteDelegate() = default;
    // Told after every note on the track sent (render thread), so that its
    // note-off can be scheduled.
    virtual void trackDidSendNoteOn(SongTrack&, std::uint8_t ch, std::uint8_t note, std::uint8_t velocity,
                                    std::uint16_t gateTime, std::uint32_t eventTag) = 0;
    // Told before the track sends a note (render thread), so that a note-off
    // still pending for that channel and key goes first and cannot end the
    // note that strikes the key again.
    virtual void trackWillSendNoteOn(SongTrack&, std::uint8_t, std::uint8_t) {}
    // The track stopped or was muted: silence what it left sounding. Any thread.
    virtual void trackCleanupSound(SongTrack&) = 0;
};

}  // namespace nw::sequencer
