// SongTrackRec: the track kind of pattern phrases and song blocks, a song
// track that can record. While armed it holds note-ons until their note-offs,
// snaps note starts to the record grid, inserts what it records while the
// sequence plays, can replace older material as the play head passes it, and
// can stop by itself after one loop.
//
// Threads: arming (SEQStartRecTrack...), stopping (SEQStopRecTrack...), the
// replace switches and the record options are the main thread's; the message
// takers (SEQRecord...OnMainThreadOnly and SEQRec..., named for the editors
// that once called them), the take's start and end and the overridden tick,
// loop and fire steps are the render thread's. The record state and the
// replace switches are atomics.
//
// From arming until the take has ended (states 1, 2 and 3) the render thread
// writes this track's chain, holder, tick index and event count: main-thread
// edits of the track answer NO and its event queries answer no list; a
// main-thread seek reads only the atomic tick-index slots and chain links.
//
// The render thread allocates and frees nothing here. Arming prepares, on the
// main thread, a reserve of events of each recorded kind, empty take sets and
// waiting-note buffer with their full room, and room in the holder for a whole
// take. Past that room, or with the reserve spent, a message is refused and the
// take goes on. What the render thread lets go of (the unused reserve, an event
// that leaves a take set) stays referenced until the main thread releases it:
// at the next arming, or in releaseTakeLeftoversOnMainThreadOnly().
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "sequencer/SongTrack.h"

namespace nw::sequencer {

using RecState = std::int32_t;
inline constexpr RecState kRecStateOff = 0;
inline constexpr RecState kRecStateStandby = 1;
inline constexpr RecState kRecStateStopRequested = 2;
inline constexpr RecState kRecStateRecording = 3;

inline constexpr std::int32_t kRecOptionOneLoop = 4;

class SongTrackRec : public SongTrack {
public:
    static constexpr std::size_t kTakeSetCapacity = 1024;
    static constexpr std::size_t kWaitingNoteCapacity = 128;
    // Note-ons recorded more than this many ticks before the count-in ends are dropped.
    static constexpr std::uint32_t kPreCountAcceptTicks = 30;

    explicit SongTrackRec(const EventList& events = {});
    ~SongTrackRec() override;

    // ---- Record options and state ----
    RecState recTrackState() const { return recState_.load(std::memory_order_acquire); }
    bool isRecordingOrRecStandby() const {
        const RecState s = recTrackState();
        return s == kRecStateStandby || s == kRecStateRecording;
    }
    bool isRecStandby() const { return recTrackState() == kRecStateStandby; }
    bool isRecording() const { return recTrackState() == kRecStateRecording; }
    // True from arming until the take has ended: the render thread owns the chain.
    bool isTakeActive() const { return recTrackState() != kRecStateOff; }
    std::int32_t recQuantizeTick() const { return recQuantizeTick_.load(std::memory_order_relaxed); }
    void setRecQuantizeTick(std::int32_t t) { recQuantizeTick_.store(t, std::memory_order_relaxed); }
    std::int32_t recOptionFlag() const { return recOptionFlag_.load(std::memory_order_relaxed); }
    std::uint32_t recCounter() const { return recCounter_.load(std::memory_order_relaxed); }
    std::uint32_t preCountTick() const { return preCountTick_.load(std::memory_order_relaxed); }
    bool isRecNote() const { return isRecNote_.load(std::memory_order_relaxed); }
    void setIsRecNote(bool v) { isRecNote_.store(v, std::memory_order_relaxed); }
    bool isRecControlChange() const { return isRecControlChange_.load(std::memory_order_relaxed); }
    void setIsRecControlChange(bool v) { isRecControlChange_.store(v, std::memory_order_relaxed); }
    bool isRecPitchBend() const { return isRecPitchBend_.load(std::memory_order_relaxed); }
    void setIsRecPitchBend(bool v) { isRecPitchBend_.store(v, std::memory_order_relaxed); }
    bool isRecProgramChange() const { return isRecProgramChange_.load(std::memory_order_relaxed); }
    void setIsRecProgramChange(bool v) { isRecProgramChange_.store(v, std::memory_order_relaxed); }

    // ---- Replace switches (main thread, also during a take) ----
    void enableToReplaceAll() { setReplaceAll(true); }
    void disableToReplaceAll() { setReplaceAll(false); }
    void enableToReplaceNote() { replaceNote_.store(true, std::memory_order_relaxed); }
    void disableToReplaceNote() { replaceNote_.store(false, std::memory_order_relaxed); }
    void enableToReplacePitchBend() { replacePB_.store(true, std::memory_order_relaxed); }
    void disableToReplacePitchBend() { replacePB_.store(false, std::memory_order_relaxed); }
    void enableToReplaceControlChange(std::uint8_t n) { replaceCC_[n & 0x7F].store(true, std::memory_order_relaxed); }
    void disableToReplaceControlChange(std::uint8_t n) { replaceCC_[n & 0x7F].store(false, std::memory_order_relaxed); }
    void enableToReplaceAllControlChanges() { setReplaceAllCC(true); }
    void disableToReplaceAllControlChanges() { setReplaceAllCC(false); }
    bool replacesNote() const { return replaceNote_.load(std::memory_order_relaxed); }
    bool replacesPitchBend() const { return replacePB_.load(std::memory_order_relaxed); }
    bool replacesControlChange(std::uint8_t n) const { return replaceCC_[n & 0x7F].load(std::memory_order_relaxed); }

    // ---- Arming and stopping (main thread) ----
    // Refused while recording or in standby.
    bool SEQStartRecTrackOnMainThreadOnlyWithRecOptionFlag(std::int32_t flags);
    bool SEQStartRecTrackOnMainThreadOnly() { return SEQStartRecTrackOnMainThreadOnlyWithRecOptionFlag(recOptionFlag()); }
    // Refused unless recording or in standby; the take ends on the render thread.
    bool SEQStopRecTrackOnMainThreadOnly();
    // Main thread, once the take has ended (state 0): the events this take
    // added and removed. Empty during a take.
    EventList lastRecAddedEvents() const;
    EventList lastRecRemovedEvents() const;
    // Main thread, state 0: lets go of the unused reserve and of events the
    // render thread took out of the take sets.
    void releaseTakeLeftoversOnMainThreadOnly();
    // Main thread: `done` runs on the main queue once the take has ended (at
    // once from the caller when it already has). One waiter at a time.
    void whenTakeEndedOnMainThreadOnly(std::function<void()> done);

    // ---- Message takers (render thread while a take runs) ----
    bool SEQRecordMidiMessageOnMainThreadOnly(const std::uint8_t* bytes, std::uint8_t length, std::uint32_t eventTag);
    bool SEQRecNoteOnOnMainThreadOnly(std::uint8_t note, std::uint8_t velocity, std::uint32_t eventTag);
    bool SEQRecNoteOffOnMainThreadOnly(std::uint8_t note, std::uint32_t eventTag);
    bool SEQRecControlChangeOnMainThreadOnly(std::uint8_t number, std::uint8_t value, std::uint32_t eventTag);
    bool SEQRecPitchBendLsbOnMainThreadOnly(std::uint8_t lsb, std::uint8_t msb, std::uint32_t eventTag);

    // ---- Take start and end (render thread) ----
    void SEQStartRecOnSeqThreadOnlyAutomatically(bool automatically);
    void SEQStopRecOnSeqThreadOnlyAutomatically(bool automatically);
    // Either thread; reports reach the delegate on the main queue.
    void SEQSetRecState(RecState state, bool automatically);

    // ---- Overrides: render thread ----
    void SEQProceedTrackTimerForOneTickOnSeqThreadOnly() override;
    SongEvent* SEQFireEventOnSeqThreadOnly(SongEvent* e, std::uint16_t delayTick) override;
    void SEQTrackWillGoBackToLoopStartFromEnd() override;
    void SEQDidStopSequencerOnSeqThread() override;
    void SEQNotifyPreCountRemainTickOnSeqThread(std::int16_t remain) override;

    // ---- Overrides: main thread (refused during a take) ----
    bool SEQInsertEventOnMainThreadOnly(const SongEventRef& e, bool notify) override;
    bool SEQRemoveEventOnMainThreadOnly(const SongEventRef& e, bool notify) override;
    bool SEQMoveEventOnMainThreadOnly(const SongEventRef& e, std::uint32_t toPosition, bool notify) override;
    void SEQStopTrackOnMainThreadOnlyWithTimingTick(std::uint32_t grid) override;

protected:
    bool refusesMainThreadEdits() const override { return isTakeActive(); }

private:
    // A fixed-room list: pushes beyond its room are refused, never grown.
    struct FixedList {
        std::vector<SongEventRef> items;
        void prepare(std::size_t room) {
            items.clear();
            items.reserve(room);
        }
        bool push(SongEventRef e) {
            if (items.size() == items.capacity()) return false;
            items.push_back(std::move(e));
            return true;
        }
        // Moves the entry for `e` out (into `to`); false when absent.
        bool takeOut(const SongEvent* e, FixedList& to);
    };
    struct Reserve {
        std::vector<SongEventRef> events;
        std::size_t next = 0;  // render thread during a take
        SongEventRef take() { return next < events.size() ? std::move(events[next++]) : SongEventRef{}; }
    };

    void setReplaceAll(bool on);
    void setReplaceAllCC(bool on);
    bool insertRecorded(const SongEventRef& e);
    // A reserved event at the play position with `fill`'s values, inserted
    // into the take (controllers and pitch bend: not quantised).
    template <class Fill>
    bool recordFromReserve(Reserve& reserve, std::uint32_t eventTag, Fill fill);
    void completeNote(std::size_t waitingIndex, std::uint32_t eventTag);
    std::uint32_t totalTick() const;
    void postRecState(RecState state, bool automatically);
    static void deliverRecState(std::uint64_t trackId, bool automatically);

    std::atomic<std::uint32_t> preCountTick_{0};
    std::atomic<std::uint16_t> recStartOffsetTick_{0};
    std::atomic<std::int32_t> recOptionFlag_{0};
    std::atomic<RecState> recState_{kRecStateOff};
    std::atomic<std::uint32_t> recCounter_{1};
    std::atomic<std::uint32_t> recCounterWhenRecStart_{1};
    std::atomic<bool> replaceNote_{false};
    std::atomic<bool> replacePB_{false};
    std::array<std::atomic<bool>, 128> replaceCC_{};
    std::atomic<bool> isRecNote_{true};
    std::atomic<bool> isRecControlChange_{true};
    std::atomic<bool> isRecPitchBend_{true};
    std::atomic<bool> isRecProgramChange_{true};
    std::atomic<std::int32_t> recQuantizeTick_{0};

    // Written by the render thread from arming until the take ends, read by
    // the main thread only in state 0.
    FixedList waitingNotes_;  // tmpNoteOnBufUntilNoteOff
    FixedList added_;         // lastRecAddedEvents
    FixedList removed_;       // lastRecRemovedEvents
    FixedList letGo_;         // left a take set during the take; released on the main thread
    Reserve noteReserve_, ccReserve_, pbReserve_;

    std::function<void()> takeEndedWaiter_;  // main thread
};

using SongTrackRecRef = std::shared_ptr<SongTrackRec>;

}  // namespace nw::sequencer
