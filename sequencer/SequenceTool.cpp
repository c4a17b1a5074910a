// SequenceTool's conversions and edits.
#include "sequencer/SequenceTool.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "sequencer/EventPool.h"

namespace nw::sequencer {

namespace audio = platform::audio;

namespace {

// One beat is 240 song-event ticks, so one tick is 1/240 beat. gateOf and musicTrackFromSongEvents
// spell the same number as 240.0f; a change here alone would make positions and gates disagree.
constexpr double kTicksPerBeat = 240.0;

// Rounds half up to the nearest tick: 1.5 beats gives 360, 0.001 beats (0.24 tick) gives 0. The
// result is held at the 32-bit limit because casting a double outside the target range is
// undefined.
std::uint32_t tickOf(double beats) {
    const double t = std::floor(beats * kTicksPerBeat + 0.5);
    // Written as a negated comparison so that NaN, which compares false with any number, ends up
    // at 0 along with zero and negative beats.
    if (!(t > 0.0)) return 0;
    return t >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(t);
}

// Gates are 16-bit: a longer note is clamped, never wrapped.
std::uint16_t gateOf(float durationBeats) {
    // A 300-beat note would need 72000 ticks and is stored as 65535, about 273 beats. A note
    // shorter than half a tick gets gate 0.
    const float g = std::floor(durationBeats * 240.0f + 0.5f);
    if (!(g > 0.0f)) return 0;
    return g >= 65535.0f ? 0xFFFF : static_cast<std::uint16_t>(g);
}

// `f` may edit a track's events but must not add or remove tracks: the walk goes by index, and a
// removal would make it skip one.
template <class F>
void forEachTrack(MusicSequence& sequence, F f) {
    for (std::size_t i = 0; i < sequence.trackCount(); ++i) f(*sequence.trackAtIndex(i));
}

}  // namespace

// Storing the new sequence destroys the one *sequence held before. The later test covers both a
// null `sequence` and an empty holder, so a track is never requested without a sequence to make it
// in.
SequenceStatus SequenceTool::newMusicSequence(std::unique_ptr<MusicSequence>* sequence, MusicTrack** track) {
    if (sequence != nullptr) *sequence = std::make_unique<MusicSequence>();
    if (track != nullptr) {
        if (sequence == nullptr || !*sequence) return audio::kSequenceErrParameter;
        *track = (*sequence)->newTrack();
    }
    return audio::kSequenceNoErr;
}

// The track goes first, while its sequence still exists. If that removal fails, its status is
// returned at once and the caller still owns the sequence.
SequenceStatus SequenceTool::disposeMusicSequence(std::unique_ptr<MusicSequence>* sequence, MusicTrack* track) {
    if (track != nullptr) {
        if (sequence == nullptr || !*sequence) return audio::kSequenceErrParameter;
        if (const SequenceStatus s = (*sequence)->disposeTrack(track); s != audio::kSequenceNoErr) return s;
    }
    if (sequence != nullptr) sequence->reset();
    return audio::kSequenceNoErr;
}

SequenceStatus SequenceTool::setSequenceChannel(std::uint8_t channel, MusicSequence* sequence) {
    if (sequence == nullptr) return audio::kSequenceNoErr;  // no tracks to read: nothing changes
    // Only the low four bits count: channel 17 (0x11) becomes 1.
    const std::uint8_t ch = channel & 0x0F;
    forEachTrack(*sequence, [&](MusicTrack& t) {
        for (std::size_t i = 0; i < t.eventCount(); ++i) {
            auto& p = t.payloadAt(i);
            if (auto* n = std::get_if<audio::MidiNoteMessage>(&p)) n->channel = ch;
            // The high nibble is the kind of message and must survive: 0xB3 set to channel 5
            // becomes 0xB5.
            if (auto* c = std::get_if<audio::MidiChannelMessage>(&p)) c->status = static_cast<std::uint8_t>((c->status & 0xF0) | ch);
        }
    });
    return audio::kSequenceNoErr;
}

SequenceStatus SequenceTool::setSequenceLength(double length, MusicSequence* sequence) {
    if (sequence == nullptr) return audio::kSequenceErrParameter;
    if (!std::isfinite(length) || length < 0.0) return audio::kSequenceErrParameter;
    forEachTrack(*sequence, [&](MusicTrack& t) {
        // Clearing comes first, so the notes the loop then meets start before `length` and a
        // shortened duration stays positive.
        t.clear(length, std::numeric_limits<double>::max());
        for (std::size_t i = 0; i < t.eventCount(); ++i) {
            const double start = t.events()[i].beat;
            // With a length of 4, a note at beat 3 lasting 2 is cut to 1; one ending exactly at
            // beat 4 is left alone.
            if (auto* n = std::get_if<audio::MidiNoteMessage>(&t.payloadAt(i)); n && start + n->duration > length)
                n->duration = static_cast<float>(length - start);
        }
        t.setLength(length);
    });
    return audio::kSequenceNoErr;
}

// Rewrites the tempo events already present and adds none: without one, nothing changes and the
// status is still success. Several tempo changes all end up at the same `bpm`.
SequenceStatus SequenceTool::setSequenceTempo(std::uint32_t bpm, MusicSequence* sequence) {
    if (sequence == nullptr) return audio::kSequenceErrParameter;
    MusicTrack& t = sequence->tempoTrack();
    for (std::size_t i = 0; i < t.eventCount(); ++i)
        if (auto* e = std::get_if<audio::ExtendedTempoEvent>(&t.payloadAt(i))) e->bpm = bpm;
    return audio::kSequenceNoErr;
}

SequenceStatus SequenceTool::setSequenceTranspose(std::int32_t semitones, MusicSequence* sequence) {
    if (sequence == nullptr) return audio::kSequenceNoErr;  // no tracks to read: nothing changes
    // The sum is made in 64 bits so that an extreme `semitones` cannot overflow, then held to the
    // MIDI range: note 120 raised by 12 gives 127. Notes stopped at a limit lose their distance to
    // the others, so transposing back need not restore them.
    forEachTrack(*sequence, [&](MusicTrack& t) {
        for (std::size_t i = 0; i < t.eventCount(); ++i)
            if (auto* n = std::get_if<audio::MidiNoteMessage>(&t.payloadAt(i)))
                n->note = static_cast<std::uint8_t>(std::clamp<std::int64_t>(std::int64_t{n->note} + semitones, 0, 127));
    });
    return audio::kSequenceNoErr;
}

SequenceStatus SequenceTool::songEventsFromMusicTrack(std::vector<SongEventRef>& events, const MusicTrack& track) {
    events.clear();
    for (const audio::MusicEvent& e : track.events()) {
        const std::uint32_t tick = tickOf(e.beat);
        if (const auto* n = e.note()) {
            events.push_back(makeEvent<SongEventNoteOn>(tick, n->note, n->velocity, gateOf(n->duration)));
        } else if (const auto* c = e.channelMessage()) {
            const std::uint8_t kind = c->status & 0xF0;
            // MIDI carries the low seven bits of a bend first (data1), while the event takes the
            // high part first, hence the swapped arguments. musicTrackFromSongEvents puts them
            // back in MIDI order through lsb() and msb().
            if (kind == 0xE0)
                events.push_back(makeEvent<SongEventPitchBend>(tick, c->data2, c->data1));
            else if (kind == 0xB0 && c->data1 != 0 && c->data1 != 32)
                events.push_back(makeEvent<SongEventControlChange>(tick, c->data1, c->data2));
        }
    }
    return audio::kSequenceNoErr;
}

// Builds every record before touching the track, so that a note already recorded can still be
// shortened when the next one of its key turns up. Everything is written on channel 0; null
// references and other event types are skipped.
SequenceStatus SequenceTool::musicTrackFromSongEvents(MusicTrack& track, const std::vector<SongEventRef>& events) {
    std::vector<audio::MusicEvent> records;
    // Holds indexes, not pointers, because `records` may move its storage as it grows.
    std::map<std::uint8_t, std::size_t> latest;  // key -> its latest note's record
    for (const SongEventRef& ref : events) {
        if (!ref) continue;
        const double at = static_cast<double>(static_cast<float>(ref->positionTick()) / 240.0f);
        switch (ref->eventType()) {
        case kSongEventNoteOn: {
            const auto& n = static_cast<const SongEventNoteOn&>(*ref);
            const float duration = static_cast<float>(n.gateTimeTickLength()) / 240.0f;
            // An overlap under one tick comes from rounding: the earlier note
            // gives way. Larger overlaps are the player's and stay.
            if (auto it = latest.find(n.note()); it != latest.end()) {
                audio::MusicEvent& prev = records[it->second];
                // A note at tick 100 with gate 20 should end where the next one starts, at tick
                // 120. In float beats, 100/240 plus 20/240 may land a hair past 120/240, and that
                // excess is what gets taken off.
                const double overlap = prev.beat + prev.note()->duration - at;
                // The first test leaves out events given out of order, where the difference would
                // not measure an overlap.
                if (at >= prev.beat && overlap > 0.0 && overlap < 1.0 / 240.0)
                    prev.note()->duration = static_cast<float>(prev.note()->duration - overlap);
            }
            // Taken before the push_back, size() is the index the new record is about to get.
            latest[n.note()] = records.size();
            records.push_back({at, audio::MidiNoteMessage{0, n.note(), n.velocity(), 0, duration}});
            break;
        }
        case kSongEventControlChange: {
            const auto& c = static_cast<const SongEventControlChange&>(*ref);
            records.push_back({at, audio::MidiChannelMessage{0xB0, c.number(), c.value()}});
            break;
        }
        case kSongEventPitchBend: {
            const auto& p = static_cast<const SongEventPitchBend&>(*ref);
            records.push_back({at, audio::MidiChannelMessage{0xE0, p.lsb(), p.msb()}});
            break;
        }
        case kSongEventProgramChange: {
            const auto& p = static_cast<const SongEventProgramChange&>(*ref);
            records.push_back({at, audio::MidiChannelMessage{0xC0, p.number(), 0}});
            break;
        }
        default: break;
        }
    }
    track.clearAll();
    for (audio::MusicEvent& r : records) track.add(r.beat, std::move(r.payload));
    return audio::kSequenceNoErr;
}

// Loads into a local sequence and assigns to `track` only after both checks, which is what keeps
// it unchanged on failure. A file that loads but holds no track answers kSequenceErrTrackIndex.
SequenceStatus SequenceTool::musicTrackFromSmfData(MusicTrack& track, const std::vector<std::uint8_t>& smf) {
    MusicSequence loaded;
    if (const SequenceStatus s = loaded.loadSmfData(smf); s != audio::kSequenceNoErr) return s;
    const MusicTrack* first = loaded.trackAtIndex(0);
    if (first == nullptr) return audio::kSequenceErrTrackIndex;
    track = *first;
    return audio::kSequenceNoErr;
}

SequenceStatus SequenceTool::copyMusicTrack(const MusicTrack& source, double sourceLength, MusicTrack& destination,
                                            double startOffset, double copyTimes) {
    // A source shorter than a tick cannot be repeated meaningfully.
    if (!(std::isfinite(sourceLength) && sourceLength >= 1.0 / kTicksPerBeat) || !(std::isfinite(copyTimes) && copyTimes > 0.0) ||
        !std::isfinite(startOffset))
        return audio::kSequenceNoErr;
    const double whole = std::floor(copyTimes);
    // With sourceLength 4 and copyTimes 2.5, whole is 2 and fraction 0.5. An event at beat 1 (1/4
    // < 0.5) gets three copies, at 1, 5 and 9 plus startOffset; one at beat 3 (0.75) gets two, at
    // 3 and 7.
    const double fraction = copyTimes - whole;
    // A copy past the track bound is never made, which also bounds the loop.
    const double most = std::min({whole + 1.0, kTrackBoundBeats / sourceLength + 1.0, double{kTrackBoundTicks}});
    // Copies are gathered aside and added at the end, so `source` and `destination` may be the
    // same track: the loop never walks a list it is extending.
    std::vector<audio::MusicEvent> copiesMade;
    for (const audio::MusicEvent& e : source.events()) {
        if (e.note() == nullptr && e.channelMessage() == nullptr) continue;
        const double t = e.beat;
        double copies = whole + (t / sourceLength < fraction ? 1.0 : 0.0);
        copies = std::min(copies, most);
        for (double k = 0; k < copies; k += 1.0) {
            const double at = k * sourceLength + t + startOffset;
            // Later copies of this event lie further on still, so stopping loses nothing. A copy
            // before beat 0, from a negative offset, is only skipped, since its successors may
            // fit.
            if (at >= kTrackBoundBeats) break;
            if (at >= 0.0) copiesMade.push_back({at, e.payload});
        }
    }
    destination.addEvents(std::move(copiesMade));
    return audio::kSequenceNoErr;
}

std::vector<SongEventRef> SequenceTool::arrayByCorrectingDuplicateNoteOnFromSongEvents(
    const std::vector<SongEventRef>& events) {
    if (events.size() <= 1) return events;
    std::vector<bool> removed(events.size(), false);
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (!events[i] || events[i]->eventType() != kSongEventNoteOn) continue;
        auto& q = static_cast<SongEventNoteOn&>(*events[i]);
        for (std::size_t j = i + 1; j < events.size(); ++j) {
            if (!events[j]) continue;
            const std::uint64_t qEnd = std::uint64_t{q.positionTick()} + q.gateTimeTickLength();
            // Relies on the sorted order: the first event past the end, whatever its type, ends
            // the search. A start exactly at the end still counts as touching.
            if (events[j]->positionTick() > qEnd) break;
            if (events[j]->eventType() != kSongEventNoteOn) continue;
            auto& r = static_cast<SongEventNoteOn&>(*events[j]);
            if (r.note() != q.note()) continue;
            if (r.positionTick() > q.positionTick()) {
                // A note at tick 0 with gate 240 and the next of its key at 240 gives 240 - 0 - 1
                // = 239. Starts one tick apart give 0, and the earlier note is dropped.
                const std::int64_t gate = std::int64_t{r.positionTick()} - q.positionTick() - 1;
                if (gate < 1)
                    removed[i] = true;
                else
                    q.setGateTimeTickLength(static_cast<std::uint16_t>(std::min<std::int64_t>(gate, 0xFFFF)));
                break;
            }
            if (r.positionTick() == q.positionTick()) {
                // With equal gates the earlier entry goes. The search continues either way, as
                // more notes of this key may start on the same tick.
                if (r.gateTimeTickLength() < q.gateTimeTickLength())
                    removed[j] = true;
                else
                    removed[i] = true;
            }
        }
    }
    std::vector<SongEventRef> out;
    for (std::size_t i = 0; i < events.size(); ++i)
        if (!removed[i]) out.push_back(events[i]);
    return out;
}

}  // namespace nw::sequencer
