// Music sequences: a tempo track and numbered tracks of timed events, read
// from and written to Standard MIDI Files. This is the layer the sequencer's
// phrase objects and exporters build on; it needs no audio library.
//
// Positions are beats (double). A track keeps its events sorted by position,
// equal positions in insertion order. Every operation answers 0 or one of the
// negative statuses below and, when it fails, leaves its target as it was.
//
// Threads: a sequence and its tracks belong to one thread at a time (the
// main thread in the app); nothing here is for the render thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

namespace nw::platform::audio {

using SequenceStatus = std::int32_t;

// The statuses of this layer.
inline constexpr SequenceStatus kSequenceNoErr = 0;
inline constexpr SequenceStatus kSequenceErrInvalidEventType = -10853;  // an event kind the operation cannot take
inline constexpr SequenceStatus kSequenceErrTrackIndex = -10859;        // index out of range, or a track not in it
inline constexpr SequenceStatus kSequenceErrNotMidiFile = -10880;       // under 14 bytes, or no "MThd" header
inline constexpr SequenceStatus kSequenceErrFormatUnsupported = -10881; // format 2 (or any but 0 and 1)
inline constexpr SequenceStatus kSequenceErrDivisionUnsupported = -10882;  // SMPTE or zero division
inline constexpr SequenceStatus kSequenceErrChunkPastData = -10883;     // a chunk (or its header) past the data
inline constexpr SequenceStatus kSequenceErrEventPastData = -10884;     // an event cut at its chunk's end
inline constexpr SequenceStatus kSequenceErrVariableLength = -10885;    // a variable-length number over 4 bytes
inline constexpr SequenceStatus kSequenceErrNoRunningStatus = -10886;   // a data byte without a status before it
inline constexpr SequenceStatus kSequenceErrParameter = -10887;         // a null or unusable argument

// The name of a status ("kSequenceErrChunkPastData"), or "unknown status".
const char* sequenceStatusName(SequenceStatus status);

struct MidiNoteMessage {
    std::uint8_t channel = 0;
    std::uint8_t note = 0;
    std::uint8_t velocity = 0;
    std::uint8_t releaseVelocity = 0;
    float duration = 0.0f;  // beats
};

struct MidiChannelMessage {
    std::uint8_t status = 0;  // 0x80-0xEF; note messages of a file become MidiNoteMessage
    std::uint8_t data1 = 0;
    std::uint8_t data2 = 0;   // unused by program change and channel pressure
};

struct ExtendedTempoEvent {
    double bpm = 120.0;
};

struct MetaEvent {
    std::uint8_t metaType = 0;
    std::vector<std::uint8_t> data;
};

// Raw System Exclusive: the status (0xF0, or 0xF7 for an escape or a
// continuation) and the bytes that follow the length, as they stand.
struct SysexEvent {
    std::uint8_t status = 0xF0;
    std::vector<std::uint8_t> data;
};

using MusicEventPayload = std::variant<MidiNoteMessage, MidiChannelMessage, ExtendedTempoEvent, MetaEvent, SysexEvent>;

struct MusicEvent {
    double beat = 0.0;
    MusicEventPayload payload;

    const MidiNoteMessage* note() const { return std::get_if<MidiNoteMessage>(&payload); }
    MidiNoteMessage* note() { return std::get_if<MidiNoteMessage>(&payload); }
    const MidiChannelMessage* channelMessage() const { return std::get_if<MidiChannelMessage>(&payload); }
    MidiChannelMessage* channelMessage() { return std::get_if<MidiChannelMessage>(&payload); }
    const ExtendedTempoEvent* tempo() const { return std::get_if<ExtendedTempoEvent>(&payload); }
    ExtendedTempoEvent* tempo() { return std::get_if<ExtendedTempoEvent>(&payload); }
};

class MusicTrack {
public:
    std::size_t eventCount() const { return events_.size(); }
    const std::vector<MusicEvent>& events() const { return events_; }
    // Payloads may be changed in place; positions change only through the
    // operations below, so the order always holds.
    MusicEventPayload& payloadAt(std::size_t index) { return events_[index].payload; }

    // Adds an event after every event at or before its position. A position
    // that is negative or not finite is refused (kSequenceErrParameter).
    SequenceStatus add(double beat, MusicEventPayload payload);
    // Adds many events at once (after the events already at their
    // positions, in the given order among themselves), in n log n.
    SequenceStatus addEvents(std::vector<MusicEvent> events);
    // Removes the event at `index`.
    SequenceStatus removeAt(std::size_t index);
    // Removes every event that `drop` accepts.
    template <class Pred>
    void removeIf(Pred drop) {
        std::erase_if(events_, drop);
    }
    // Removes the events in [start, end); later events stay where they are.
    SequenceStatus clear(double start, double end);
    // Removes the events in [start, end) and moves later ones back by end - start.
    SequenceStatus cut(double start, double end);
    // Moves the events in [start, end) by `delta` beats (negative moves
    // earlier; an event that would go before 0 stands at 0).
    SequenceStatus moveEvents(double start, double end, double delta);
    // Inserts a copy of `source`'s events in [start, end) at `at`, moving this
    // track's events at or after `at` later by end - start.
    SequenceStatus copyInsert(const MusicTrack& source, double start, double end, double at);
    // Adds a copy of `source`'s events in [start, end) at `at` + their offset
    // from start, moving nothing.
    SequenceStatus merge(const MusicTrack& source, double start, double end, double at);
    void clearAll() { events_.clear(); }

    // The track's length in beats: at least the end of its last event when
    // read from a file; set freely otherwise.
    double length() const { return length_; }
    void setLength(double beats) { length_ = beats; }
    // The end of the last event (a note's end counts), 0 for an empty track.
    double lastEventEnd() const;

private:
    std::vector<MusicEvent> events_;
    double length_ = 0.0;
};

class MusicSequence {
public:
    MusicSequence();
    MusicSequence(const MusicSequence&) = delete;
    MusicSequence& operator=(const MusicSequence&) = delete;

    MusicTrack& tempoTrack() { return *tempo_; }
    const MusicTrack& tempoTrack() const { return *tempo_; }
    std::size_t trackCount() const { return tracks_.size(); }
    // A track by index (the tempo track is not counted), or null.
    MusicTrack* trackAtIndex(std::size_t index);
    const MusicTrack* trackAtIndex(std::size_t index) const;
    // A new empty track at the end.
    MusicTrack* newTrack();
    // Removes and destroys `track` (kSequenceErrTrackIndex when it is not one
    // of this sequence's numbered tracks).
    SequenceStatus disposeTrack(MusicTrack* track);
    // The index of `track`, or -1.
    std::int64_t indexOfTrack(const MusicTrack* track) const;

    // Replaces the whole sequence by a Standard MIDI File (formats 0 and 1,
    // ticks-per-quarter division). On failure the sequence is unchanged.
    SequenceStatus loadSmfData(const std::uint8_t* data, std::size_t size);
    SequenceStatus loadSmfData(const std::vector<std::uint8_t>& data) { return loadSmfData(data.data(), data.size()); }
    // The sequence as a format-1 file at `ticksPerQuarter` (480 by default):
    // chunk 0 the tempo track, then every track in order.
    SequenceStatus smfData(std::vector<std::uint8_t>& out, std::uint16_t ticksPerQuarter = 480) const;

private:
    std::unique_ptr<MusicTrack> tempo_;
    std::vector<std::unique_ptr<MusicTrack>> tracks_;
};

}  // namespace nw::platform::audio
