/*
 * Converts between the bytes of a Standard MIDI File and tracks of owned events. CSmf::load walks
 * the chunks; for a track chunk, getInitialSetup adds a CTrk and getEvent fills it, summing deltas
 * into absolute times and sorting at the end. CSmf::store goes the other way through setTrackChunk
 * and setEvent, which turn absolute times back into deltas and so need the events in time order.
 * The CTrk methods keep or restore that order when events are added, merged or sorted. Failures
 * travel outwards as Result codes, with nest adding the step at which the inner call failed.
 */
#include "Arrangio/styleconv/Smf.h"

#include <algorithm>
#include <cstring>

namespace Arrangio::styleconv {

// ---- CEvnt ----

Result CEvnt::setData(const std::uint8_t* bytes, std::uint64_t n) {
    // A zero length is valid even with a null pointer, since meta and system exclusive events may
    // have an empty body.
    if (n == 0) {
        data_.clear();
        return kOk;
    }
    if (!bytes) return fail(1);
    data_.assign(bytes, bytes + n);
    return kOk;
}

// Copies the whole payload. n is output only, so out must already have room for getSize() bytes.
Result CEvnt::getData(std::uint8_t* out, std::uint64_t& n) const {
    if (!out) return fail(1);
    if (!data_.empty()) std::memcpy(out, data_.data(), data_.size());
    n = data_.size();
    return kOk;
}

// ---- CTrk ----

CTrk& CTrk::operator=(const CTrk& other) {
    // Without this check, clear() would destroy the very events about to be copied.
    if (this == &other) return *this;
    events_.clear();
    // A deep copy: the two tracks share no events, and pointers into this track's former list are
    // no longer valid.
    for (const auto& e : other.events_) events_.push_back(std::make_unique<CEvnt>(*e));
    return *this;
}

// Merges copies of the other track's events by time, one insertEvnt call per event, so this track
// must already be in time order. At equal times the events already here stay ahead of the new
// ones.
CTrk& CTrk::operator<<(const CTrk& other) {
    // Merging a list into itself would meet the copies it has just inserted and not end, so a
    // separate copy is merged instead.
    if (this == &other) {
        const CTrk copy(other);
        return *this << copy;
    }
    for (const auto& e : other.events_) insertEvnt(new CEvnt(*e));
    return *this;
}

// The list owns an event from the call on, also when growing it runs out of
// memory (the event is then freed, not leaked).
Result CTrk::pushBackEvent(CEvnt* e) {
    if (!e) return fail(1);
    std::unique_ptr<CEvnt> owned(e);
    // Appends whatever the event's time is; getEvent relies on this to add events in file order
    // and sorts the track afterwards.
    events_.push_back(std::move(owned));
    return kOk;
}

// Takes ownership of e and keeps a sorted list sorted. The search runs from the back, so adding
// events in rising time order costs one comparison each. With times 0, 10, 10, 20, a new event at
// 10 goes just before the 20.
Result CTrk::insertEvnt(CEvnt* e) {
    if (!e) return fail(1);
    std::unique_ptr<CEvnt> owned(e);
    // After the last event whose time is not later than e's.
    auto it = events_.end();
    while (it != events_.begin()) {
        auto prev = std::prev(it);
        if ((*prev)->getTime() <= e->getTime()) break;
        it = prev;
    }
    events_.insert(it, std::move(owned));
    return kOk;
}

// The counterpart of insertEvnt for ties: e goes ahead of events with the same time. With times 0,
// 10, 10, 20, a new event at 10 goes right after the 0.
Result CTrk::insertBeforeEvnt(CEvnt* e) {
    if (!e) return fail(1);
    std::unique_ptr<CEvnt> owned(e);
    auto it = std::find_if(events_.begin(), events_.end(),
                           [&](const auto& x) { return x->getTime() >= e->getTime(); });
    events_.insert(it, std::move(owned));
    return kOk;
}

// Finds e by its address, not by its contents, so e must point to a live event.
Result CTrk::deleteEvnt(CEvnt* e) {
    if (!e) return fail(1);
    for (auto it = events_.begin(); it != events_.end(); ++it) {
        if (!*it) return fail(2);
        // The list is in time order, so once a later event is met e cannot follow.
        if ((*it)->getTime() > e->getTime()) return fail(4);
        if (it->get() == e) {
            // Erasing frees the event; the caller's pointer must not be used afterwards.
            events_.erase(it);
            return kOk;
        }
    }
    return kOk;
}

namespace {

// The list merge sort: split after n / 2, sort both halves, merge; an element
// of the second half moves ahead only when it goes strictly before.
template <typename Before>
void mergeSort(std::vector<std::unique_ptr<CEvnt>>& v, std::size_t lo, std::size_t hi,
               std::vector<std::unique_ptr<CEvnt>>& tmp, Before before) {
    // Sorts v[lo, hi). All levels share tmp from index 0, which works because both halves are
    // finished before this level's merge starts writing to it; tmp needs at least hi - lo slots.
    const std::size_t n = hi - lo;
    if (n < 2) return;
    const std::size_t mid = lo + n / 2;
    mergeSort(v, lo, mid, tmp, before);
    mergeSort(v, mid, hi, tmp, before);
    std::size_t i = lo, j = mid, k = 0;
    while (i < mid && j < hi) {
        // On a tie the element of the first half is taken, which is what makes the sort stable.
        if (before(*v[j], *v[i])) tmp[k++] = std::move(v[j++]);
        else tmp[k++] = std::move(v[i++]);
    }
    while (i < mid) tmp[k++] = std::move(v[i++]);
    while (j < hi) tmp[k++] = std::move(v[j++]);
    for (std::size_t x = 0; x < n; ++x) v[lo + x] = std::move(tmp[x]);
}

// Moves the owning pointers into a vector for indexed access and then back. The events themselves
// stay where they are in memory, so a CEvnt pointer held elsewhere remains valid.
template <typename Before>
void sortList(EventList& list, Before before) {
    std::vector<std::unique_ptr<CEvnt>> v;
    v.reserve(list.size());
    for (auto& e : list) v.push_back(std::move(e));
    std::vector<std::unique_ptr<CEvnt>> tmp(v.size());
    mergeSort(v, 0, v.size(), tmp, before);
    list.clear();
    for (auto& e : v) list.push_back(std::move(e));
}

}  // namespace

// Orders by time alone; simultaneous events keep their present order, so a controller that comes
// before a note at the same tick still does.
Result CTrk::sortEvent() {
    sortList(events_, [](const CEvnt& a, const CEvnt& b) { return a.getTime() < b.getTime(); });
    return kOk;
}

// Orders by time and, at the same tick, puts a note-off ahead of a note-on, so that a repeated key
// is released before it is struck again.
Result CTrk::sortEventWithNoteOnOff() {
    sortList(events_, [](const CEvnt& a, const CEvnt& b) {
        if (a.getTime() != b.getTime()) return a.getTime() < b.getTime();
        const bool aNote = a.getStatus() == 0x80 || a.getStatus() == 0x90;
        const bool bNote = b.getStatus() == 0x80 || b.getStatus() == 0x90;
        // A non-note event ties with everything at its tick. Such an order is not the strict weak
        // ordering that std::sort demands, but the merge sort above still ends and keeps each
        // event exactly once.
        if (!aNote || !bNote) return false;
        if (a.getStatus() == 0x80 && b.getStatus() == 0x90) return true;
        // A note-on with velocity 0 means note-off in MIDI. So 0x90 with velocity 0 goes ahead of
        // 0x90 with velocity 100, while two with velocity 0 tie.
        if (a.getStatus() == 0x90 && b.getStatus() == 0x90) return a.post(1) == 0 && b.post(1) > 0;
        return false;
    });
    return kOk;
}

// Leaves t untouched for an empty track, so the caller should preset it. The last event has the
// greatest time only while the track is sorted.
Result CTrk::getLastTime(std::uint64_t& t) const {
    if (!events_.empty()) t = events_.back()->getTime();
    return kOk;
}

// ---- CSmf: reading ----

Result CSmf::initialize() {
    tracks_.clear();
    head_.format = 0;
    head_.trackCount = 0;
    head_.division = 480;
    // The hook of derived classes runs last, when tracks and header are already back at their
    // defaults.
    const Result r = doInitialize();
    return r ? nest(r, 5) : kOk;
}

Result CSmf::load(const Bytes& bytes) {
    if (bytes.empty()) return fail(1);
    const Result r = load(bytes.data(), bytes.size());
    return r ? nest(r, 2) : kOk;
}

// Replaces the current tracks. On failure the tracks read so far stay in tracks_, including the
// one in which reading stopped.
Result CSmf::load(const std::uint8_t* b, std::size_t len) try {
    if (!b || len == 0) return fail(1);
    tracks_.clear();
    std::size_t pos = 0;
    for (;;) {
        std::uint8_t type = kChunkNoType;
        Result r = getChunkType(b, len, pos, type);
        if (r) return nest(r, 5);
        if (type == kChunkMThd) {
            if ((r = getHeaderChunk(b, len, pos))) return nest(r, 6);
        } else if (type == kChunkMTrk) {
            if ((r = getInitialSetup(b, len, pos))) return nest(r, 7);
        } else {
            if ((r = getUnsupportedChunk(b, len, pos))) return nest(r, 9);
        }
        // Tested after a chunk, not before: len is not 0 here, so there is at least one chunk to
        // try.
        if (pos >= len) return kOk;
    }
} catch (...) {
    return kOutOfMemory;  // see Result.h
}

Result CSmf::getStatus(const std::uint8_t* b, std::size_t len, std::size_t& pos, std::uint8_t& v) const {
    if (!b) return fail(1);
    // Checked before pos moves, so a failed read leaves pos where it was.
    if (!bytesLeft(len, pos, 1)) return fail(2);
    v = b[pos++];
    return kOk;
}

Result CSmf::getHeaderChunk(const std::uint8_t* b, std::size_t len, std::size_t& pos) {
    std::uint32_t length = 0;
    const Result r = getChunkLength(b, len, pos, length);
    if (r) return nest(r, 2);
    // Only the standard body of exactly 6 bytes is accepted.
    if (length != 6 || !bytesLeft(len, pos, 6)) return fail(3);
    // The three fields are big-endian: bytes 01 E0 give a division of 480.
    head_.format = std::uint16_t((b[pos] << 8) | b[pos + 1]);
    head_.trackCount = std::uint16_t((b[pos + 2] << 8) | b[pos + 3]);
    head_.division = std::uint16_t((b[pos + 4] << 8) | b[pos + 5]);
    pos += 6;
    return kOk;
}

Result CSmf::getInitialSetup(const std::uint8_t* b, std::size_t len, std::size_t& pos) {
    // The track joins the list before it is read, so events decoded ahead of a failure are kept.
    tracks_.push_back(std::make_unique<CTrk>());
    CTrk* trk = tracks_.back().get();
    std::uint32_t length = 0;
    Result r = getChunkLength(b, len, pos, length);
    if (r) return nest(r, 4);
    if ((r = getEvent(b, len, pos, length, trk))) return nest(r, 5);
    return kOk;
}

Result CSmf::getUnsupportedChunk(const std::uint8_t* b, std::size_t len, std::size_t& pos) const {
    std::uint32_t length = 0;
    const Result r = getChunkLength(b, len, pos, length);
    if (r) return nest(r, 1);
    // Skipped whole; a length past the data simply ends the file.
    pos = bytesLeft(len, pos, length) ? pos + length : len;
    return kOk;
}

Result CSmf::getSysExEvent(const std::uint8_t* b, std::size_t len, std::size_t& pos, std::uint8_t status,
                           std::uint64_t time, CTrk* trk) {
    std::uint64_t count = 0;
    const Result r = getLength(b, len, pos, count);
    if (r) return nest(r, 2);
    // count comes from the file, so it is checked against the remaining data before any byte is
    // copied.
    if (!bytesLeft(len, pos, count)) return fail(3);
    auto e = std::make_unique<CEvnt>();
    e->setStatus(status);
    e->setTime(time);
    // The payload excludes the status and length bytes, which setEvent writes anew.
    e->setData(b + pos, count);
    pos += count;
    trk->pushBackEvent(e.release());
    return kOk;
}

Result CSmf::getMetaEvent(const std::uint8_t* b, std::size_t len, std::size_t& pos, std::uint64_t end,
                          std::uint64_t time, bool& metaAtEnd, bool& eotStored, CTrk* trk) {
    // pos is just past the FF byte. Two bytes left in the chunk can hold only a type and a zero
    // length, as in a closing FF 2F 00: with end at 100, that is pos 98.
    if (pos + 2 == end) metaAtEnd = true;
    std::uint8_t type = 0;
    Result r = getMetaType(b, len, pos, type);
    if (r) return nest(r, 2);
    std::uint64_t count = 0;
    if ((r = getLength(b, len, pos, count))) return nest(r, 3);
    if (!bytesLeft(len, pos, count)) return fail(4);
    if (type == 0x2F && !metaAtEnd) {
        pos += count;  // an end of track inside the track is dropped
        return kOk;
    }
    auto e = std::make_unique<CEvnt>();
    e->setStatus(0xFF);
    e->setMetaType(type);
    e->setTime(time);
    e->setData(b + pos, count);
    pos += count;
    trk->pushBackEvent(e.release());
    // Tells getEvent that the track already has its end, so none is added.
    if (type == 0x2F) eotStored = true;
    return kOk;
}

Result CSmf::getChannelEvent(const std::uint8_t* b, std::size_t len, std::size_t& pos, std::uint8_t status,
                             int dataBytes, std::uint64_t time, CTrk* trk) {
    if (!bytesLeft(len, pos, std::uint64_t(dataBytes))) return fail(2);
    auto e = std::make_unique<CEvnt>();
    // Kind and channel are stored apart: 0x93 becomes status 0x90 and channel 3. setEvent joins
    // them again.
    e->setStatus(status & 0xF0);
    e->setCh(status & 0x0F);
    e->setTime(time);
    // A one-byte message gets 0 as its second data byte.
    e->setPost(b[pos], dataBytes == 2 ? b[pos + 1] : 0);
    pos += dataBytes;
    trk->pushBackEvent(e.release());
    return kOk;
}

// Decodes one track body starting at pos, just past the chunk length. Even after an error the
// track gets an end-of-track event and is sorted, so what was decoded remains usable.
Result CSmf::getEvent(const std::uint8_t* b, std::size_t len, std::size_t& pos, std::uint64_t chunkLength,
                      CTrk* trk) {
    if (!b || !trk) return fail(1);
    if (chunkLength == 0) return fail(2);
    // Computed in 64 bits so that a large chunk length cannot wrap round. end may lie past the
    // data; the readers then fail when the data runs out.
    const std::uint64_t end = std::uint64_t(pos) + chunkLength;
    std::uint64_t time = 0;
    std::uint8_t running = 0;
    bool eotStored = false, metaAtEnd = false;
    Result result = kOk;
    while (pos < end) {
        std::uint64_t delta = 0;
        Result r = getDeltaTime(b, len, pos, delta);
        if (r) { result = nest(r, 3); break; }
        time += delta;
        std::uint8_t status = 0;
        if ((r = getStatus(b, len, pos, status))) { result = nest(r, 4); break; }
        if (status == 0xF0 || status == 0xF7) {
            if ((r = getSysExEvent(b, len, pos, status, time, trk))) { result = nest(r, 6); break; }
        } else if (status == 0xFF) {
            if ((r = getMetaEvent(b, len, pos, end, time, metaAtEnd, eotStored, trk))) { result = nest(r, 5); break; }
        } else {
            // Running status: a data byte stands where a status was expected, so the previous
            // channel status applies and pos steps back to read the byte as data. In 90 3C 64 00
            // 3C 00, the byte after the delta 00 is 3C, and the second event is again a 0x90.
            if (status < 0x80) {
                if (!running) { result = fail(10); break; }
                --pos;
                status = running;
            }
            // F1 to FE, apart from F7 handled above, have no place as events in a MIDI file.
            if (status > 0xEF) { result = fail(10); break; }
            // Notes (step 7) and the other two-byte messages (8) take two data
            // bytes, program change and channel pressure (9) one.
            const std::uint8_t kind = status & 0xF0;
            const bool oneByte = kind == 0xC0 || kind == 0xD0;
            const unsigned step = kind == 0x80 || kind == 0x90 ? 7 : oneByte ? 9 : 8;
            if ((r = getChannelEvent(b, len, pos, status, oneByte ? 1 : 2, time, trk))) { result = nest(r, step); break; }
            // Set by channel events only. Meta and system exclusive events leave it alone, so a
            // file that carries running status across them can still be read.
            running = status;
        }
    }
    // The event readers are bounded by the data, not by the chunk, so the last event may run into
    // the next chunk. pos goes back to the declared end and the track counts as failed.
    if (pos > end) {
        pos = std::size_t(end);
        result |= fail(11);
    }
    if (result == kOk && eotStored) return trk->sortEvent();
    // Reached when the track had no end of its own or reading failed. The new one takes the last
    // time reached, and the stable sort keeps it behind other events at that time.
    auto eot = std::make_unique<CEvnt>();
    eot->setStatus(0xFF);
    eot->setMetaType(0x2F);
    eot->setTime(time);
    trk->pushBackEvent(eot.release());
    trk->sortEvent();
    return result;
}

// ---- CSmf: writing ----

Result CSmf::store(Bytes& bytes) const try {
    // The output is filled only after both parts are built, so a failing step leaves bytes empty.
    bytes.clear();
    Bytes mthd, mtrk;
    Result r = setMThdChunk(mthd);
    if (r) return nest(r, 3);
    if ((r = setMTrkChunk(mtrk, tracks_))) return nest(r, 4);
    bytes = std::move(mthd);
    bytes.insert(bytes.end(), mtrk.begin(), mtrk.end());
    return kOk;
} catch (...) {
    return kOutOfMemory;  // see Result.h
}

// Writes the header fields as they stand. trackCount is not taken from the track list, so code
// that changes the list must set it too.
Result CSmf::setMThdChunk(Bytes& out) const {
    setChunkType(out, kChunkMThd);
    setChunkLength(out, 6);
    for (std::uint16_t v : {head_.format, head_.trackCount, head_.division}) {
        out.push_back(std::uint8_t(v >> 8));
        out.push_back(std::uint8_t(v));
    }
    return kOk;
}

Result CSmf::setMTrkChunk(Bytes& out, const TrackList& tracks) const {
    if (tracks.empty()) return fail(1);
    for (const auto& t : tracks) {
        if (!t) return fail(1);
        const Result r = setTrackChunk(out, *t);
        if (r) return nest(r, 2);
    }
    return kOk;
}

// Builds the chunk apart with a length of 0 and patches the length at offset 4 once the size is
// known. The 8 bytes taken off are the type code and the length field. out receives only a
// complete chunk.
Result CSmf::setTrackChunk(Bytes& out, const CTrk& trk) const {
    Bytes chunk;
    setChunkType(chunk, kChunkMTrk);
    setChunkLength(chunk, 0);
    const Result r = setEvent(chunk, trk);
    if (r) return nest(r, 4);
    if (chunk.size() - 8 > 0xFFFFFFFFu) return fail(5);
    setChunkLength(chunk.data(), chunk.size(), 4, std::uint32_t(chunk.size() - 8));
    out.insert(out.end(), chunk.begin(), chunk.end());
    return kOk;
}

// Adds no end-of-track event: the list must already end with one, as it does after getEvent.
Result CSmf::setEvent(Bytes& out, const CTrk& trk) const {
    std::uint8_t running = 0;
    std::uint64_t previous = 0;
    for (const auto& e : trk.getEvntList()) {
        if (!e) return fail(1);
        // A delta cannot be negative, so an unsorted track is refused.
        if (e->getTime() < previous) return fail(3);
        const Result r = setEvent(out, running, e->getTime() - previous, *e);
        if (r) return nest(r, 4);
        previous = e->getTime();
    }
    return kOk;
}

Result CSmf::setEvent(Bytes& out, std::uint8_t& running, std::uint64_t delta, const CEvnt& e) const {
    const std::uint8_t status = e.getStatus();
    if (status == 0xF0 || status == 0xF7) {
        setDeltaTime(out, delta);
        out.push_back(status);
        setLength(out, e.getSize());
        out.insert(out.end(), e.data().begin(), e.data().end());
        // Meta and system exclusive events cancel running status, so the next channel event must
        // write its status byte.
        running = 0;
        return kOk;
    }
    if (status == 0xFF) {
        setDeltaTime(out, delta);
        out.push_back(0xFF);
        out.push_back(e.getMetaType());
        setLength(out, e.getSize());
        out.insert(out.end(), e.data().begin(), e.data().end());
        running = 0;
        return kOk;
    }
    // The stored status must have an empty channel nibble. The test comes before anything is
    // appended, so a refused event leaves no bytes behind.
    if (status < 0x80 || status > 0xE0 || (status & 0x0F) != 0) return fail(9);
    const std::uint8_t byte = std::uint8_t(status | (e.getCh() & 0x0F));
    setDeltaTime(out, delta);
    // After 90 3C 64, another 0x90 event on the same channel is written as its delta and two data
    // bytes only.
    if (byte != running) out.push_back(byte);
    out.push_back(e.post(0));
    if (status != 0xC0 && status != 0xD0) out.push_back(e.post(1));
    running = byte;
    return kOk;
}

Result CSmf::setEndOfTrackEvent(Bytes& out) const {
    const std::uint8_t eot[4] = {0x00, 0xFF, 0x2F, 0x00};
    out.insert(out.end(), eot, eot + 4);
    return kOk;
}

// Writes bare events without MTrk headers; the events of several tracks simply follow one another
// in out.
Result CSmf::setMTrkChunkForImportSEQ(Bytes& out, const TrackList& tracks, std::uint64_t limit) const {
    if (tracks.empty()) return fail(1);
    for (const auto& t : tracks) {
        if (!t) return fail(1);
        const Result r = setTrackChunkForImportSEQ(out, *t, limit);
        if (r) return nest(r, 2);
    }
    return kOk;
}

Result CSmf::setTrackChunkForImportSEQ(Bytes& out, const CTrk& trk, std::uint64_t limit) const {
    std::uint8_t running = 0;
    std::uint64_t previous = 0;
    for (const auto& e : trk.getEvntList()) {
        // Sequence names at time 0 are left out, later ones are kept. previous needs no update
        // because the skipped event is at 0.
        if (e->getTime() == 0 && isSequenceNameEvent(e.get())) continue;
        if (e->getTime() < previous) return fail(3);
        // The limit is exclusive. With limit 1920, a last written event at 1900 and the next at
        // 1920, the output ends with a delta of 20 and no event after it. If no event reaches the
        // limit, no closing delta is written.
        if (e->getTime() >= limit) {
            setDeltaTime(out, e->getTime() - previous);
            return kOk;
        }
        const Result r = setEvent(out, running, e->getTime() - previous, *e);
        if (r) return nest(r, 4);
        previous = e->getTime();
    }
    return kOk;
}

}  // namespace Arrangio::styleconv
