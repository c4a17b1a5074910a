// SongTrack: the events of one pattern phrase or song block and their play
// position. The events form one doubly linked chain between a chain start and
// a chain end marker, sorted by tick and order priority, with a tick index of
// 1025 buckets of 960 ticks; an optional loop marker makes the position jump
// back. The sequence advances the position one tick at a time on the render
// thread and every event the position passes fires while the track plays and
// the event lies in the block range.
//
// Threads: names ending in OnMainThreadOnly, the queries, editing and
// property setters belong to the main thread; names ending in OnSeqThreadOnly
// (and the firing path) to the render thread; state changes to either. The
// render thread takes no lock: the chain links, fire pointer, position and the
// state word (state plus the block-range flags, changed by compare-and-swap)
// are atomics; events taken out of the chain are released only after the
// render thread finished the tick that could still reach them (RenderEpoch).
// A record track's take (SongTrackRec) is the one time the render thread
// edits a chain; meanwhile the main thread's edits and queries of that track
// are refused, and a main-thread seek reads only atomics (the tick-index
// slots and the chain links). Tracks are owned through std::shared_ptr.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sequencer/SongEvent.h"
#include "sequencer/SongTrackDelegate.h"

namespace nw::sequencer {

using TrackState = std::int32_t;
inline constexpr TrackState kTrackStateStopped = 0;
inline constexpr TrackState kTrackStateWaitingToStart = 1;
inline constexpr TrackState kTrackStatePlaying = 2;
inline constexpr TrackState kTrackStateWaitingToStop = 3;

inline constexpr std::uint32_t kTrackEventCapacity = 51200;
inline constexpr std::uint32_t kTrackTickLengthMax = 0xF0000;  // 1024 buckets of 960 ticks
inline constexpr std::uint32_t kTickIndexBucketTicks = 960;
inline constexpr std::uint32_t kTickIndexSlots = 1025;
inline constexpr std::int32_t kTrackErrorEventLimit = 2;
inline constexpr std::int32_t kTrackOperationMuted = 2;
inline constexpr std::int32_t kTrackOperationUnmuted = 3;

using EventList = std::vector<SongEventRef>;

class SongTrack : public std::enable_shared_from_this<SongTrack> {
public:
    explicit SongTrack(const EventList& events = {});
    virtual ~SongTrack();
    SongTrack(const SongTrack&) = delete;
    SongTrack& operator=(const SongTrack&) = delete;

    // ---- Properties (main thread) ----
    SongTrackDelegate* delegate() const { return delegate_.load(std::memory_order_acquire); }
    virtual void setDelegate(SongTrackDelegate* d) { delegate_.store(d, std::memory_order_release); }
    SongTrackDataSource* dateSource() const { return dateSource_.load(std::memory_order_acquire); }
    void setDateSource(SongTrackDataSource* s) { dateSource_.store(s, std::memory_order_release); }
    SongTrackNoteDelegate* noteOnDelegate() const { return noteOnDelegate_.load(std::memory_order_acquire); }
    void setNoteOnDelegate(SongTrackNoteDelegate* d) { noteOnDelegate_.store(d, std::memory_order_release); }
    const std::string& trackName() const { return trackName_; }
    void setTrackName(std::string name) { trackName_ = std::move(name); }
    const char* cStringTrackName() const { return trackName_.empty() ? nullptr : trackName_.c_str(); }
    std::uint32_t trackTag() const { return trackTag_.load(std::memory_order_relaxed); }
    void setTrackTag(std::uint32_t t) { trackTag_.store(t, std::memory_order_relaxed); }
    std::uint8_t trackCh() const { return trackCh_.load(std::memory_order_relaxed); }
    void setTrackCh(std::uint8_t ch) { trackCh_.store(ch, std::memory_order_relaxed); }
    bool isTrackChEnabled() const { return trackCh() != 255; }
    std::int32_t transposeOffset() const { return transposeOffset_.load(std::memory_order_relaxed); }
    void setTransposeOffset(std::int32_t v) { transposeOffset_.store(v, std::memory_order_relaxed); }
    std::int32_t octaveOffset() const { return octaveOffset_.load(std::memory_order_relaxed); }
    void setOctaveOffset(std::int32_t v) { octaveOffset_.store(v, std::memory_order_relaxed); }
    bool canTrackLoop() const { return canTrackLoop_.load(std::memory_order_relaxed); }
    void setCanTrackLoop(bool v) { canTrackLoop_.store(v, std::memory_order_relaxed); }
    bool isOneShopPlay() const { return isOneShopPlay_.load(std::memory_order_relaxed); }
    void setIsOneShopPlay(bool v) { isOneShopPlay_.store(v, std::memory_order_relaxed); }
    bool isMute() const { return isMute_.load(std::memory_order_relaxed); }
    TrackState trackState() const;
    std::uint32_t trackStateTransitionTimingTick() const { return transitionTick_.load(std::memory_order_relaxed); }
    std::uint32_t trackPositionTick() const { return position_.load(std::memory_order_acquire); }
    std::uint32_t trackTickLengthMax() const { return trackTickLengthMax_; }
    std::uint8_t trackVoiceBankSelMSB() const { return voiceMsb_; }
    std::uint8_t trackVoiceBankSelLSB() const { return voiceLsb_; }
    std::uint8_t trackVoiceProgramNumber() const { return voiceProgram_; }
    void enableTrackVoiceBankSelectMsb(std::uint8_t msb, std::uint8_t lsb, std::uint8_t program);
    void disableTrackVoice() { voiceProgram_ = 255; }
    // A voice as the models keep it: no voice when the program is -1.
    void setTrackVoiceFromModel(std::int64_t msb, std::int64_t lsb, std::int64_t program);
    bool isTrackVoiceEnabled() const { return voiceProgram_ < 128 && isTrackChEnabled(); }
    // The owning pointer of an event this track holds, or null: for a
    // delegate that keeps an event it is told about. The thread that edits
    // the chain (main, or render during a take); allocates nothing.
    SongEventRef heldEventRef(SongEvent* e) const { return holderRef(e); }
    const std::shared_ptr<LoopStartEvent>& loopStartEvent() const { return loopStartEvent_; }
    // Any thread; location and length are read together. Values above 32 bits saturate.
    TrackBlockRange trackBlockRange() const;
    // Any thread. Tells the delegate on the main queue, later, with the range current then.
    void setTrackBlockRange(TrackBlockRange range);
    // Inserts as a batch, notifying.
    void setEvents(const EventList& events) { SEQInsertEventsOnMainThreadOnly(events, true); }
    std::uint64_t liveId() const { return liveId_; }

    // ---- Queries (main thread) ----
    bool isEmptyTrack() const;
    // Not during a record track's take: the render thread changes the holder then.
    std::uint32_t eventCount() const { return static_cast<std::uint32_t>(holder_.size()) + foreignCount(); }
    virtual bool containsEvent(const SongEvent* e) const;
    std::uint32_t trackEndPositionTick() const;
    std::uint32_t loopStartPositionTick() const { return loopStartEvent_->positionTick(); }
    std::uint32_t loopLengthTick() const { return loopStartEvent_->SEQLoopLengthTick(); }
    std::uint32_t loopEndPositionTick() const { return loopStartEvent_->SEQLoopEndPosition(); }
    SongEvent* SEQTopEvent() const { return chainStart_.nextEvent(); }
    SongEvent* SEQLastFiredEvent() const { return lastFired_.load(std::memory_order_seq_cst); }
    SongEvent* chainStartEvent() { return &chainStart_; }
    SongEvent* chainEndEvent() { return &chainEnd_; }
    void debugoutTrack() const;
    // The chained events with start <= tick < end that `check` accepts, in
    // chain order; empty when start >= end; none when the chain is broken.
    std::optional<EventList> SEQEventsStartPositionOnMainThreadOnly(
        std::uint32_t start, std::uint32_t end, const std::function<bool(const SongEvent&)>& check) const;
    std::optional<EventList> SEQEventsOfEventTypeOnMainThreadOnly(SongEventType type, std::uint32_t start,
                                                                  std::uint32_t end) const;
    std::optional<EventList> SEQEventsOfEventTypeOnMainThreadOnly(SongEventType type) const;
    std::optional<EventList> SEQControlChangeEventsOfControlNumberOnMainThreadOnly(std::uint8_t number,
                                                                                   std::uint32_t start,
                                                                                   std::uint32_t end) const;
    // First chained event with tick >= pos, searched through the tick index.
    SongEvent* SEQSeekEventAtPosition(std::uint32_t pos, SongEvent* from) const;
    // Last event with tick <= pos.
    SongEvent* SEQReverseSeekEventAtPosition(std::uint32_t pos, SongEvent* from) const;
    static std::uint32_t SEQHashIndexFromTick(std::uint32_t tick);
    // Atomic: a record track's take writes the slots on the render thread
    // while a main-thread seek reads them.
    SongEvent* tickIndexSlot(std::uint32_t i) const { return eventHashTable_[i].load(std::memory_order_acquire); }

    // ---- Editing (main thread) ----
    // NO during a record track's take: its chain is the render thread's then.
    bool isEditableOnMainThread() const { return !refusesMainThreadEdits(); }
    virtual bool SEQInsertEventOnMainThreadOnly(const SongEventRef& e, bool notify);
    bool SEQInsertEventsOnMainThreadOnly(const EventList& events, bool notify);
    virtual bool SEQRemoveEventOnMainThreadOnly(const SongEventRef& e, bool notify);
    bool SEQRemoveEventsOnMainThreadOnly(const EventList& events, bool notify);
    virtual bool SEQRemoveAllEventsOnMainThreadOnlyNotifyingToDelegate(bool notify);
    // Refused (NO, nothing changed, no notice) at or beyond the bound: the
    // event stays chained at its old tick.
    virtual bool SEQMoveEventOnMainThreadOnly(const SongEventRef& e, std::uint32_t toPosition, bool notify);
    bool SEQSetEventToHashTableOnMainThreadOnly(SongEvent* e);
    bool SEQRemoveEventFromHashTableOnMainThreadOnly(SongEvent* e);

    // ---- Transport (main thread) ----
    virtual bool SEQSeekTrackPositionOnMainThreadOnly(std::uint32_t pos);
    virtual void SEQStartTrackOnMainThreadOnlyWithTimingTick(std::uint32_t grid);
    virtual void SEQStopTrackOnMainThreadOnlyWithTimingTick(std::uint32_t grid);
    // A track still sounding while it waits to stop keeps playing as if never
    // asked to stop: no seek, no setup events. False when it is not waiting to
    // stop (the render thread may have stopped it at its grid already).
    bool SEQResumeTrackOnMainThreadOnly();
    virtual bool SEQEnableLoopOnMainThreadOnly(bool on);
    virtual bool SEQSetLoopStartPositionOnMainThreadOnly(std::uint32_t start, std::uint32_t end);
    bool SEQIsLoopOn() const;

    // ---- Render thread ----
    // Overridable: a track kind that must act before each tick (recording) does it here.
    virtual void SEQProceedTrackTimerForOneTickOnSeqThreadOnly();
    bool SEQFireEventsUntilPositionOnSeqThreadOnly(std::uint32_t next);
    // Fires `e` when the track plays and `e` lies in the block range; answers
    // the event from which firing continues.
    virtual SongEvent* SEQFireEventOnSeqThreadOnly(SongEvent* e, std::uint16_t delayTick);
    bool SEQSetMuteOnSeqThreadOnly(bool mute);
    void SEQCleanupControlChangeForSeqThreadOnly();
    virtual void SEQDidStartSequencerOnSeqThread() {}
    virtual void SEQDidStopSequencerOnSeqThread();
    virtual void SEQNotifyPreCountRemainTickOnSeqThread(std::int16_t /*remain*/) {}
    virtual void SEQTrackWillGoBackToLoopStartFromEnd();
    virtual void SEQTrackDidGoBackToLoopStartFromEnd();

    // Test-only: the render thread's fire pointer moves step onto an event
    // read a moment earlier; a test's hook makes main-thread edits at these
    // points to force the interleavings deterministically. No hook in the app.
    enum class RenderStep { LoopJumpReadBefore, FireReadNext, FireSawNextLeave };
    using RenderStepHook = void (*)(SongTrack&, RenderStep);
    static void setRenderStepHookForTesting(RenderStepHook hook);

    // ---- Either thread ----
    void SEQSetTrackState(TrackState state, bool automatically);
    // As SEQSetTrackState, but only out of `from`: the render thread's grid
    // transition and the main thread's resume both go through it, so neither
    // overwrites a state the other has just set.
    bool SEQChangeTrackStateFrom(TrackState from, TrackState to, bool automatically);
    void SEQSetTrackPosition(std::uint32_t pos);
    // Refuses an unset or unchained event.
    bool SEQSetLastFiredEvent(SongEvent* e);
    void SEQNotifyTrackState(TrackState state, bool automatically);
    // Tells the delegate on the main queue, later.
    void SEQNotifyTrackOperation(std::int32_t operation);
    virtual void notifyCurrentTrackStateToDelegate();

    // ---- Messages of firing events (render thread) ----
    void SEQSendNoteOnCh(std::uint8_t ch, std::uint8_t note, std::uint8_t velocity, std::uint16_t gateTime,
                         std::uint32_t eventTag);
    void SEQSendControlChangeCh(std::uint8_t ch, std::uint8_t number, std::uint8_t value, std::uint32_t eventTag);
    void SEQSendPitchBendCh(std::uint8_t ch, std::uint8_t lsb, std::uint8_t msb, std::uint32_t eventTag);
    void SEQSendProgramChangeCh(std::uint8_t ch, std::uint8_t number, std::uint32_t eventTag);
    virtual void SEQSendNoteOffCh(std::uint8_t ch, std::uint8_t note, std::uint32_t eventTag);

protected:
    struct NoIndex {};
    SongTrack(NoIndex, std::uint32_t tickLengthMax);  // the note-off track's constructor

    // State word: the state in the low bits, the two deferred block-range flags above.
    static constexpr std::uint32_t kStateMask = 0x3;
    static constexpr std::uint32_t kNotifyEnterFlag = 0x4;
    static constexpr std::uint32_t kSetupFlag = 0x8;
    std::uint32_t stateWord() const { return stateWord_.load(std::memory_order_acquire); }
    void clearStateFlags(std::uint32_t flags);
    void setStateFlags(std::uint32_t flags);

    // Fire pointer moves that lose to a concurrent move of the other thread.
    bool moveFirePointer(SongEvent* expected, SongEvent* desired);
    // Takes the fire pointer off `e` (to its predecessor) before `e` leaves the chain.
    bool moveFirePointerOff(SongEvent* e, SongEvent* prev);
    // Main thread: the events the render thread cannot own (the note-off track's pool).
    virtual std::uint32_t foreignCount() const { return 0; }
    // Main thread: true while the render thread writes this track's chain (a
    // record track's take); batch edits then answer NO and queries no list.
    virtual bool refusesMainThreadEdits() const { return false; }
    // Main thread: room for `extra` more events, so that inserts made later
    // (on the render thread) never reallocate the holder.
    void reserveHolderRoom(std::size_t extra) { holder_.reserve(holder_.size() + extra); }
    SongEventRef holderRef(SongEvent* e) const;

    ChainStartEvent chainStart_;
    ChainEndEvent chainEnd_;
    std::atomic<SongEvent*> lastFired_{nullptr};

private:
    void initCommon();
    void holderAdd(const SongEventRef& e);
    void holderRemove(SongEvent* e);
    bool isOwnMarker(const SongEvent* e) const { return e == &chainStart_ || e == &chainEnd_; }
    bool comesAfter(const SongEvent* p, const SongEvent* f) const;
    bool removeFromChain(SongEvent* e);
    void renderStep(RenderStep step);
    void settleFirePointerOnSeqThreadOnly();

    std::atomic<SongTrackDelegate*> delegate_{nullptr};
    std::atomic<SongTrackDataSource*> dateSource_{nullptr};
    std::atomic<SongTrackNoteDelegate*> noteOnDelegate_{nullptr};
    std::vector<SongEventRef> holder_;  // owns every chained event (the chain's editor)
    const std::uint32_t trackTickLengthMax_;
    std::shared_ptr<LoopStartEvent> loopStartEvent_;
    std::atomic<std::uint32_t> position_{0};
    std::atomic<std::uint32_t> stateWord_{kTrackStateStopped};
    std::atomic<std::uint32_t> transitionTick_{0};
    std::array<std::atomic<SongEvent*>, kTickIndexSlots> eventHashTable_{};  // written by the chain's editor
    std::array<std::uint16_t, 128> sentCcBuf_{};                // render thread
    std::atomic<std::uint8_t> trackCh_{0};
    std::atomic<bool> isMute_{false};
    std::atomic<bool> canTrackLoop_{true};
    std::atomic<bool> isOneShopPlay_{false};
    std::uint8_t voiceMsb_ = 0, voiceLsb_ = 0, voiceProgram_ = 255;
    std::atomic<std::uint32_t> trackTag_{0};
    std::atomic<std::int32_t> transposeOffset_{0};
    std::atomic<std::int32_t> octaveOffset_{0};
    std::string trackName_;
    std::atomic<std::uint64_t> blockRange_{std::uint64_t{kTrackTickLengthMax} << 32};  // location | length << 32
    const std::uint64_t liveId_;
};

using SongTrackRef = std::shared_ptr<SongTrack>;

}  // namespace nw::sequencer
