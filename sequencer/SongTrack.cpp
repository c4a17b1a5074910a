/*
 * Keeps a track's events in a doubly linked chain between two fixed markers, sorted by tick, and
 * plays them one tick at a time. The holder owns the events, the chain gives their order, and a
 * table of tick buckets gives searches a starting point near their target. The main thread edits
 * while the render thread walks the same chain; the two meet at the fire pointer, which stands on
 * the last event passed and is moved mainly by compare-and-exchange. Play state and pending flags
 * share one atomic word, so they change together. Block-range and operation notices are queued
 * under the track's number, while state changes reach the delegate directly on the calling thread.
 */
#include "sequencer/SongTrack.h"

#include <algorithm>

#include "platform/dispatch/Dispatch.h"
#include "sequencer/LiveRegistry.h"

namespace nw::sequencer {
namespace {

enum class TrackNotice : std::int32_t { BlockRangeChanged, Operation };

void deliverTrackNotice(std::uint64_t id, TrackNotice kind, std::int32_t arg) {
    SongTrack* t = LiveRegistry<SongTrack>::find(id);
    if (!t) return;  // the track went away before the main queue got here
    SongTrackDelegate* d = t->delegate();
    if (!d) return;
    if (kind == TrackNotice::BlockRangeChanged) {
        // The range is read at delivery, so several notices queued in a row all report the newest
        // range.
        d->trackDidChangedTrackBlockRange(*t, t->trackBlockRange());
    } else {
        d->trackDidOperateTrack(*t, arg);
    }
}

// From the render thread through its non-allocating post path; from any
// other thread (the main thread or a worker) through the main queue. Only the
// track's number travels.
void postTrackNotice(std::uint64_t id, TrackNotice kind, std::int32_t arg) {
    if (dispatch::isRenderThread()) {
        dispatch::postFromRenderThread([id, kind, arg] { deliverTrackNotice(id, kind, arg); });
    } else {
        dispatch::mainQueue()->async([id, kind, arg] { deliverTrackNotice(id, kind, arg); });
    }
}

}  // namespace

// ---- Creation ----

SongTrack::SongTrack(const EventList& events)
    : trackTickLengthMax_(kTrackTickLengthMax), liveId_(LiveRegistry<SongTrack>::add(this)) {
    // Has to come before the insertions below, which need the linked markers and the filled ends
    // of the tick index.
    initCommon();
    // The initial block range's change notice is queued like any other.
    postTrackNotice(liveId_, TrackNotice::BlockRangeChanged, 0);
    for (const auto& e : events) SEQInsertEventOnMainThreadOnly(e, true);
}

SongTrack::SongTrack(NoIndex, std::uint32_t tickLengthMax)
    : trackTickLengthMax_(tickLengthMax), liveId_(LiveRegistry<SongTrack>::add(this)) {
    initCommon();
}

// An empty chain is the start marker linked to the end marker, with the fire pointer on the start.
// The first and last index slots hold these markers for good: a forward search through the slots
// therefore always finds something, and the index updates leave both slots alone.
void SongTrack::initCommon() {
    loopStartEvent_ = makeEvent<LoopStartEvent>();
    chainStart_.chainEventToNext(&chainEnd_);
    lastFired_.store(&chainStart_);
    eventHashTable_[0].store(&chainStart_, std::memory_order_release);
    eventHashTable_[kTickIndexSlots - 1].store(&chainEnd_, std::memory_order_release);
}

SongTrack::~SongTrack() {
    // Leaving the registry comes first, so a notice still in a queue no longer finds this track
    // while it is being taken apart.
    LiveRegistry<SongTrack>::remove(liveId_);
    // Events kept elsewhere (for undo) must not point into this track's markers.
    for (SongEvent* e = chainStart_.nextEvent(); e && e != &chainEnd_;) {
        // Read before the links are cleared, or the walk would lose its way.
        SongEvent* next = e->nextEvent();
        e->SEQSetPrevEvent(nullptr);
        e->SEQSetNextEvent(nullptr);
        e = next;
    }
    chainStart_.SEQSetNextEvent(nullptr);
    chainEnd_.SEQSetPrevEvent(nullptr);
    // An event that lives on elsewhere must not claim a holder slot here, or a later track's check
    // could be misled by the stale index.
    for (auto& e : holder_) e->setHolderIndex(-1);
    holder_.clear();
}

// ---- Properties ----

TrackState SongTrack::trackState() const { return static_cast<TrackState>(stateWord() & kStateMask); }

// Program -1 stands for no voice. Other values are cut to 7 bits on the way, so 200 becomes 72.
void SongTrack::setTrackVoiceFromModel(std::int64_t msb, std::int64_t lsb, std::int64_t program) {
    if (program == -1) {
        disableTrackVoice();
        return;
    }
    enableTrackVoiceBankSelectMsb(static_cast<std::uint8_t>(msb), static_cast<std::uint8_t>(lsb),
                                  static_cast<std::uint8_t>(program));
}

void SongTrack::enableTrackVoiceBankSelectMsb(std::uint8_t msb, std::uint8_t lsb, std::uint8_t program) {
    voiceMsb_ = msb & 0x7F;
    voiceLsb_ = lsb & 0x7F;
    voiceProgram_ = program & 0x7F;
}

// Location and length share one word, so the render thread never reads the
// location of one range with the length of another. Ticks are 32-bit: larger
// values saturate, which changes no answer of contains() for a track's ticks.
namespace {
std::uint64_t packBlockRange(TrackBlockRange r) {
    const std::uint64_t location = std::min<std::uint64_t>(r.location, 0xFFFFFFFF);
    const std::uint64_t length = std::min<std::uint64_t>(r.length, 0xFFFFFFFF);
    return location | (length << 32);
}
}  // namespace

TrackBlockRange SongTrack::trackBlockRange() const {
    const std::uint64_t w = blockRange_.load(std::memory_order_acquire);
    return {w & 0xFFFFFFFF, w >> 32};
}

void SongTrack::setTrackBlockRange(TrackBlockRange range) {
    const std::uint64_t w = packBlockRange(range);
    // The exchange stores and compares in one step, so setting the range already in force queues
    // no notice.
    if (blockRange_.exchange(w, std::memory_order_acq_rel) == w) return;
    postTrackNotice(liveId_, TrackNotice::BlockRangeChanged, 0);
}

// Flags and play state live in the same word and both threads change it, so single bits are
// changed atomically; a plain load and store could undo a state change made in between.
void SongTrack::clearStateFlags(std::uint32_t flags) { stateWord_.fetch_and(~flags, std::memory_order_acq_rel); }
void SongTrack::setStateFlags(std::uint32_t flags) { stateWord_.fetch_or(flags, std::memory_order_acq_rel); }

// ---- Holder ----

void SongTrack::holderAdd(const SongEventRef& e) {
    // The index is the slot the event is about to take, so it is read before the event is
    // appended.
    e->setHolderIndex(static_cast<std::int32_t>(holder_.size()));
    holder_.push_back(e);
}

// Fills the gap with the last entry instead of shifting the rest: removing slot 1 of 4 moves the
// event of slot 3 into slot 1. Holder order is therefore not playing order. The caller has checked
// that the event is held here and keeps its own reference, since this may drop the last one in the
// holder.
void SongTrack::holderRemove(SongEvent* e) {
    const auto i = static_cast<std::size_t>(e->holderIndex());
    e->setHolderIndex(-1);
    if (i + 1 != holder_.size()) {
        holder_[i] = std::move(holder_.back());
        holder_[i]->setHolderIndex(static_cast<std::int32_t>(i));
    }
    holder_.pop_back();
}

SongEventRef SongTrack::holderRef(SongEvent* e) const {
    // Our own holder's test, not an override's: a subclass may count events
    // that this holder does not own (the note-off track's pool).
    return SongTrack::containsEvent(e) ? holder_[static_cast<std::size_t>(e->holderIndex())] : SongEventRef{};
}

// The index alone proves nothing, since an event held by another track carries an index into that
// track's holder. Only the comparison with the slot's content decides.
bool SongTrack::containsEvent(const SongEvent* e) const {
    if (!e || e->holderIndex() < 0) return false;
    const auto i = static_cast<std::size_t>(e->holderIndex());
    return i < holder_.size() && holder_[i].get() == e;
}

// ---- Queries ----

bool SongTrack::isEmptyTrack() const {
    const SongEvent* first = chainStart_.nextEvent();
    // A track with nothing but its loop marker still counts as empty.
    if (first == loopStartEvent_.get()) first = first->nextEvent();
    return first == &chainEnd_;
}

std::uint32_t SongTrack::trackEndPositionTick() const {
    // This is where the last event begins; a note's length is not added. The loop marker counts
    // like any event when it stands last.
    const SongEvent* last = chainEnd_.prevEvent();
    return (!last || last == &chainStart_) ? 0 : last->positionTick();
}

void SongTrack::debugoutTrack() const {
    for (const SongEvent* e = &chainStart_; e; e = e->nextEvent()) e->debugout();
}

std::uint32_t SongTrack::SEQHashIndexFromTick(std::uint32_t tick) {
    // Ticks beyond the table share the last slot, which holds the chain end.
    return std::min<std::uint32_t>(tick / kTickIndexBucketTicks, kTickIndexSlots - 1);
}

// Finds the first event at or after pos. The argument from does not shorten the walk: it rejects
// positions before it and is itself the answer for its own tick. The search starts at the bucket
// of pos, moves on over empty buckets, and then steps along the chain, because a bucket's first
// event may still lie before pos.
SongEvent* SongTrack::SEQSeekEventAtPosition(std::uint32_t pos, SongEvent* from) const {
    if (!from) return nullptr;
    if (pos < from->positionTick()) return nullptr;
    if (pos == from->positionTick()) return from;
    std::uint32_t slot = SEQHashIndexFromTick(pos);
    SongEvent* e;
    while (!(e = tickIndexSlot(slot))) ++slot;  // the last slot always holds the chain end
    while (e && e->positionTick() < pos) e = e->nextEvent();
    return e;
}

// Finds the last event at or before pos. Links can be followed backwards but the index only finds
// forwards, so the search aims at the start of the next bucket and walks back from there. Coming
// from behind, it meets the last of several events on the same tick, which insertion relies on.
SongEvent* SongTrack::SEQReverseSeekEventAtPosition(std::uint32_t pos, SongEvent* from) const {
    if (!from) return nullptr;
    if (pos >= from->positionTick()) return from;
    const std::uint32_t target = SEQHashIndexFromTick(pos) * kTickIndexBucketTicks + kTickIndexBucketTicks;
    SongEvent* r = SEQSeekEventAtPosition(target, const_cast<ChainStartEvent*>(&chainStart_));
    while (r && pos < r->positionTick() && r != &chainStart_) r = r->prevEvent();
    return r;
}

std::optional<EventList> SongTrack::SEQEventsStartPositionOnMainThreadOnly(
    std::uint32_t start, std::uint32_t end, const std::function<bool(const SongEvent&)>& check) const {
    if (refusesMainThreadEdits()) return std::nullopt;
    // The range includes start and excludes end. An empty range gives an empty list, while no list
    // at all means the query was refused.
    if (start >= end) return EventList{};
    SongEvent* r = SEQSeekEventAtPosition(start, const_cast<ChainStartEvent*>(&chainStart_));
    if (!r || !r->isChained()) return std::nullopt;
    EventList list;
    for (SongEvent* e = r; e && e != &chainEnd_ && e->positionTick() < end; e = e->nextEvent()) {
        if (!check(*e)) continue;
        // The chain's own markers are not in the holder, so they yield no reference and drop out
        // here. The loop marker is held and has to be kept out by check where it is not wanted.
        if (SongEventRef ref = holderRef(e)) list.push_back(std::move(ref));
    }
    return list;
}

std::optional<EventList> SongTrack::SEQEventsOfEventTypeOnMainThreadOnly(SongEventType type, std::uint32_t start,
                                                                         std::uint32_t end) const {
    return SEQEventsStartPositionOnMainThreadOnly(start, end, [type](const SongEvent& e) {
        // Type 0 asks for events of every type except markers.
        return !e.isMarker() && (type == 0 || e.eventType() == type);
    });
}

std::optional<EventList> SongTrack::SEQEventsOfEventTypeOnMainThreadOnly(SongEventType type) const {
    // The end is exclusive, so one is added to include the last event: with it at 960 the range
    // ends at 961.
    return SEQEventsOfEventTypeOnMainThreadOnly(type, 0, trackEndPositionTick() + 1);
}

std::optional<EventList> SongTrack::SEQControlChangeEventsOfControlNumberOnMainThreadOnly(std::uint8_t number,
                                                                                          std::uint32_t start,
                                                                                          std::uint32_t end) const {
    return SEQEventsStartPositionOnMainThreadOnly(start, end, [number](const SongEvent& e) {
        return e.eventType() == kSongEventControlChange &&
               static_cast<const SongEventControlChange&>(e).number() == number;
    });
}

// ---- Tick index ----

bool SongTrack::SEQSetEventToHashTableOnMainThreadOnly(SongEvent* e) {
    // A cell points at the first chain event of its bucket. The event must already be linked,
    // since its place among events of the same tick is read from the chain.
    if (!e || isOwnMarker(e)) return false;
    const std::uint32_t b = SEQHashIndexFromTick(e->positionTick());
    if (b == 0) return true;
    if (b == kTickIndexSlots - 1) return false;
    std::atomic<SongEvent*>& cell = eventHashTable_[b];
    SongEvent* slot = cell.load(std::memory_order_acquire);
    if (!slot || slot->positionTick() > e->positionTick()) {
        cell.store(e, std::memory_order_release);
    } else if (slot->positionTick() == e->positionTick()) {
        // On equal ticks the new event may have gone in ahead of the cell's event because of its
        // priority. If walking back from that event meets it, it is the bucket's new first event.
        for (SongEvent* x = slot->prevEvent(); x && x->positionTick() == slot->positionTick(); x = x->prevEvent()) {
            if (x == e) {
                cell.store(e, std::memory_order_release);
                break;
            }
        }
    }
    return true;
}

bool SongTrack::SEQRemoveEventFromHashTableOnMainThreadOnly(SongEvent* e) {
    if (!e || isOwnMarker(e)) return false;
    const std::uint32_t b = SEQHashIndexFromTick(e->positionTick());
    if (b == 0) return true;
    if (b == kTickIndexSlots - 1) return false;
    // Runs while the event is still linked, because its successor takes over the cell. If the
    // successor belongs to another bucket, the cell becomes empty and searches pass over it.
    if (tickIndexSlot(b) == e) {
        SongEvent* n = e->nextEvent();
        eventHashTable_[b].store((n && SEQHashIndexFromTick(n->positionTick()) == b) ? n : nullptr,
                                 std::memory_order_release);
    }
    return true;
}

// ---- Fire pointer ----

namespace {
std::atomic<SongTrack::RenderStepHook> gRenderStepHook{nullptr};
}  // namespace

void SongTrack::setRenderStepHookForTesting(RenderStepHook hook) {
    gRenderStepHook.store(hook, std::memory_order_release);
}

void SongTrack::renderStep(RenderStep step) {
    if (RenderStepHook hook = gRenderStepHook.load(std::memory_order_relaxed)) hook(*this, step);
}

// Moves the pointer only if it still stands where the caller last saw it. False means the other
// thread moved it meanwhile, and that move is kept.
bool SongTrack::moveFirePointer(SongEvent* expected, SongEvent* desired) {
    return lastFired_.compare_exchange_strong(expected, desired, std::memory_order_seq_cst);
}

// True means that the pointer no longer stands on e, whichever thread moved it.
bool SongTrack::moveFirePointerOff(SongEvent* e, SongEvent* prev) {
    if (lastFired_.load(std::memory_order_seq_cst) != e) return true;
    // Losing the exchange means the render thread has just moved on past e.
    return moveFirePointer(e, prev) || lastFired_.load(std::memory_order_seq_cst) != e;
}

bool SongTrack::SEQSetLastFiredEvent(SongEvent* e) {
    if (!e || !e->isChained()) return false;
    lastFired_.store(e, std::memory_order_seq_cst);
    return true;
}

// Tells whether p stands behind f in the chain. The tick decides; on equal ticks p's predecessors
// are searched for f, so p must already be linked.
bool SongTrack::comesAfter(const SongEvent* p, const SongEvent* f) const {
    if (p->positionTick() != f->positionTick()) return p->positionTick() > f->positionTick();
    for (const SongEvent* x = p->prevEvent(); x && x->positionTick() == p->positionTick(); x = x->prevEvent()) {
        if (x == f) return true;
    }
    return false;
}

// ---- Editing ----

bool SongTrack::SEQInsertEventOnMainThreadOnly(const SongEventRef& ref, bool notify) {
    SongEvent* p = ref.get();
    if (!p) return false;
    SongTrackDelegate* d = delegate();
    if (holder_.size() >= kTrackEventCapacity) {
        if (d && d->respondsToTrackDidFailWithError()) d->trackDidFailWithError(*this, kTrackErrorEventLimit);
        return false;
    }
    // Chain markers never move between chains, and only our own loop marker goes in.
    const SongEventType type = p->eventType();
    if (type == kSongEventChainStart || type == kSongEventChainEnd) return false;
    if (type == kSongEventLoopStart && p != loopStartEvent_.get()) return false;
    const std::uint32_t t = p->positionTick();
    if (t >= trackTickLengthMax_) return false;
    // An event already in this track is taken out and placed anew, which also puts it right after
    // a change of its position.
    if (p->isChained()) {
        // Chained in another track: taking it from there would corrupt that chain.
        if (!containsEvent(p)) return false;
        SongEventRef keep = ref;
        if (!SEQRemoveEventOnMainThreadOnly(keep, notify)) return false;
    }

    SongEvent* q;
    SongEvent* last = chainEnd_.prevEvent();
    SongEvent* loop = loopStartEvent_.get();
    // All three ways give the last event at or before t; the first two only spare the search.
    if (last && t >= last->positionTick()) {
        q = last;  // appending: recording and loading
    } else if (containsEvent(loop) && loop->positionTick() <= t && loop->nextEvent() &&
               t < loop->nextEvent()->positionTick()) {
        q = loop;
    } else {
        q = SEQReverseSeekEventAtPosition(t, &chainEnd_);
    }
    // Within one tick higher priorities come first. With priorities 7 and 3 on the tick, a new
    // event of priority 5 steps back over the 3 and goes in after the 7. Events of equal priority
    // keep the order of insertion because the comparison is strict.
    while (q && q != &chainStart_ && q->positionTick() == t && q->eventOrderPriority() < p->eventOrderPriority()) {
        q = q->prevEvent();
    }
    if (!q) return false;
    // Set before linking, since the render thread can reach the event as soon as it is in the
    // chain.
    p->SEQSetTrack(this);
    q->chainEventToNext(p);

    // An event inserted behind the play position counts as passed.
    SongEvent* f = lastFired_.load(std::memory_order_seq_cst);
    if (!f || !f->isChained()) {
        moveFirePointer(f, p);
    } else if (f->positionTick() <= t && t < trackPositionTick() && comesAfter(p, f)) {
        moveFirePointer(f, p);
    }
    SEQSetEventToHashTableOnMainThreadOnly(p);
    holderAdd(ref);
    if (notify && d) d->trackDidAddEvent(*this, *p);
    return true;
}

// The fire pointer leaves the event before the links go, since the render thread looks for its
// next event from the pointer. The index is updated in between because it still needs the links.
// The second look at the pointer is the counterpart of the render thread's own check after each
// step.
bool SongTrack::removeFromChain(SongEvent* e) {
    SongEvent* prev = e->prevEvent();
    if (!prev || !e->nextEvent()) return false;
    if (!moveFirePointerOff(e, prev)) return false;
    if (!SEQRemoveEventFromHashTableOnMainThreadOnly(e)) return false;
    e->unchain();
    // The render thread may have stepped onto e just before it left.
    if (lastFired_.load(std::memory_order_seq_cst) == e) moveFirePointer(e, prev);
    return true;
}

bool SongTrack::SEQRemoveEventOnMainThreadOnly(const SongEventRef& ref, bool notify) {
    SongEvent* e = ref.get();
    if (!e || isOwnMarker(e) || !containsEvent(e)) return false;
    SongEventRef keep = ref;  // `ref` may be the holder's own slot
    if (!removeFromChain(e)) return false;
    // The delegate is told while the holder still lists the event, though it has already left the
    // chain.
    if (SongTrackDelegate* d = delegate(); notify && d) d->trackDidRemoveEvent(*this, *e);
    holderRemove(e);
    return true;
}

// Both collection removals notify each removal, whatever the flag says.
bool SongTrack::SEQRemoveEventsOnMainThreadOnly(const EventList& events, bool) {
    if (events.empty() || refusesMainThreadEdits()) return false;
    bool ok = true;
    // Removal is tried for each event even after one has failed; the result only tells whether all
    // succeeded.
    for (const auto& e : events) ok = SEQRemoveEventOnMainThreadOnly(e, true) && ok;
    return ok;
}

bool SongTrack::SEQRemoveAllEventsOnMainThreadOnlyNotifyingToDelegate(bool) {
    if (refusesMainThreadEdits()) return false;
    EventList all;
    // The events are gathered first, because removing one clears the links this walk follows. The
    // loop marker stays, so the loop setting survives emptying the track.
    for (SongEvent* e = chainStart_.nextEvent(); e && e != &chainEnd_; e = e->nextEvent()) {
        if (e != loopStartEvent_.get()) all.push_back(holderRef(e));
    }
    bool ok = true;
    for (const auto& e : all) ok = SEQRemoveEventOnMainThreadOnly(e, true) && ok;
    return ok;
}

bool SongTrack::SEQMoveEventOnMainThreadOnly(const SongEventRef& ref, std::uint32_t toPosition, bool notify) {
    SongEvent* e = ref.get();
    if (!e || e->isMarker() || e->songTrack() != this) return false;
    const std::uint32_t from = e->positionTick();
    if (from == toPosition || from >= trackTickLengthMax_) return false;
    // Checked before the event leaves the chain, so a refused move loses nothing.
    if (toPosition >= trackTickLengthMax_) return false;
    SongEventRef keep = ref;
    // The inner removal and insertion stay silent, so the delegate hears of one move and not of a
    // removal and an addition.
    if (containsEvent(e) && !SEQRemoveEventOnMainThreadOnly(keep, false)) return false;
    // The position changes only outside the chain: both the sort order and the index bucket depend
    // on it. If the insertion fails, the event goes back to its old tick.
    e->SEQSetPosition(toPosition);
    if (!SEQInsertEventOnMainThreadOnly(keep, false)) {
        e->SEQSetPosition(from);
        SEQInsertEventOnMainThreadOnly(keep, false);
        return false;
    }
    if (SongTrackDelegate* d = delegate(); notify && d) d->trackDidMoveEvent(*this, *e, from);
    return true;
}

bool SongTrack::SEQInsertEventsOnMainThreadOnly(const EventList& events, bool notify) {
    if (events.empty() || refusesMainThreadEdits()) return false;
    const std::uint32_t pos = trackPositionTick();
    SongEvent* noted = lastFired_.load(std::memory_order_seq_cst);
    lastFired_.store(&chainEnd_, std::memory_order_seq_cst);  // parked: the render thread fires nothing meanwhile
    bool ok = true;
    for (const auto& e : events) ok = SEQInsertEventOnMainThreadOnly(e, notify) && ok;
    // The play position may have advanced while the pointer was parked. The pointer then goes to
    // the event before the first one at or after the present position: with events at 40, 70 and
    // 100 and the position at 100, it stands on 70 and 100 is next.
    const std::uint32_t now = trackPositionTick();
    SongEvent* restore;
    if (now == pos && noted && noted->isChained() && noted->positionTick() == pos) {
        restore = noted;
    } else {
        SongEvent* r = SEQSeekEventAtPosition(now, &chainStart_);
        restore = (!r || r == &chainStart_) ? &chainStart_ : r->prevEvent();
    }
    lastFired_.store(restore ? restore : &chainStart_, std::memory_order_seq_cst);
    return ok;
}

// ---- Transport (main thread) ----

bool SongTrack::SEQIsLoopOn() const { return canTrackLoop() && loopStartEvent_ && loopStartEvent_->isChained(); }

// The loop is on when its marker is in the chain, so switching means inserting or removing the
// marker. Neither is reported as an event change.
bool SongTrack::SEQEnableLoopOnMainThreadOnly(bool on) {
    if (SEQIsLoopOn() == on) return true;
    if (!loopStartEvent_) return false;
    return on ? SEQInsertEventOnMainThreadOnly(loopStartEvent_, false)
              : SEQRemoveEventOnMainThreadOnly(loopStartEvent_, false);
}

bool SongTrack::SEQSetLoopStartPositionOnMainThreadOnly(std::uint32_t start, std::uint32_t end) {
    // A marker there could never go into the chain: refused whether or not the loop is on.
    if (start >= end || start >= trackTickLengthMax_) return false;
    LoopStartEvent* loop = loopStartEvent_.get();
    // A chained marker moves only out of the chain.
    if (start != loop->positionTick() && containsEvent(loop)) {
        if (!SEQRemoveEventOnMainThreadOnly(loopStartEvent_, false)) return false;
        loop->SEQSetLoopRange(start, end - start);
        return SEQInsertEventOnMainThreadOnly(loopStartEvent_, false);
    }
    // With an unchanged start the marker keeps its place even if the end moves, because the chain
    // is sorted by the start alone.
    loop->SEQSetLoopRange(start, end - start);
    return true;
}

bool SongTrack::SEQSeekTrackPositionOnMainThreadOnly(std::uint32_t pos) {
    // The pointer has to stand just before the first event at or after pos, so that an event
    // exactly there still plays. With events at 0, 480 and 960, a seek to 480 leaves the pointer
    // on the event at 0.
    SongEvent* f = &chainStart_;
    if (pos != 0) {
        SongEvent* r = SEQSeekEventAtPosition(pos, &chainStart_);
        if (!r || !r->isChained()) return false;
        if (r != &chainStart_) f = r->prevEvent();
    }
    const std::uint32_t old = trackPositionTick();
    SEQSetTrackPosition(pos);
    lastFired_.store(f, std::memory_order_seq_cst);
    const TrackBlockRange range = trackBlockRange();
    // A seek inside the block announces the block again, but the setup is due only when coming
    // from outside. For a block of 480 ticks from 960, going from 100 to 1000 requests both, while
    // going from 1000 to 1200 requests the announcement alone.
    if (trackState() == kTrackStatePlaying && range.contains(pos)) {
        setStateFlags(kNotifyEnterFlag);
        if (!range.contains(old)) {
            if (isTrackChEnabled()) setStateFlags(kSetupFlag);
            else clearStateFlags(kSetupFlag);
        }
    }
    return true;
}

void SongTrack::SEQStartTrackOnMainThreadOnlyWithTimingTick(std::uint32_t grid) {
    if (trackState() == kTrackStatePlaying) return;
    if (grid == 0 || trackPositionTick() % grid == 0) {
        SEQSetTrackState(kTrackStatePlaying, false);
    } else {
        // The grid is stored before the state, so the render thread finds the right grid once it
        // sees the waiting state.
        transitionTick_.store(grid, std::memory_order_relaxed);
        SEQSetTrackState(kTrackStateWaitingToStart, false);
    }
}

bool SongTrack::SEQResumeTrackOnMainThreadOnly() {
    // Only calls off a stop that is still pending; in any other state nothing changes and the
    // result is false.
    return SEQChangeTrackStateFrom(kTrackStateWaitingToStop, kTrackStatePlaying, false);
}

void SongTrack::SEQStopTrackOnMainThreadOnlyWithTimingTick(std::uint32_t grid) {
    const TrackState s = trackState();
    if (s == kTrackStateStopped) return;
    // A track still waiting to start has nothing to finish, so it stops at once. Otherwise a stop
    // at 1000 with a grid of 480 takes effect at 1440.
    if (s == kTrackStateWaitingToStart || grid == 0 || trackPositionTick() % grid == 0) {
        SEQSetTrackState(kTrackStateStopped, false);
    } else {
        transitionTick_.store(grid, std::memory_order_relaxed);
        SEQSetTrackState(kTrackStateWaitingToStop, false);
    }
}

// ---- Either thread ----

void SongTrack::SEQSetTrackState(TrackState state, bool automatically) {
    // State and entry flags are swapped in as one word, so the render thread cannot see a playing
    // track without the flags that belong to it. When another change gets in between, the exchange
    // reloads the word and the flags are worked out again.
    std::uint32_t w = stateWord_.load(std::memory_order_acquire);
    for (;;) {
        if (static_cast<TrackState>(w & kStateMask) == state) return;
        std::uint32_t next = (w & ~kStateMask) | static_cast<std::uint32_t>(state);
        if (state == kTrackStatePlaying && trackBlockRange().contains(trackPositionTick())) {
            next |= kNotifyEnterFlag;
            next = isTrackChEnabled() ? (next | kSetupFlag) : (next & ~kSetupFlag);
        }
        if (stateWord_.compare_exchange_weak(w, next, std::memory_order_acq_rel)) break;
    }
    if (state == kTrackStateStopped) {
        // Notes already sent still wait for their note-offs, so stopping asks the note delegate to
        // end them.
        if (SongTrackNoteDelegate* nd = noteOnDelegate()) nd->trackCleanupSound(*this);
    }
    SEQNotifyTrackState(trackState(), automatically);
}

// Unlike SEQSetTrackState, this gives up when the state is no longer the expected one. A track the
// main thread has just stopped is thus not started by a grid point the render thread reaches at
// the same moment.
bool SongTrack::SEQChangeTrackStateFrom(TrackState from, TrackState to, bool automatically) {
    std::uint32_t w = stateWord_.load(std::memory_order_acquire);
    for (;;) {
        if (static_cast<TrackState>(w & kStateMask) != from) return false;
        std::uint32_t next = (w & ~kStateMask) | static_cast<std::uint32_t>(to);
        // Only a track that was silent enters its block and sends its setup;
        // one that kept sounding (waiting to stop) goes on as it was.
        const bool wasSilent = from == kTrackStateStopped || from == kTrackStateWaitingToStart;
        if (to == kTrackStatePlaying && wasSilent && trackBlockRange().contains(trackPositionTick())) {
            next |= kNotifyEnterFlag;
            next = isTrackChEnabled() ? (next | kSetupFlag) : (next & ~kSetupFlag);
        }
        if (stateWord_.compare_exchange_weak(w, next, std::memory_order_acq_rel)) break;
    }
    if (to == kTrackStateStopped) {
        if (SongTrackNoteDelegate* nd = noteOnDelegate()) nd->trackCleanupSound(*this);
    }
    SEQNotifyTrackState(to, automatically);
    return true;
}

void SongTrack::SEQSetTrackPosition(std::uint32_t pos) {
    // A position at or past the limit is ignored, and the track stays at its old tick.
    if (pos >= trackTickLengthMax_) return;
    position_.store(pos, std::memory_order_release);
}

void SongTrack::SEQNotifyTrackState(TrackState state, bool automatically) {
    // Called straight on the thread that changed the state, which is the render thread when a grid
    // point is reached. Operation notices go through the queue instead.
    if (SongTrackDelegate* d = delegate()) d->trackDidChangeTrackState(*this, state, automatically);
}

void SongTrack::SEQNotifyTrackOperation(std::int32_t operation) {
    postTrackNotice(liveId_, TrackNotice::Operation, operation);
}

void SongTrack::notifyCurrentTrackStateToDelegate() { SEQNotifyTrackState(trackState(), false); }

// ---- Render thread ----

void SongTrack::SEQProceedTrackTimerForOneTickOnSeqThreadOnly() {
    // One call plays the ticks from pos up to but not including next. A pending start or stop is
    // settled first, then entry and setup are reported, then events fire, and a loop jump comes
    // last. Entry and setup thus precede the block's first events.
    const std::uint32_t pos = trackPositionTick();
    const std::uint32_t next = pos + 1;
    const TrackState s = trackState();
    if (s == kTrackStateWaitingToStart || s == kTrackStateWaitingToStop) {
        const std::uint32_t grid = transitionTick_.load(std::memory_order_relaxed);
        if (grid == 0 || pos % grid == 0) {
            SEQChangeTrackStateFrom(s, s == kTrackStateWaitingToStart ? kTrackStatePlaying : kTrackStateStopped, false);
        }
    }
    LoopStartEvent* loop = loopStartEvent_.get();
    const LoopRange loopRange = loop->SEQLoopRange();
    // The loop end is exclusive: for a loop from 0 to 1920, the call at 1919 still fires the
    // events there and then jumps to 0, so an event at 1920 does not play.
    const bool jumpsBack = SEQIsLoopOn() && loopRange.end() == next;
    const TrackBlockRange range = trackBlockRange();
    // Read only now, since the state change above may have added flags.
    std::uint32_t w = stateWord();
    // At next == location the block's first tick is due in the following call. When the loop
    // jumps, the track does not arrive there, so no entry is noted.
    if ((w & kStateMask) == kTrackStatePlaying && !(w & kNotifyEnterFlag) && next == range.location && !jumpsBack) {
        setStateFlags(kNotifyEnterFlag);
        w = stateWord();
    }
    SongTrackDelegate* d = delegate();
    // The flag stays set until the position is inside the block, so a request made earlier is not
    // lost.
    if ((w & kNotifyEnterFlag) && range.contains(next)) {
        if (d) d->trackDidEnterTrackBlockRange(*this, range);
        clearStateFlags(kNotifyEnterFlag);
    }
    if ((w & kSetupFlag) && range.contains(next)) {
        if (d && isTrackChEnabled()) d->trackSendSetupEvents(*this, trackCh());
        clearStateFlags(kSetupFlag);
    }
    SEQFireEventsUntilPositionOnSeqThreadOnly(next);
    // Asked again because the main thread may have switched the loop off while the events fired.
    if (jumpsBack && SEQIsLoopOn()) {
        // Comes before the jump so that a one-shot track stops at the loop's end.
        SEQTrackWillGoBackToLoopStartFromEnd();
        SEQSetTrackPosition(loopRange.start);
        // The marker and everything after it play again.
        if (SongEvent* before = loop->prevEvent()) {
            SongEvent* f = lastFired_.load(std::memory_order_seq_cst);
            renderStep(RenderStep::LoopJumpReadBefore);
            // `before` may be leaving the chain right now: then stand on the
            // marker's new predecessor instead of an unchained event.
            if (moveFirePointer(f, before) && !before->prevEvent()) {
                if (SongEvent* now = loop->prevEvent()) moveFirePointer(before, now);
            }
        }
        SEQTrackDidGoBackToLoopStartFromEnd();
    }
    settleFirePointerOnSeqThreadOnly();
}

// The moves above each step onto an event read a moment earlier. The main
// thread takes the pointer off an event it unchains only when the pointer
// already stands there, so two removals inside that moment (the event and
// then its neighbour we step back to) can leave the pointer on an event that
// is gone once this tick ends. Before the tick ends the pointer must stand on
// a chained event: every move here lands on one the main thread will see when
// it unchains it, since it reads the pointer after unlinking.
void SongTrack::settleFirePointerOnSeqThreadOnly() {
    for (int attempt = 0;; ++attempt) {
        SongEvent* f = lastFired_.load(std::memory_order_seq_cst);
        if (f && f->isChained()) return;
        // The last event behind the play position counts as passed, as if the
        // pointer had never left the chain; the chain start after repeated
        // losses (it never leaves the chain).
        SongEvent* to = &chainStart_;
        // Each attempt can lose against another move by the main thread, hence the limit on
        // searching.
        if (attempt < 2) {
            const std::uint32_t pos = trackPositionTick();
            for (SongEvent* n = to->nextEvent(); n && n != &chainEnd_ && n->positionTick() < pos; n = n->nextEvent()) {
                to = n;
            }
        }
        moveFirePointer(f, to);
    }
}

bool SongTrack::SEQFireEventsUntilPositionOnSeqThreadOnly(std::uint32_t next) {
    SongEvent* f = lastFired_.load(std::memory_order_seq_cst);
    if (!f || !f->isChained()) {
        moveFirePointer(f, &chainStart_);
        f = lastFired_.load(std::memory_order_seq_cst);
    }
    // The position advances before the events fire, and also when none can. An event the main
    // thread inserts on the tick being played then counts as passed and is not fired by a later
    // call.
    SEQSetTrackPosition(next);
    // The pointer lies ahead of the position, as when a bulk insertion has parked it on the chain
    // end.
    if (!f || next < f->positionTick()) return false;
    SongEvent* cur = f;
    for (;;) {
        SongEvent* nxt = cur->nextEvent();
        if (!nxt) break;
        const std::uint32_t tick = nxt->positionTick();
        if (tick >= next) break;
        renderStep(RenderStep::FireReadNext);
        // Each step is an exchange from where we stood: when the main thread
        // moved the pointer meanwhile, its move wins and we go on next tick.
        if (!moveFirePointer(cur, nxt)) break;
        // The check comes after the move on purpose. The main thread unlinks first and then reads
        // the pointer, so at least one side notices when an event is stepped onto while it leaves.
        if (!nxt->prevEvent()) {  // nxt is leaving the chain right now
            renderStep(RenderStep::FireSawNextLeave);
            moveFirePointer(nxt, cur);
            break;
        }
        // How many ticks too late the event plays: with next at 101, an event at 100 gives 0 and
        // one at 97 gives 3. The result is capped to fit 16 bits.
        const std::uint32_t late = next - tick - 1;
        SongEvent* ret = SEQFireEventOnSeqThreadOnly(nxt, static_cast<std::uint16_t>(std::min<std::uint32_t>(late, 0xFFFF)));
        // The walk goes on from the event handed back, so the pointer has to stand there too; if
        // that move is lost, the rest waits for the next tick.
        if (ret != nxt && lastFired_.load(std::memory_order_seq_cst) != ret && !moveFirePointer(nxt, ret)) break;
        cur = ret;
    }
    return true;
}

// The fire pointer passes events whether or not they sound. A stopped track, or an event outside
// the block, stays silent here without being left behind to play later.
SongEvent* SongTrack::SEQFireEventOnSeqThreadOnly(SongEvent* e, std::uint16_t delayTick) {
    const TrackState s = trackState();
    if ((s == kTrackStatePlaying || s == kTrackStateWaitingToStop) && trackBlockRange().contains(e->positionTick())) {
        e->SEQFireEventWithDelayTick(delayTick);
    }
    return e;
}

bool SongTrack::SEQSetMuteOnSeqThreadOnly(bool mute) {
    if (isMute() == mute) return true;
    isMute_.store(mute, std::memory_order_relaxed);
    if (mute) {
        // Only muting has notes to end; unmuting just lets later ones through.
        if (SongTrackNoteDelegate* nd = noteOnDelegate()) nd->trackCleanupSound(*this);
    }
    SEQNotifyTrackOperation(mute ? kTrackOperationMuted : kTrackOperationUnmuted);
    return true;
}

void SongTrack::SEQCleanupControlChangeForSeqThreadOnly() {
    // These are the sustain, sostenuto and soft pedals, which would keep affecting the sound after
    // the track falls silent. A pedal is released only if the last value sent was not 0, and on
    // the channel that value went to.
    for (std::uint8_t n : {64, 66, 67}) {
        const std::uint16_t entry = sentCcBuf_[n];
        if ((entry & 0x7F) == 0) continue;
        SEQSendControlChangeCh(static_cast<std::uint8_t>((entry >> 8) & 0x0F), n, 0, 0);
        sentCcBuf_[n] = 0;
    }
}

void SongTrack::SEQDidStopSequencerOnSeqThread() {
    // The track's own state is left as it is; only its sounding notes are ended.
    if (trackState() == kTrackStateStopped) return;
    if (SongTrackNoteDelegate* nd = noteOnDelegate()) nd->trackCleanupSound(*this);
}

void SongTrack::SEQTrackWillGoBackToLoopStartFromEnd() {
    // A one-shot track ends at its first loop end, reported as an automatic stop.
    const TrackState s = trackState();
    if (isOneShopPlay() && (s == kTrackStatePlaying || s == kTrackStateWaitingToStop)) {
        SEQSetTrackState(kTrackStateStopped, true);
    }
}

void SongTrack::SEQTrackDidGoBackToLoopStartFromEnd() {
    const TrackBlockRange range = trackBlockRange();
    const LoopRange loop = loopStartEvent_->SEQLoopRange();
    // Reports the entry that the tick function leaves out on a jump. For a block from 0 to 960 and
    // a loop from 0 to 1920, the end lies outside and the start inside, so the block is entered
    // anew. With both inside, the track never left it.
    if (!range.contains(loop.end()) && range.contains(loop.start)) {
        if (SongTrackDelegate* d = delegate()) d->trackDidEnterTrackBlockRange(*this, range);
    }
}

// ---- Messages of firing events ----

void SongTrack::SEQSendNoteOnCh(std::uint8_t ch, std::uint8_t note, std::uint8_t velocity, std::uint16_t gateTime,
                                std::uint32_t eventTag) {
    // The order matters. The note delegate first ends a note still sounding on the same key, then
    // the new one goes out, and only then is its note-off scheduled. Scheduled earlier, the new
    // note-off could be mixed up with that of the old note.
    if (SongTrackNoteDelegate* nd = noteOnDelegate()) nd->trackWillSendNoteOn(*this, ch, note);
    if (SongTrackDelegate* d = delegate()) d->trackSendNoteOnCh(*this, ch, note, velocity, gateTime, eventTag);
    if (SongTrackNoteDelegate* nd = noteOnDelegate()) nd->trackDidSendNoteOn(*this, ch, note, velocity, gateTime, eventTag);
}

void SongTrack::SEQSendControlChangeCh(std::uint8_t ch, std::uint8_t number, std::uint8_t value,
                                       std::uint32_t eventTag) {
    if (SongTrackDelegate* d = delegate()) d->trackSendControlChangeCh(*this, ch, number, value, eventTag);
    // Remembers the channel in the high byte and the value in the low byte for the later clean-up:
    // channel 2 with value 127 is kept as 0x027F. Only the last message for a controller number is
    // kept.
    sentCcBuf_[number & 0x7F] = static_cast<std::uint16_t>((ch << 8) | value);
}

void SongTrack::SEQSendPitchBendCh(std::uint8_t ch, std::uint8_t lsb, std::uint8_t msb, std::uint32_t eventTag) {
    if (SongTrackDelegate* d = delegate()) d->trackSendPitchBendCh(*this, ch, lsb, msb, eventTag);
}

void SongTrack::SEQSendProgramChangeCh(std::uint8_t ch, std::uint8_t number, std::uint32_t eventTag) {
    if (SongTrackDelegate* d = delegate()) d->trackSendProgramChangeCh(*this, ch, number, eventTag);
}

// Does nothing here: the note-offs of a track's notes are scheduled on the sequence's note-off
// track.
void SongTrack::SEQSendNoteOffCh(std::uint8_t, std::uint8_t, std::uint32_t) {}

}  // namespace nw::sequencer
