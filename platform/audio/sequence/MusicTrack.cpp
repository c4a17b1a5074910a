// Track edits: ordered insertion and the range operations.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "platform/audio/sequence/MusicSequence.h"

namespace nw::platform::audio {

namespace {

// Edits a track's event list while keeping it sorted by beat, which the binary searches in add and
// copyInsert depend on. Operations check their arguments before touching any event, and single
// insertions from moveEvents and merge go through add. None of the edits changes the stored
// length.
bool usableBeat(double b) { return std::isfinite(b) && b >= 0.0; }
// Range bounds may be the largest double (meaning "to the end").
bool usableRange(double start, double end) { return !std::isnan(start) && !std::isnan(end) && start <= end; }
// Half-open, so an event at beat 4 belongs to [4, 8) and not to [0, 4), and equal bounds select
// nothing.
bool inRange(double b, double start, double end) { return b >= start && b < end; }

}  // namespace

SequenceStatus MusicTrack::add(double beat, MusicEventPayload payload) {
    if (!usableBeat(beat)) return kSequenceErrParameter;
    // The first event strictly later than the beat: adding at 2 to events at 1, 2, 2, 3 inserts
    // just before the 3.
    const auto at = std::upper_bound(events_.begin(), events_.end(), beat,
                                     [](double b, const MusicEvent& e) { return b < e.beat; });
    events_.insert(at, MusicEvent{beat, std::move(payload)});
    return kSequenceNoErr;
}

SequenceStatus MusicTrack::addEvents(std::vector<MusicEvent> events) {
    for (const MusicEvent& e : events)
        if (!usableBeat(e.beat)) return kSequenceErrParameter;
    // Stable, so new events that share a beat keep the order they were given in.
    std::stable_sort(events.begin(), events.end(), [](const MusicEvent& a, const MusicEvent& b) { return a.beat < b.beat; });
    std::vector<MusicEvent> merged;
    merged.reserve(events_.size() + events.size());
    // std::merge takes from the first range first among equals.
    std::merge(std::make_move_iterator(events_.begin()), std::make_move_iterator(events_.end()),
               std::make_move_iterator(events.begin()), std::make_move_iterator(events.end()), std::back_inserter(merged),
               [](const MusicEvent& a, const MusicEvent& b) { return a.beat < b.beat; });
    // The merge moved the payloads out of the old list, so it has to be replaced here.
    events_ = std::move(merged);
    return kSequenceNoErr;
}

SequenceStatus MusicTrack::removeAt(std::size_t index) {
    if (index >= events_.size()) return kSequenceErrTrackIndex;
    events_.erase(events_.begin() + static_cast<std::ptrdiff_t>(index));
    return kSequenceNoErr;
}

SequenceStatus MusicTrack::clear(double start, double end) {
    if (!usableRange(start, end)) return kSequenceErrParameter;
    std::erase_if(events_, [&](const MusicEvent& e) { return inRange(e.beat, start, end); });
    return kSequenceNoErr;
}

// Unlike clear, this needs a finite width, since it is subtracted from later events. Cutting [4,
// 6) moves an event at 7 to 5, and one at 6 lands on 4, so the order holds without sorting.
SequenceStatus MusicTrack::cut(double start, double end) {
    if (!usableRange(start, end) || !std::isfinite(end - start)) return kSequenceErrParameter;
    std::erase_if(events_, [&](const MusicEvent& e) { return inRange(e.beat, start, end); });
    for (MusicEvent& e : events_)
        if (e.beat >= end) e.beat -= end - start;
    return kSequenceNoErr;
}

SequenceStatus MusicTrack::moveEvents(double start, double end, double delta) {
    if (!usableRange(start, end) || !std::isfinite(delta)) return kSequenceErrParameter;
    std::vector<MusicEvent> moved;
    std::vector<MusicEvent> kept;
    for (MusicEvent& e : events_) (inRange(e.beat, start, end) ? moved : kept).push_back(std::move(e));
    // The kept events must be in place first, so that add puts moved ones after those already at
    // the same beat.
    events_ = std::move(kept);
    for (MusicEvent& e : moved) {
        // With a delta of -3, an event at 1 would land at -2 and is held at 0.
        const double b = std::max(0.0, e.beat + delta);
        if (!usableBeat(b)) continue;
        add(b, std::move(e.payload));
    }
    return kSequenceNoErr;
}

SequenceStatus MusicTrack::copyInsert(const MusicTrack& source, double start, double end, double at) {
    if (!usableRange(start, end) || !std::isfinite(end - start) || !usableBeat(at)) return kSequenceErrParameter;
    // Copies are taken before anything shifts, so the source may be this same track. With range
    // [4, 8) and insertion at 2, a source event at 5 lands at 3, and this track's event at 2 moves
    // to 6.
    std::vector<MusicEvent> copies;
    for (const MusicEvent& e : source.events_)
        if (inRange(e.beat, start, end)) copies.push_back(MusicEvent{e.beat - start + at, e.payload});
    for (MusicEvent& e : events_)
        if (e.beat >= at) e.beat += end - start;
    // The inserted events go before the moved ones that now share a position.
    for (MusicEvent& c : copies) {
        const auto pos = std::lower_bound(events_.begin(), events_.end(), c.beat,
                                          [](const MusicEvent& e, double b) { return e.beat < b; });
        // Steps past copies already inserted at this beat, which keeps their source order.
        const auto after = std::find_if(pos, events_.end(), [&](const MusicEvent& e) {
            return e.beat != c.beat || e.beat - (end - start) >= at;
        });
        events_.insert(after, std::move(c));
    }
    return kSequenceNoErr;
}

SequenceStatus MusicTrack::merge(const MusicTrack& source, double start, double end, double at) {
    if (!usableRange(start, end) || !usableBeat(at)) return kSequenceErrParameter;
    // Adding to the list while looping over it would invalidate the loop's iterators, so merging a
    // track into itself reads from a copy.
    if (&source == this) {
        const MusicTrack copy = source;
        return merge(copy, start, end, at);
    }
    for (const MusicEvent& e : source.events_)
        if (inRange(e.beat, start, end)) add(e.beat - start + at, e.payload);
    return kSequenceNoErr;
}

// Checks every event, because an early long note can outlast the last one: a note at 0 lasting 8
// beats ends after one at 4 lasting 1, giving 8.
double MusicTrack::lastEventEnd() const {
    double end = 0.0;
    for (const MusicEvent& e : events_) {
        double b = e.beat;
        if (const MidiNoteMessage* n = e.note(); n && n->duration > 0.0f) b += n->duration;
        end = std::max(end, b);
    }
    return end;
}

}  // namespace nw::platform::audio
