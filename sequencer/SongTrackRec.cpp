/*
 * Records incoming MIDI into the track while it plays, and can replace older events as they come
 * up. Arming on the main thread makes every event and list a take will need, so the render thread
 * only draws from them. The state then runs from standby to recording, perhaps through a requested
 * stop, and back to off, which returns the chain and take sets to the main thread. Notes wait
 * until their note-off gives them a length, while controllers and pitch bends go in at once. A
 * pass counter, stamped on recorded events, decides which ones play, stay silent or may be
 * replaced.
 */
#include "sequencer/SongTrackRec.h"

#include <algorithm>

#include "platform/dispatch/Dispatch.h"
#include "sequencer/EventPool.h"
#include "sequencer/LiveRegistry.h"
#include "sequencer/Quantize.h"

namespace nw::sequencer {

SongTrackRec::SongTrackRec(const EventList& events) : SongTrack(events) {}

SongTrackRec::~SongTrackRec() = default;

// ---- Options ----

void SongTrackRec::setReplaceAllCC(bool on) {
    for (auto& r : replaceCC_) r.store(on, std::memory_order_relaxed);
}

void SongTrackRec::setReplaceAll(bool on) {
    replaceNote_.store(on, std::memory_order_relaxed);
    replacePB_.store(on, std::memory_order_relaxed);
    setReplaceAllCC(on);
}

// ---- Take sets ----

bool SongTrackRec::FixedList::takeOut(const SongEvent* e, FixedList& to) {
    // Removal does not keep the order: the last entry fills the gap, so [A, B, C] without A
    // becomes [C, B].
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].get() != e) continue;
        // The destination has room for every entry any take set can hold.
        to.push(std::move(items[i]));
        if (i + 1 != items.size()) items[i] = std::move(items.back());
        items.pop_back();  // a moved-from (empty) pointer: nothing is released here
        return true;
    }
    return false;
}

// Empty during a take, because the render thread is then changing the list; otherwise the caller
// gets its own copy.
EventList SongTrackRec::lastRecAddedEvents() const { return isTakeActive() ? EventList{} : added_.items; }
EventList SongTrackRec::lastRecRemovedEvents() const { return isTakeActive() ? EventList{} : removed_.items; }

// Drops unused reserve events, refused events and notes still waiting. added_ and removed_ are
// kept, so the last take's results can still be asked for until the next arming.
void SongTrackRec::releaseTakeLeftoversOnMainThreadOnly() {
    if (isTakeActive()) return;
    for (Reserve* r : {&noteReserve_, &ccReserve_, &pbReserve_}) {
        r->events.clear();
        r->next = 0;
    }
    letGo_.items.clear();
    waitingNotes_.items.clear();
}

// ---- Arming and stopping (main thread) ----

bool SongTrackRec::SEQStartRecTrackOnMainThreadOnlyWithRecOptionFlag(std::int32_t flags) {
    if (isTakeActive()) return false;
    // The last take's sets are released here, on the main thread; the new
    // ones get their full room so the render thread never grows them.
    releaseTakeLeftoversOnMainThreadOnly();
    waitingNotes_.prepare(kWaitingNoteCapacity);
    added_.prepare(kTakeSetCapacity);
    removed_.prepare(kTakeSetCapacity);
    // Takes in refused events and those taken back out of added_, so that the render thread does
    // not drop the last reference to one. It needs more room than a single take set.
    letGo_.prepare(2 * kTakeSetCapacity + kWaitingNoteCapacity);
    // A take adds at most a take set's worth of events of any one kind.
    for (Reserve* r : {&noteReserve_, &ccReserve_, &pbReserve_}) r->events.reserve(kTakeSetCapacity);
    // Each kind gets a full set, since the mix of a take is not known beforehand. 8192 is the
    // centre of MIDI's 14-bit pitch bend range; recording overwrites it.
    for (std::size_t i = 0; i < kTakeSetCapacity; ++i) {
        noteReserve_.events.push_back(makeEvent<SongEventNoteOn>());
        ccReserve_.events.push_back(makeEvent<SongEventControlChange>());
        pbReserve_.events.push_back(makeEvent<SongEventPitchBend>(0, std::uint16_t{8192}));
    }
    reserveHolderRoom(kTakeSetCapacity);
    recOptionFlag_.store(flags, std::memory_order_relaxed);
    // Marks the line between old and new: events tagged below this value predate the take and may
    // be replaced.
    recCounterWhenRecStart_.store(recCounter(), std::memory_order_relaxed);
    // The state changes last, so that the render thread cannot start the take before its lists and
    // reserves are ready.
    SEQSetRecState(kRecStateStandby, false);
    return true;
}

bool SongTrackRec::SEQStopRecTrackOnMainThreadOnly() {
    RecState s = recTrackState();
    for (;;) {
        // Tested again after each failed exchange, which reloads s. A track that is off or already
        // stopping returns false.
        if (s != kRecStateStandby && s != kRecStateRecording) return false;
        // Loses to the render thread ending the take meanwhile.
        if (recState_.compare_exchange_weak(s, kRecStateStopRequested, std::memory_order_acq_rel)) break;
    }
    postRecState(kRecStateStopRequested, false);
    // Events of the current pass no longer match the counter, so SEQFireEventOnSeqThreadOnly stops
    // holding them back.
    recCounter_.fetch_add(1, std::memory_order_relaxed);
    return true;
}

// Runs the callback at once if no take is active; otherwise deliverRecState runs it once the state
// is off. There is one slot, so a second call during the take replaces the first callback.
void SongTrackRec::whenTakeEndedOnMainThreadOnly(std::function<void()> done) {
    if (!isTakeActive()) {
        done();
        return;
    }
    takeEndedWaiter_ = std::move(done);
    // The take may have ended between the test above and storing the waiter,
    // its report already queued: that report runs the waiter.
}

// ---- State ----

void SongTrackRec::SEQSetRecState(RecState state, bool automatically) {
    // Setting the state it already holds sends no report.
    if (recState_.exchange(state, std::memory_order_acq_rel) == state) return;
    postRecState(state, automatically);
}

void SongTrackRec::deliverRecState(std::uint64_t trackId, bool automatically) {
    // Looked up by id because the track may be destroyed while the report is queued; the report is
    // then dropped.
    auto* t = static_cast<SongTrackRec*>(LiveRegistry<SongTrack>::find(trackId));
    if (!t) return;
    // Reports the state the track holds now, as the delegate sees it.
    const RecState now = t->recTrackState();
    if (SongTrackDelegate* d = t->delegate(); d && d->respondsToRecTrackDidChangeRecState()) {
        d->recTrackDidChangeRecState(*t, now, automatically);
    }
    if (now == kRecStateOff && t->takeEndedWaiter_) {
        // Moved out and cleared before the call, so the callback can store a new waiter without
        // losing it and a later report does not run it twice.
        auto done = std::move(t->takeEndedWaiter_);
        t->takeEndedWaiter_ = nullptr;
        done();
    }
}

// A refused render-thread report is counted by the dispatch layer; the state
// itself stays readable.
void SongTrackRec::postRecState(RecState, bool automatically) {
    const std::uint64_t id = liveId();
    if (dispatch::isRenderThread()) {
        dispatch::postFromRenderThread([id, automatically] { deliverRecState(id, automatically); });
    } else {
        dispatch::mainQueue()->async([id, automatically] { deliverRecState(id, automatically); });
    }
}

// ---- Message takers ----

std::uint32_t SongTrackRec::totalTick() const {
    SongTrackDataSource* s = dateSource();
    // With no data source all times are 0, and a recorded note then gets the shortest gate time,
    // 1.
    return s ? s->totalProceededTick() : 0;
}

bool SongTrackRec::SEQRecordMidiMessageOnMainThreadOnly(const std::uint8_t* bytes, std::uint8_t length,
                                                        std::uint32_t eventTag) {
    if (!bytes || length == 0 || recTrackState() == kRecStateOff) return false;
    const std::uint8_t status = bytes[0];
    // Refuses system messages and data that starts without a status byte, so running status is not
    // understood here.
    if (status >= 0xF0 || status < 0x80) return false;
    auto data = [&](std::uint8_t i) -> std::uint8_t { return i < length ? bytes[i] & 0x7F : 0; };
    // The channel in the low four bits is ignored: 0x93 is handled as 0x90. Key pressure, program
    // change and channel pressure fall to the default and are refused.
    switch (status & 0xF0) {
        case 0x80: return length >= 2 && SEQRecNoteOffOnMainThreadOnly(data(1), eventTag);
        case 0x90:
            if (length < 3) return false;
            // MIDI treats a note-on with velocity 0 as a note-off.
            return data(2) == 0 ? SEQRecNoteOffOnMainThreadOnly(data(1), eventTag)
                                : SEQRecNoteOnOnMainThreadOnly(data(1), data(2), eventTag);
        case 0xB0: return length >= 3 && SEQRecControlChangeOnMainThreadOnly(data(1), data(2), eventTag);
        case 0xE0: return length >= 3 && SEQRecPitchBendLsbOnMainThreadOnly(data(1), data(2), eventTag);
        default: return false;
    }
}

bool SongTrackRec::SEQRecNoteOnOnMainThreadOnly(std::uint8_t note, std::uint8_t velocity, std::uint32_t) {
    const RecState s = recTrackState();
    if (!isRecNote() || (s != kRecStateRecording && s != kRecStateStandby)) return false;
    // Lets a note struck slightly early, still in the pre-count, be taken in standby; with more
    // ticks remaining than the limit it is refused.
    const std::uint32_t pre = preCountTick();
    if (pre > kPreCountAcceptTicks || velocity == 0) return false;
    if (s == kRecStateRecording && (recOptionFlag() & kRecOptionOneLoop)) {
        // Signed 64-bit, so a position past the loop end gives a negative number rather than
        // wrapping. With the end at 960, the position at 955 and a stored offset of 10, 5 ticks
        // are left and the note is refused.
        const std::int64_t left = std::int64_t{loopEndPositionTick()} - trackPositionTick();
        if (left < recStartOffsetTick_.load(std::memory_order_relaxed)) return false;
    }
    // Checked before drawing from the reserve, so a refusal costs no event and the list does not
    // grow past the room made at arming.
    if (waitingNotes_.items.size() == waitingNotes_.items.capacity()) return false;
    SongEventRef e = noteReserve_.take();
    if (!e) return false;
    recStartOffsetTick_.store(static_cast<std::uint16_t>(pre), std::memory_order_relaxed);
    auto& n = static_cast<SongEventNoteOn&>(*e);
    n.SEQSetPosition(trackPositionTick());
    n.setNote(note & 0x7F, velocity, 0);
    n.setEventTag(totalTick());  // the note-on's time, until its note-off comes
    waitingNotes_.push(std::move(e));
    return true;
}

bool SongTrackRec::insertRecorded(const SongEventRef& e) {
    // Room is checked before inserting, so no event enters the chain without being listed in
    // added_. The base insert is called directly because this class's override refuses edits
    // during a take. On false the caller still holds the event and must put it in letGo_.
    if (added_.items.size() == added_.items.capacity()) return false;
    if (!SongTrack::SEQInsertEventOnMainThreadOnly(e, true)) return false;
    e->setRecTag(recCounter());
    added_.push(e);
    return true;
}

void SongTrackRec::completeNote(std::size_t i, std::uint32_t eventTag) {
    SongEventRef e = std::move(waitingNotes_.items[i]);
    // Erasing in place keeps the other notes oldest first, the order in which
    // SEQRecNoteOffOnMainThreadOnly searches them.
    waitingNotes_.items.erase(waitingNotes_.items.begin() + static_cast<std::ptrdiff_t>(i));
    auto& n = static_cast<SongEventNoteOn&>(*e);
    // Measured in the data source's ticks, since the track position jumps back at the loop. A note
    // struck at 1000 and released at 1240 gets 240; one released on the same tick gets 1, and long
    // ones stop at 65535. The tag must be read before it is overwritten below.
    const std::uint32_t held = totalTick() - n.eventTag();
    n.setGateTimeTickLength(static_cast<std::uint16_t>(std::clamp<std::uint32_t>(held, 1, 0xFFFF)));
    n.setEventTag(eventTag);
    // A negative grid counts as 0. Only the start is moved, not the length. If 1910 snaps to 1920
    // and the loop runs from 0 to 1920, the note goes to 0.
    std::uint32_t at = quantizeTickToGrid(n.positionTick(), static_cast<std::uint32_t>(std::max(0, recQuantizeTick())));
    // Snapped onto the loop's end, the note would sit on a tick the looping
    // track never plays (it jumps back from the tick before): it belongs to
    // the loop's start, where that grid line sounds.
    if (SEQIsLoopOn() && loopLengthTick() != 0 && at == loopEndPositionTick() && n.positionTick() < at)
        at = loopStartPositionTick();
    n.SEQSetPosition(at);
    // A refused note stays referenced until the main thread lets go of it.
    if (!insertRecorded(e)) letGo_.push(std::move(e));
}

bool SongTrackRec::SEQRecNoteOffOnMainThreadOnly(std::uint8_t note, std::uint32_t eventTag) {
    auto& w = waitingNotes_.items;
    for (std::size_t i = 0; i < w.size(); ++i) {
        // Matches by key alone, so of two waiting notes on one key the older ends first. A
        // note-off whose note-on was refused finds nothing and returns false.
        if (static_cast<SongEventNoteOn&>(*w[i]).note() != (note & 0x7F)) continue;
        completeNote(i, eventTag);
        return true;
    }
    return false;
}

// Shared path for events without a length: they are stamped with the current position,
// unquantized, and inserted at once. The event drawn is used up even when the insert is refused.
template <class Fill>
bool SongTrackRec::recordFromReserve(Reserve& reserve, std::uint32_t eventTag, Fill fill) {
    SongEventRef e = reserve.take();
    if (!e) return false;
    e->SEQSetPosition(trackPositionTick());
    e->setEventTag(eventTag);
    fill(*e);
    if (insertRecorded(e)) return true;
    letGo_.push(std::move(e));
    return false;
}

bool SongTrackRec::SEQRecControlChangeOnMainThreadOnly(std::uint8_t number, std::uint8_t value,
                                                       std::uint32_t eventTag) {
    // Unlike notes, controllers and pitch bends are not taken in standby.
    if (!isRecControlChange() || !isRecording()) return false;
    return recordFromReserve(ccReserve_, eventTag, [&](SongEvent& e) {
        auto& c = static_cast<SongEventControlChange&>(e);
        c.setNumber(number & 0x7F);
        c.setValue(value & 0x7F);
    });
}

bool SongTrackRec::SEQRecPitchBendLsbOnMainThreadOnly(std::uint8_t lsb, std::uint8_t msb, std::uint32_t eventTag) {
    if (!isRecPitchBend() || !isRecording()) return false;
    return recordFromReserve(pbReserve_, eventTag, [&](SongEvent& e) {
        auto& p = static_cast<SongEventPitchBend&>(e);
        p.setMsb(msb & 0x7F);
        p.setLsb(lsb & 0x7F);
    });
}

// ---- Take start and end (render thread) ----

void SongTrackRec::SEQStartRecOnSeqThreadOnlyAutomatically(bool automatically) {
    // The take sets were emptied and given their room at arming.
    preCountTick_.store(0, std::memory_order_relaxed);
    SEQSetRecState(kRecStateRecording, automatically);
}

void SongTrackRec::SEQStopRecOnSeqThreadOnlyAutomatically(bool automatically) {
    // Held notes end here, newest first, as if released at this tick.
    while (!waitingNotes_.items.empty()) {
        // Taking the last entry means the erase shifts nothing. No note-off supplies a tag here,
        // so the note keeps its note-on time as its tag.
        const std::size_t i = waitingNotes_.items.size() - 1;
        completeNote(i, waitingNotes_.items[i]->eventTag());
    }
    // Raised only after the held notes are stamped with the old pass, so that they too will play
    // from now on.
    recCounter_.fetch_add(1, std::memory_order_relaxed);
    if (!added_.items.empty()) {
        std::uint32_t lo = 0xFFFFFFFF, hi = 0;
        for (const auto& e : added_.items) {
            lo = std::min(lo, e->positionTick());
            hi = std::max(hi, e->positionTick());
        }
        const TrackBlockRange r = trackBlockRange();
        const std::uint64_t start = std::min<std::uint64_t>(r.location, lo);
        // The end is exclusive, hence hi + 1. The block only grows: location 0, length 1920 and
        // events at 100 and 2000 give location 0, length 2001.
        const std::uint64_t end = std::max<std::uint64_t>(r.location + r.length, std::uint64_t{hi} + 1);
        setTrackBlockRange({start, end - start});
    }
    // Last: state 0 hands the chain and the take sets back to the main thread.
    SEQSetRecState(kRecStateOff, automatically);
}

// ---- Overrides: render thread ----

void SongTrackRec::SEQProceedTrackTimerForOneTickOnSeqThreadOnly() {
    // Handled before the base class advances, so a start or stop already applies to the events of
    // this tick.
    const RecState s = recTrackState();
    if (s == kRecStateStandby) {
        // A one-loop take starts here only at position 0; armed elsewhere, it waits for the jump
        // back to the loop start.
        if (!(recOptionFlag() & kRecOptionOneLoop) || trackPositionTick() == 0) SEQStartRecOnSeqThreadOnlyAutomatically(false);
    } else if (s == kRecStateStopRequested) {
        SEQStopRecOnSeqThreadOnlyAutomatically(false);
    }
    SongTrack::SEQProceedTrackTimerForOneTickOnSeqThreadOnly();
}

SongEvent* SongTrackRec::SEQFireEventOnSeqThreadOnly(SongEvent* e, std::uint16_t delayTick) {
    const std::uint32_t tag = e->recTag();
    if (tag != 0 && tag == recCounter()) return e;  // recorded in this pass: not played
    // If the take started at counter 5, events tagged 0 to 4 may be replaced. One tagged 5 is
    // silent during pass 5 and plays in pass 6, so passes of one take add up.
    if (isRecording() && tag < recCounterWhenRecStart_.load(std::memory_order_relaxed)) {
        bool replace = false;
        switch (e->eventType()) {
            case kSongEventNoteOn: replace = replacesNote(); break;
            case kSongEventControlChange:
                replace = replacesControlChange(static_cast<SongEventControlChange*>(e)->number());
                break;
            case kSongEventPitchBend: replace = replacesPitchBend(); break;
            default: break;
        }
        // Read before the removal, because playback must go on from an event that is still in the
        // chain.
        SongEvent* prev = e->prevEvent();
        if (replace && prev) {
            SongEventRef ref = holderRef(e);
            // The removal is refused when the removed set is full; then the event plays.
            const bool wasAdded = added_.takeOut(e, letGo_);
            // removed_ or letGo_ keeps a reference, so taking the event out of the chain does not
            // free it on the render thread.
            if (ref && (wasAdded || removed_.push(ref)) && SongTrack::SEQRemoveEventOnMainThreadOnly(ref, true)) {
                return prev;
            }
        }
    }
    return SongTrack::SEQFireEventOnSeqThreadOnly(e, delayTick);
}

void SongTrackRec::SEQTrackWillGoBackToLoopStartFromEnd() {
    SongTrack::SEQTrackWillGoBackToLoopStartFromEnd();
    // A new pass begins: what the last one recorded is now played.
    recCounter_.fetch_add(1, std::memory_order_relaxed);
    const RecState s = recTrackState();
    const bool oneLoop = recOptionFlag() & kRecOptionOneLoop;
    if (s == kRecStateRecording && (oneLoop || isOneShopPlay())) {
        SEQStopRecOnSeqThreadOnlyAutomatically(true);
        // Read after the take ended, since that may already have widened the block. It then grows
        // to cover the loop: location 480, length 960 and a loop from 0 to 1920 give location 0,
        // length 1920.
        const TrackBlockRange r = trackBlockRange();
        const std::uint64_t start = std::min<std::uint64_t>(r.location, loopStartPositionTick());
        const std::uint64_t end = std::max<std::uint64_t>(r.location + r.length, loopEndPositionTick());
        setTrackBlockRange({start, end - start});
    } else if (s == kRecStateStandby && oneLoop) {
        // The take now begins at the loop start and, still recording at the next jump back, ends
        // there.
        SEQStartRecOnSeqThreadOnlyAutomatically(true);
    }
}

void SongTrackRec::SEQDidStopSequencerOnSeqThread() {
    // Ends the take directly instead of leaving a stop request for a later tick. This covers
    // standby as well.
    if (recTrackState() != kRecStateOff) SEQStopRecOnSeqThreadOnlyAutomatically(false);
    SongTrack::SEQDidStopSequencerOnSeqThread();
}

void SongTrackRec::SEQNotifyPreCountRemainTickOnSeqThread(std::int16_t remain) {
    // A negative remainder is stored as 0, since the field is unsigned and would otherwise hold a
    // huge count.
    preCountTick_.store(static_cast<std::uint32_t>(std::max<std::int16_t>(remain, 0)), std::memory_order_relaxed);
}

// ---- Overrides: main thread ----

bool SongTrackRec::SEQInsertEventOnMainThreadOnly(const SongEventRef& e, bool notify) {
    if (!e || isTakeActive()) return false;
    // Tag 0 means not recorded in any pass, so the event is not held back when it fires.
    e->setRecTag(0);
    return SongTrack::SEQInsertEventOnMainThreadOnly(e, notify);
}

bool SongTrackRec::SEQRemoveEventOnMainThreadOnly(const SongEventRef& e, bool notify) {
    if (!e || isTakeActive()) return false;
    e->setRecTag(0);
    return SongTrack::SEQRemoveEventOnMainThreadOnly(e, notify);
}

bool SongTrackRec::SEQMoveEventOnMainThreadOnly(const SongEventRef& e, std::uint32_t toPosition, bool notify) {
    // Refused during a take, when the chain belongs to the render thread. A move leaves the pass
    // tag as it is.
    if (isTakeActive()) return false;
    return SongTrack::SEQMoveEventOnMainThreadOnly(e, toPosition, notify);
}

void SongTrackRec::SEQStopTrackOnMainThreadOnlyWithTimingTick(std::uint32_t grid) {
    // Only asks for the end of a take; the render thread completes it on a later tick or when the
    // sequencer stops. With no take running this does nothing.
    SEQStopRecTrackOnMainThreadOnly();
    SongTrack::SEQStopTrackOnMainThreadOnlyWithTimingTick(grid);
}

}  // namespace nw::sequencer
