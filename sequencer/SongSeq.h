// SongSeq: one tick-driven sequence: its tracks and note-off track, the
// transport with count-in, the metronome click, measure and beat notices, the
// loop range, the time signature and the play position. The render thread
// calls proceedSeqTimer() for every elapsed tick; it first runs the jobs the
// main thread queued on the render-thread invoker, then moves the transport,
// the tracks (newest first, the note-off track last) and the click.
//
// Threads: proceedSeqTimer() and names ending in OnSeqThreadOnly are the
// render thread's; everything else is the main thread's. The main thread only
// requests transport changes (states 1 and 5); the render thread carries them
// out on its next tick. The track list is an immutable list the main thread
// replaces whole; an old list (and the tracks only it still holds) is released
// once no tick can reach it. Sequences are owned through std::shared_ptr.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sequencer/CommandInvoker.h"
#include "sequencer/SongTrack.h"
#include "sequencer/SongTrackNoteOff.h"
#include "sequencer/SongTrackRec.h"

namespace nw::sequencer {

using SeqState = std::int32_t;
inline constexpr SeqState kSeqStateCountingIn = 0;
inline constexpr SeqState kSeqStateCountInRequested = 1;
inline constexpr SeqState kSeqStatePlaying = 2;
inline constexpr SeqState kSeqStatePlayRequested = 3;
inline constexpr SeqState kSeqStateStopped = 4;
inline constexpr SeqState kSeqStateStopRequested = 5;

// Operations told through songSequencerDidOperateSeq.
inline constexpr std::int32_t kSeqOperationTimeSignature = 1;
inline constexpr std::int32_t kSeqOperationClickInterval = 2;
inline constexpr std::int32_t kSeqOperationLoopOn = 3;
inline constexpr std::int32_t kSeqOperationLoopOff = 4;
inline constexpr std::int32_t kSeqOperationTrackAdded = 5;
inline constexpr std::int32_t kSeqOperationTrackRemoved = 6;
inline constexpr std::int32_t kSeqOperationLoopRange = 7;

inline constexpr std::int32_t kSeqErrorTrackLimit = 2;
inline constexpr std::int32_t kSeqErrorTrackAlreadyAdded = 3;
inline constexpr std::uint32_t kSeqMaxTracks = 1024;  // besides the note-off track

// A position as measure and beat, both from 0; kNoMeasBeat marks no pending notice.
struct MeasBeat {
    std::int32_t meas;
    std::int32_t beat;
    bool operator==(const MeasBeat&) const = default;
};
inline constexpr std::int32_t kNoMeasBeat = static_cast<std::int32_t>(0x80000000u);

class SongSeq;

class SongSeqDelegate {
public:
    virtual ~SongSeqDelegate() = default;
    // Render thread.
    virtual void songSequencerClickWithAccent(SongSeq&, bool /*accent*/) {}
    virtual void songSequencerMeasure(SongSeq&, std::int32_t /*measure*/, std::uint8_t /*beat*/) {}
    // On the thread that made the change: main for 1 and 5, render for 0, 2 and 4.
    virtual void songSequencerDidChangeSeqState(SongSeq&, SeqState) {}
    // Always on the main queue, later.
    virtual void songSequencerDidOperateSeq(SongSeq&, std::int32_t /*operation*/) {}
    // Optional, main thread.
    virtual bool respondsToDidChangeUndoBuf() const { return false; }
    virtual bool respondsToDidChangeRedoBuf() const { return false; }
    virtual void songSequencerDidChangeUndoBuf(SongSeq&, std::uint32_t) {}
    virtual void songSequencerDidChangeRedoBuf(SongSeq&, std::uint32_t) {}
    virtual bool respondsToDidFailWithError() const { return false; }
    virtual void songSequencerDidFailWithError(SongSeq&, std::int32_t /*error*/) {}
};

class SongSeq : public std::enable_shared_from_this<SongSeq>,
                public SongTrackDataSource,
                public SongTrackNoteDelegate,
                public CommandInvokerDelegate {
public:
    SongSeq();
    ~SongSeq() override;
    SongSeq(const SongSeq&) = delete;
    SongSeq& operator=(const SongSeq&) = delete;

    // ---- Properties ----
    SongSeqDelegate* delegate() const { return delegate_.load(std::memory_order_acquire); }
    void setDelegate(SongSeqDelegate* d) { delegate_.store(d, std::memory_order_release); }
    const std::string& seqName() const { return seqName_; }
    void setSeqName(std::string n) { seqName_ = std::move(n); }
    bool isClickOn() const { return isClickOn_.load(std::memory_order_relaxed); }
    void setIsClickOn(bool v) { isClickOn_.store(v, std::memory_order_relaxed); }
    bool isEventChaseOn() const { return isEventChaseOn_.load(std::memory_order_relaxed); }
    void setIsEventChaseOn(bool v) { isEventChaseOn_.store(v, std::memory_order_relaxed); }
    bool enableReceivingTimer() const { return enableReceivingTimer_.load(std::memory_order_acquire); }
    void setEnableReceivingTimer(bool v) { enableReceivingTimer_.store(v, std::memory_order_release); }
    std::uint32_t endOfSeqPositionTick() const { return endOfSeqPositionTick_.load(std::memory_order_relaxed); }
    void setEndOfSeqPositionTick(std::uint32_t t) { endOfSeqPositionTick_.store(t, std::memory_order_relaxed); }
    bool setEndOfSeqMeasure(std::uint32_t measures);
    bool isLoopOn() const { return isLoopOn_.load(std::memory_order_relaxed); }
    std::uint32_t loopStartPosition() const { return loopRange().first; }
    std::uint32_t loopEndPosition() const { return loopRange().second; }
    // Start and end of the same change, in one read.
    std::pair<std::uint32_t, std::uint32_t> loopRange() const {
        const std::uint64_t w = loopRange_.load(std::memory_order_acquire);
        return {static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(w >> 32)};
    }
    std::uint32_t seqPositionTick() const { return seqPositionTick_.load(std::memory_order_relaxed); }
    std::uint8_t timeSignatureNumerator() const { return numerator_.load(std::memory_order_relaxed); }
    std::uint8_t timeSignatureDenominator() const { return denominator_.load(std::memory_order_relaxed); }
    std::uint16_t oneBeatTick() const { return oneBeatTick_.load(std::memory_order_relaxed); }
    std::uint16_t oneMeasureTick() const { return oneMeasureTick_.load(std::memory_order_relaxed); }
    std::int32_t clickIntervalTick() const { return clickIntervalTick_.load(std::memory_order_relaxed); }
    std::int16_t clickRemainTick() const { return clickRemainTick_.load(std::memory_order_relaxed); }
    SeqState seqState() const { return seqState_.load(std::memory_order_acquire); }
    std::uint32_t totalSeqProceededTick() const { return totalSeqProceededTick_.load(std::memory_order_relaxed); }
    CommandInvoker& mainThreadCommandInvoker() { return mainThreadCommandInvoker_; }
    CommandInvoker& seqThreadCommandInvoker() { return seqThreadCommandInvoker_; }
    const std::shared_ptr<SongTrackNoteOff>& noteOffTrack() const { return noteOffTrack_; }
    void setNoteOffTrackDelegate(SongTrackNoteOffDelegate* d) { noteOffTrack_->setNotOffDelegate(d); }
    // The record tracks armed or recording, in the order they were armed;
    // stopSeq() stops each of them, newest first.
    const std::vector<SongTrackRecRef>& currentRecordingTracks() const { return currentRecordingTracks_; }

    // ---- State queries ----
    bool isPlaying() const { return seqState() == kSeqStatePlaying; }
    bool isPreCount() const { return seqState() == kSeqStateCountingIn; }
    bool isStop() const { return seqState() == kSeqStateStopped; }
    MeasBeat SEQMeasAndBeatFromTick(std::uint32_t tick) const;
    MeasBeat currentMeasureAndBeat() const { return SEQMeasAndBeatFromTick(seqPositionTick()); }
    MeasBeat currentMeasureAndBeatOfTrack(const SongTrack& t) const { return SEQMeasAndBeatFromTick(t.trackPositionTick()); }
    void debugoutSeq() const;

    // ---- Transport (main thread) ----
    bool continueSeqWithPreCountMeasure(std::uint8_t measures);
    bool startSeqWithPreCountMeasure(std::uint8_t measures);
    // Stops the record tracks of currentRecordingTracks (recStop) first.
    bool stopSeq();
    bool seekSeqPosition(std::uint32_t tick);
    bool SEQSeekSeqPositionOnMainThreadOnly(std::uint32_t tick);

    // ---- Transport (render thread) ----
    void proceedSeqTimer(std::uint16_t tickCount);
    bool SEQPreCountOnSeqThreadOnly();
    bool SEQPlaySeqOnSeqThreadOnly();
    void SEQStopOnSeqThreadOnly();
    bool startSeqOnSeqThreadOnly();
    bool continueSeqOnSeqThreadOnly();
    void SEQNotifyCurrentMeasAndBeatOnSeqThreadOnly();

    // ---- Settings (main thread) ----
    // Refuses a numerator or denominator of 0 (they divide the measure).
    bool SEQSetTimeSignatureOnMainThreadOnlyNumerator(std::uint8_t numerator, std::uint8_t denominator);
    bool setClickBeatInterval(std::int32_t interval);
    bool setLoopRangeWithStartPosition(std::uint32_t start, std::uint32_t end, bool forcingLoopRange);

    // ---- Tracks (main thread) ----
    bool SEQAddTrackOnMainThreadOnly(const SongTrackRef& track);
    bool SEQRemoveTrackOnMainThreadOnly(const SongTrackRef& track);
    bool containsTrack(const SongTrack* track) const;
    std::uint16_t trackCount() const;
    // The tracks in list order, the note-off track first.
    std::vector<SongTrackRef> seqTracks() const;
    bool startTrack(const SongTrackRef& track, std::uint32_t timingTick);
    bool stopTrack(const SongTrackRef& track, std::uint32_t timingTick);
    bool startTrack(const SongTrackRef& track) { return startTrack(track, 0); }
    bool stopTrack(const SongTrackRef& track) { return stopTrack(track, 0); }
    bool startTrackAtTop(const SongTrackRef& track) { return startTrack(track, 0xFFFFFFFF); }
    bool stopTrackAtTop(const SongTrackRef& track) { return stopTrack(track, 0xFFFFFFFF); }

    // ---- Undoable operations (main thread) ----
    bool setLoop(bool on);
    bool addTrack(const SongTrackRef& track);
    bool removeTrack(const SongTrackRef& track);
    bool seqUndo() { return mainThreadCommandInvoker_.undoCommand(); }
    bool seqRedo() { return mainThreadCommandInvoker_.redoCommand(); }
    void clearSeqUndo() { mainThreadCommandInvoker_.clearUndo(); }
    std::uint32_t availableUndoCount() const { return mainThreadCommandInvoker_.availableUndoCount(); }
    std::uint32_t availableRedoCount() const { return mainThreadCommandInvoker_.availableRedoCount(); }

    // ---- Undoable editing (main thread) ----
    // Each operation builds one command, runs it at once on the main-thread
    // invoker and answers NO when it refused its arguments (then nothing is
    // recorded) or the command failed. Insertions and removals notify the
    // track's delegate. Events a command keeps live as long as the command.

    // Denominator 2^denominatorExp; refused for numerator 0 or an exponent above 4.
    bool setTimeSignatureWithNumerator(std::uint8_t numerator, std::uint8_t denominatorExp);
    bool setName(std::string name, const SongTrackRef& track);

    bool setEvent(const SongEventRef& event, const SongTrackRef& track);
    bool setEvents(const EventList& events, const SongTrackRef& track);
    // From the event's own track.
    bool removeEventFromTrack(const SongEventRef& event);
    // From the track of the list's last event; refused for an empty list or
    // one whose last event has no track.
    bool removeEventsFromTrack(const EventList& events);
    // Type 0: every event but the markers. YES without a record on an empty track.
    bool removeEventsOfEventType(SongEventType type, const SongTrackRef& track);
    bool replaceEvent(const SongEventRef& oldEvent, const SongEventRef& newEvent);
    bool replaceEvents(const EventList& oldEvents, const EventList& newEvents);

    // Straight lines of controller or pitch-bend events every `intervalTick`
    // between the two ends (snapped down to that grid, in either order),
    // replacing the old ones of the range; refused for an interval of 0.
    bool replaceControlChangeEventsOfControlNumber(std::uint8_t number, std::uint32_t startPosition,
                                                   std::uint8_t startValue, std::uint32_t lastPosition,
                                                   std::uint8_t lastValue, std::uint16_t intervalTick,
                                                   const SongTrackRef& track);
    bool replacePitchBendEventsWithLineFromStartPosition(std::uint32_t startPosition, std::uint16_t startValue,
                                                         std::uint32_t lastPosition, std::uint16_t lastValue,
                                                         std::uint16_t intervalTick, const SongTrackRef& track);
    struct SimpleEquation {
        double slope;
        double offset;
    };
    // The line through both ends on the interval grid, values normalised to
    // 0..1; nearly level lines are flattened (to the centre with `offsetFlag`).
    static SimpleEquation simpleEquationWithLineFromStartPosition(double startPosition, double normalizedStartValue,
                                                                  double lastPosition, double normalizedLastValue,
                                                                  std::uint16_t intervalTick, bool offsetFlag);

    // Queries: the events with start <= tick < end (type 0: all but markers).
    std::optional<EventList> eventsOfEventType(SongEventType type, std::uint32_t start, std::uint32_t end,
                                               const SongTrackRef& track) const;
    std::optional<EventList> eventsOfEventType(SongEventType type, const SongTrackRef& track) const;
    std::optional<EventList> eventsOfEventTypeAtPosition(SongEventType type, std::uint32_t position,
                                                         const SongTrackRef& track) const;

    // Moves through the event's own track; quantisation by quantizeTickToGrid.
    bool moveEvent(const SongEventRef& event, std::uint32_t positionTick);
    bool moveEvents(const EventList& events, std::int32_t positionTickOffset);
    bool quantizeEvents(const EventList& events, std::uint32_t quantizeTick);

    // Value edits. `mode` tells the value blocks 0 invoke, 1 undo, 2 redo.
    using ValueSetter = std::function<void(SongEvent&, std::uint32_t value)>;
    using ModeValueGetter = std::function<std::uint32_t(int mode, SongEvent&)>;
    using ModeOffsetGetter = std::function<std::uint32_t(int mode, SongEvent&, std::int32_t offset)>;
    using ModeValueSetter = std::function<void(int mode, SongEvent&, std::uint32_t value)>;
    // Refused when the values are equal.
    bool editEvent(const SongEventRef& event, std::uint32_t newValue, std::uint32_t oldValue, ValueSetter setValue);
    bool editNoteOnEventWithNote(const SongEventRef& event, std::uint8_t note);
    bool editNoteOnEventWithVelocity(const SongEventRef& event, std::uint8_t velocity);
    bool editNoteOnEventWithGateTime(const SongEventRef& event, std::uint16_t gateTime);
    bool editNoteOnEvent(const SongEventRef& event, std::uint8_t note, std::uint8_t velocity, std::uint16_t gateTime);
    bool editControlChangeEventWithNumber(const SongEventRef& event, std::uint8_t number);
    bool editControlChangeEventWithValue(const SongEventRef& event, std::uint8_t value);
    bool editPitchBendEvent(const SongEventRef& event, std::uint16_t value);
    bool editProgramChangeEvent(const SongEventRef& event, std::uint8_t number);
    // Many events of one type by an offset (the getter clamps) or to one value.
    bool editEventsValueOffset(const EventList& events, SongEventType type, std::int32_t offset,
                               ModeOffsetGetter getValue, ModeValueSetter setValue);
    bool editEventsNewVal(const EventList& events, SongEventType type, std::uint32_t newValue,
                          ModeValueGetter getValue, ModeValueSetter setValue);
    bool editNoteOnEventsWithNoteOffset(const EventList& events, std::int8_t offset);
    bool editNoteOnEventsWithVelocityOffset(const EventList& events, std::int8_t offset);
    // A note shorter than the minimum that would stay shorter keeps its length;
    // any other length below the minimum becomes the minimum.
    bool editNoteOnEventsWithGateTimeOffset(const EventList& events, std::int16_t offset,
                                            std::uint16_t minimumGateTime);
    bool editControlChangeEventsWithValueOffset(const EventList& events, std::int8_t offset);
    bool editPitchBendEventsWithValueOffset(const EventList& events, std::int16_t offset);
    bool editNoteOnEventsWithVelocity(const EventList& events, std::uint8_t velocity);
    bool editNoteOnEventsWithGateTime(const EventList& events, std::uint16_t gateTime);
    // Each note gets the low byte of its number; refused for an empty list or unequal counts.
    bool editNoteOnEventsWithVelocityArray(const EventList& notes, const std::vector<std::int64_t>& velocities);

    // ---- Recording (main thread) ----
    // Arms the track (adding it to currentRecordingTracks) with its option
    // bits and note grid; answers the track's arming.
    bool recStandby(const SongTrackRecRef& track, std::int32_t recOptionFlag, std::int32_t recQuantizeTick);
    // Takes the track out of currentRecordingTracks and asks it to stop; YES
    // when it accepted. The take ends on the render thread (on the next tick,
    // or through a render-thread job when the sequence is not playing); its
    // undo step (notifyRecStop) is made once it has ended: at once when it
    // already has, else on the main queue.
    bool recStop(const SongTrackRecRef& track);
    // One undo step for the take that ended; NO while the track is armed, is
    // stopping or records. A take that changed nothing records nothing.
    bool notifyRecStop(const SongTrackRecRef& track);
    // Forwards one message to the track's taker, which runs on the render
    // thread during a take.
    bool recMidiMessage(const std::uint8_t* bytes, std::uint16_t length, const SongTrackRecRef& track) {
        return recMidiMessage(bytes, length, 0, track);
    }
    bool recMidiMessage(const std::uint8_t* bytes, std::uint16_t length, std::uint32_t eventTag,
                        const SongTrackRecRef& track);

    // ---- Jobs for the render thread (main thread pushes, next tick runs) ----
    void flushNoteOffAsynchronously();
    void flushNoteOffAsynchronouslyOnTrack(const SongTrackRef& track);
    void cleanupSoundAsynchronouslyOnTrack(const SongTrackRef& track);
    // `block` runs on the render thread with the tracks (not the note-off
    // track) whose play position lies in their block range.
    void tracksInTrackBlockRangeAsynchronously(std::function<void(const std::vector<SongTrack*>&)> block);
    void setMuteAsynchronously(bool mute, const SongTrackRef& track);

    // Standard MIDI File export of the tracks (not the note-off track) at
    // `bpm`, with SongToSMFConverter's option bits, as format 0 or 1; nothing
    // while the sequence is not stopped or when writing fails.
    std::vector<std::uint8_t> smfDataWithBpm(float bpm, std::int32_t songConvertSetupEventFlag, bool format0);

    // ---- Roles ----
    bool canEventChase() const override { return isEventChaseOn(); }
    std::uint32_t totalProceededTick() const override { return totalSeqProceededTick(); }
    void trackDidSendNoteOn(SongTrack& track, std::uint8_t ch, std::uint8_t note, std::uint8_t velocity,
                            std::uint16_t gateTime, std::uint32_t eventTag) override;
    void trackWillSendNoteOn(SongTrack& track, std::uint8_t ch, std::uint8_t note) override;
    void trackCleanupSound(SongTrack& track) override;
    bool respondsToDidChangeUndoBuf() const override { return true; }
    bool respondsToDidChangeRedoBuf() const override { return true; }
    void commandInvokerDidChangeUndoBuf(CommandInvoker&, std::uint32_t count) override;
    void commandInvokerDidChangeRedoBuf(CommandInvoker&, std::uint32_t count) override;

    std::uint64_t liveId() const { return liveId_; }

private:
    struct TrackList {
        std::vector<SongTrackRef> tracks;  // immutable once published
    };
    const TrackList* trackList() const { return trackList_.load(std::memory_order_acquire); }
    void publish(std::vector<SongTrackRef> tracks);
    bool runUndoable(CommandRef command);
    void pushSeqThreadCommand(CommandRef command);
    void postOperation(std::int32_t operation);
    bool renderSetState(SeqState expected, SeqState desired);
    void setPendingNotice(MeasBeat mb);
    void resetCountersForPosition(std::uint32_t pos);
    void tickCountingIn(std::int16_t n);
    void tickPlaying(std::uint16_t n);
    void tellState(SeqState s);

    const std::uint64_t liveId_;
    std::shared_ptr<SongTrackNoteOff> noteOffTrack_;
    std::atomic<const TrackList*> trackList_{nullptr};
    std::atomic<std::int16_t> preCountRemainTick_{0};
    std::atomic<std::int16_t> clickRemainTick_{0};
    std::atomic<std::int16_t> beatRemainTick_{0};
    std::atomic<std::int32_t> clickIntervalTick_{240};
    std::atomic<SeqState> seqState_{kSeqStateStopped};
    std::atomic<std::uint64_t> loopRange_{std::uint64_t{960} << 32};  // start | end << 32
    std::atomic<std::uint32_t> totalSeqProceededTick_{0};
    std::atomic<std::int32_t> notifyMeas_{kNoMeasBeat};
    std::atomic<std::int32_t> notifyBeat_{kNoMeasBeat};
    std::atomic<bool> isClickOn_{false};
    std::atomic<bool> isEventChaseOn_{false};
    std::atomic<bool> isLoopOn_{false};
    std::atomic<std::uint8_t> numerator_{4};
    std::atomic<std::uint8_t> denominator_{4};
    std::atomic<bool> enableReceivingTimer_{true};
    std::atomic<std::uint16_t> oneBeatTick_{240};
    std::atomic<std::uint16_t> oneMeasureTick_{960};
    std::atomic<std::uint32_t> endOfSeqPositionTick_{0};
    std::atomic<std::uint32_t> seqPositionTick_{0};
    CommandInvoker mainThreadCommandInvoker_{4096, 32, 32};
    CommandInvoker seqThreadCommandInvoker_{4096, 1, 1, CommandInvoker::HandBack::ToMainThread};
    std::vector<SongTrackRecRef> currentRecordingTracks_;
    std::vector<std::weak_ptr<SongTrack>> formerTracks_;  // removed tracks that may still name us
    std::atomic<SongSeqDelegate*> delegate_{nullptr};
    std::string seqName_;
};

using SongSeqRef = std::shared_ptr<SongSeq>;

}  // namespace nw::sequencer
