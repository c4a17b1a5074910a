/*
 * Keeps the note-offs owed for sounding notes in one chain sorted by tick, and sends them when
 * their tick fires, when their key, track or the whole chain is flushed, or when the pool runs
 * dry. Events travel between a free list and the chain: scheduling takes one and links it, and
 * removeNoteOff puts it back. Both also correct lastFired_, the playback cursor, so that it stays
 * on a linked event. Paths that send do so before removing, because a removed event may be reused
 * at once.
 */
#include "sequencer/SongTrackNoteOff.h"

#include <functional>

namespace nw::sequencer {

SongTrackNoteOff::SongTrackNoteOff() : SongTrack(NoIndex{}, 0xFFFFFFFF) {
    setCanTrackLoop(false);
    setTrackName("NoteOff TR");
    pool_.reserve(kPoolSize);
    for (std::uint32_t i = 0; i < kPoolSize; ++i) {
        pool_.push_back(std::make_unique<SongEventNoteOff>(0, 0, 0, 0, nullptr));
        pool_.back()->poolNext = freeList_;
        freeList_ = pool_.back().get();
    }
}

SongTrackNoteOff::~SongTrackNoteOff() {
    // Pending events are unlinked before pool_ frees them, so the base class's chain is not left
    // pointing at dead events. The next one is read before the unlinking.
    for (SongEvent* e = chainStart_.nextEvent(); e && e != &chainEnd_;) {
        SongEvent* next = e->nextEvent();
        e->unchain();
        e = next;
    }
}

bool SongTrackNoteOff::isOurs(const SongEvent* e) const {
    return e && e->eventType() == kSongEventNoteOff && e->songTrack() == this && e->isChained() &&
           e != &chainStart_ && e != &chainEnd_;
}

bool SongTrackNoteOff::containsEvent(const SongEvent* e) const { return isOurs(e); }

SongEventNoteOff* SongTrackNoteOff::takeFromPool() {
    if (!freeList_) {
        // Every pool event is pending: end the earliest note now.
        auto* earliest = static_cast<SongEventNoteOff*>(chainStart_.nextEvent());
        // The chain is sorted by tick, so its head is the earliest. Removing it refills freeList_,
        // which is therefore not null below.
        SEQSendNoteOffCh(earliest->channel(), earliest->note(), earliest->eventTag());
        removeNoteOff(earliest);
    }
    SongEventNoteOff* e = freeList_;
    freeList_ = e->poolNext;
    e->poolNext = nullptr;
    return e;
}

void SongTrackNoteOff::removeNoteOff(SongEventNoteOff* e) {
    // A cursor standing on this event steps back to the one before, which must be read while the
    // event is still linked.
    if (lastFired_.load(std::memory_order_seq_cst) == e) lastFired_.store(e->prevEvent(), std::memory_order_seq_cst);
    e->unchain();
    e->poolNext = freeList_;
    freeList_ = e;
    pending_.fetch_sub(1, std::memory_order_relaxed);
}

void SongTrackNoteOff::SEQScheduleNoteOffOnSeqThreadOnly(std::uint32_t tick, std::uint8_t ch, std::uint8_t note,
                                                         std::uint32_t eventTag, const SongTrack* noteOnTrack) {
    SongEventNoteOff* n = takeFromPool();
    n->SEQSetPosition(tick);
    n->SEQSetChannel(ch);
    n->setNote(note);
    n->setEventTag(eventTag);
    n->setNoteOnTrack(noteOnTrack);
    n->SEQSetTrack(this);
    // Read after takeFromPool, which may have removed an event. The walk passes later ticks only:
    // with 10, 20 and 30 pending, a new 20 lands between 20 and 30.
    SongEvent* q = chainEnd_.prevEvent();
    while (q != &chainStart_ && q->positionTick() > tick) q = q->prevEvent();
    q->chainEventToNext(n);
    pending_.fetch_add(1, std::memory_order_relaxed);
    // A cursor resting on the end sentinel would already be past the new event, so it moves to the
    // one before it.
    if (lastFired_.load(std::memory_order_seq_cst) == &chainEnd_) lastFired_.store(n->prevEvent(), std::memory_order_seq_cst);
}

bool SongTrackNoteOff::SEQInsertEventOnMainThreadOnly(const SongEventRef& e, bool) {
    if (!e || e->eventType() != kSongEventNoteOff) return false;
    const auto& off = static_cast<const SongEventNoteOff&>(*e);
    // Only the fields are copied; the caller's event is not linked into this chain.
    SEQScheduleNoteOffOnSeqThreadOnly(off.positionTick(), off.channel(), off.note(), off.eventTag(), off.noteOnTrack());
    return true;
}

bool SongTrackNoteOff::SEQRemoveEventOnMainThreadOnly(const SongEventRef& e, bool) {
    if (!isOurs(e.get())) return false;
    removeNoteOff(static_cast<SongEventNoteOff*>(e.get()));
    return true;
}

bool SongTrackNoteOff::SEQRemoveAllEventsOnMainThreadOnlyNotifyingToDelegate(bool) {
    while (chainStart_.nextEvent() != &chainEnd_) removeNoteOff(static_cast<SongEventNoteOff*>(chainStart_.nextEvent()));
    lastFired_.store(&chainStart_, std::memory_order_seq_cst);
    return true;
}

SongEvent* SongTrackNoteOff::SEQFireEventOnSeqThreadOnly(SongEvent* e, std::uint16_t delayTick) {
    if (e->eventType() != kSongEventNoteOff) return e;
    e->SEQFireEventWithDelayTick(delayTick);
    // The caller goes on from the event before, since the fired one is back in the pool and no
    // longer marks a place in the chain.
    SongEvent* before = e->prevEvent();
    removeNoteOff(static_cast<SongEventNoteOff*>(e));
    return before;
}

void SongTrackNoteOff::SEQSendNoteOffCh(std::uint8_t ch, std::uint8_t note, std::uint32_t eventTag) {
    if (SongTrackNoteOffDelegate* d = notOffDelegate()) d->trackSendNoteOffCh(*this, ch, note, eventTag);
}

void SongTrackNoteOff::SEQFlushNoteOffOnSeqThreadOnly() {
    for (SongEvent* e = chainStart_.nextEvent(); e && e != &chainEnd_; e = e->nextEvent()) {
        auto* off = static_cast<SongEventNoteOff*>(e);
        SEQSendNoteOffCh(off->channel(), off->note(), off->eventTag());
    }
    // Empties the chain only after everything is sent, and puts the cursor back on the start
    // sentinel.
    SEQRemoveAllEventsOnMainThreadOnlyNotifyingToDelegate(false);
}

void SongTrackNoteOff::SEQSendNoteOffOnSeqThreadOnlyForKey(std::uint8_t ch, std::uint8_t note) {
    if (pending_.load(std::memory_order_relaxed) == 0) return;
    for (SongEvent* e = chainStart_.nextEvent(); e && e != &chainEnd_;) {
        auto* off = static_cast<SongEventNoteOff*>(e);
        SongEvent* next = e->nextEvent();
        // The walk goes on after a match, because one key can have several note-offs pending.
        if (off->channel() == ch && off->note() == note) {
            SEQSendNoteOffCh(off->channel(), off->note(), off->eventTag());
            removeNoteOff(off);
        }
        e = next;
    }
}

void SongTrackNoteOff::SEQFlushNoteOffOnSeqThreadOnlyOnTrack(const SongTrack* track) {
    for (SongEvent* e = chainStart_.nextEvent(); e && e != &chainEnd_;) {
        auto* off = static_cast<SongEventNoteOff*>(e);
        SongEvent* next = e->nextEvent();
        if (off->noteOnTrack() == track) {
            SEQSendNoteOffCh(off->channel(), off->note(), off->eventTag());
            removeNoteOff(off);
        }
        e = next;
    }
}

void SongTrackNoteOff::SEQStartTrackOnMainThreadOnlyWithTimingTick(std::uint32_t) {
    // The caller's grid is ignored: this track starts and stops with a grid of 1.
    SongTrack::SEQStartTrackOnMainThreadOnlyWithTimingTick(1);
}

void SongTrackNoteOff::SEQStopTrackOnMainThreadOnlyWithTimingTick(std::uint32_t) {
    SEQFlushNoteOffOnSeqThreadOnly();
    SongTrack::SEQStopTrackOnMainThreadOnlyWithTimingTick(1);
    // The base seek is named outright because this class's own override ignores seeks.
    SongTrack::SEQSeekTrackPositionOnMainThreadOnly(0);
}

void SongTrackNoteOff::SEQDidStopSequencerOnSeqThread() {
    SongTrack::SEQDidStopSequencerOnSeqThread();
    SEQFlushNoteOffOnSeqThreadOnly();
}

}  // namespace nw::sequencer
