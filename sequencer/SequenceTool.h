// SequenceTool: static helpers over music sequences and tracks
// (platform/audio/sequence). The phrase objects use them to turn a phrase's
// MIDI file into a track, to cut, transpose or repeat it, and to convert
// between tracks and song events. Tracks count beats; song events count 240
// ticks per beat.
//
// Threads: main thread (like the sequences they work on); never the render
// thread, since every call allocates.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/sequence/MusicSequence.h"
#include "sequencer/SongEvent.h"

namespace nw::sequencer {

using platform::audio::MusicSequence;
using platform::audio::MusicTrack;
using platform::audio::SequenceStatus;

// The longest phrase a track holds: 4096 beats (0xF0000 ticks).
inline constexpr double kTrackBoundBeats = 4096.0;
inline constexpr std::uint32_t kTrackBoundTicks = 0xF0000;

class SequenceTool {
public:
    SequenceTool() = delete;

    // Makes a sequence in *sequence (unless `sequence` is null, "not wanted")
    // and a new track in it (unless `track` is null). A track wanted without a
    // sequence is made in the one *sequence already holds.
    static SequenceStatus newMusicSequence(std::unique_ptr<MusicSequence>* sequence, MusicTrack** track);
    // Removes `track` from the sequence when given, then disposes of the
    // sequence when given.
    static SequenceStatus disposeMusicSequence(std::unique_ptr<MusicSequence>* sequence, MusicTrack* track);

    static SequenceStatus setSequenceChannel(std::uint8_t channel, MusicSequence* sequence);
    // Cuts everything from `length` on, ends longer notes at it and sets each
    // track's length; a length that is not finite or is negative is refused.
    static SequenceStatus setSequenceLength(double length, MusicSequence* sequence);
    static SequenceStatus setSequenceTempo(std::uint32_t bpm, MusicSequence* sequence);
    static SequenceStatus setSequenceTranspose(std::int32_t semitones, MusicSequence* sequence);

    // Empties `events` and fills it with the track's notes, controllers
    // (bank selects left out) and pitch bends.
    static SequenceStatus songEventsFromMusicTrack(std::vector<SongEventRef>& events, const MusicTrack& track);
    // Replaces the track's contents by the events; answers 0 whatever happens.
    static SequenceStatus musicTrackFromSongEvents(MusicTrack& track, const std::vector<SongEventRef>& events);
    // Replaces the track's contents (and length) by the first track of the
    // file; on a failed load the track stays as it was and the status comes back.
    static SequenceStatus musicTrackFromSmfData(MusicTrack& track, const std::vector<std::uint8_t>& smf);
    // Appends `copyTimes` copies of the source's notes and channel messages,
    // copy k at k x sourceLength + t + startOffset. A fractional count repeats
    // the first part of the source once more. Lengths and counts that are not
    // finite and positive give no copies; copies past the track bound are not made.
    static SequenceStatus copyMusicTrack(const MusicTrack& source, double sourceLength, MusicTrack& destination,
                                         double startOffset, double copyTimes);
    // The events (sorted by position) without overlapping notes of one key:
    // a note is cut one tick before the next of its key, or removed when that
    // leaves nothing; of two on one tick the shorter goes. The array is a new
    // one; the events in it are the given ones, gates changed in place.
    static std::vector<SongEventRef> arrayByCorrectingDuplicateNoteOnFromSongEvents(
        const std::vector<SongEventRef>& events);
};

}  // namespace nw::sequencer
