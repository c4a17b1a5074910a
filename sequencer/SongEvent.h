// Song events: the notes, controllers, pitch bends and program changes of a
// track, and the markers that head and close a chain (and its loop start).
//
// A track keeps its events in a doubly linked chain sorted by tick and order
// priority. The main thread edits chains while the render thread walks and
// fires them, so every field the render thread reads is atomic: the links are
// published with sequentially consistent stores, in an order that never shows
// a half-linked event; positions change only while an event is out of a chain.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "sequencer/EventPool.h"

namespace nw::sequencer {

class SongTrack;
class SongEvent;
using SongEventRef = std::shared_ptr<SongEvent>;

using SongEventType = std::int32_t;
inline constexpr SongEventType kSongEventNoteOff = 0x80;
inline constexpr SongEventType kSongEventNoteOn = 0x90;
inline constexpr SongEventType kSongEventControlChange = 0xB0;
inline constexpr SongEventType kSongEventProgramChange = 0xC0;
inline constexpr SongEventType kSongEventPitchBend = 0xE0;
inline constexpr SongEventType kSongEventChainStart = 0x8001;
inline constexpr SongEventType kSongEventChainEnd = 0x8004;
inline constexpr SongEventType kSongEventLoopStart = 0x8008;
inline constexpr SongEventType kSongEventMarkerBit = 0x8000;

// Value ranges of the event filters; all bounds inclusive.
struct NoteRange {
    std::uint8_t lowNote, highNote, lowVelocity, highVelocity;
    std::uint16_t shortestLength, longestLength;
};
struct ControlChangeRange {
    std::uint8_t lowNumber, highNumber, lowValue, highValue;
};

class SongEvent {
public:
    explicit SongEvent(SongEventType type);  // order priority 0, unchained, no track
    virtual ~SongEvent();                    // unchains first
    SongEvent& operator=(const SongEvent&) = delete;

    SongEventType eventType() const { return eventType_; }
    bool isMarker() const { return (eventType_ & kSongEventMarkerBit) != 0; }
    std::uint32_t positionTick() const { return positionTick_.load(std::memory_order_relaxed); }
    std::uint8_t channel() const { return channel_.load(std::memory_order_relaxed); }
    SongTrack* songTrack() const { return songTrack_.load(std::memory_order_relaxed); }
    SongEvent* nextEvent() const { return next_.load(std::memory_order_seq_cst); }
    SongEvent* prevEvent() const { return prev_.load(std::memory_order_seq_cst); }
    std::uint32_t eventTag() const { return eventTag_.load(std::memory_order_relaxed); }
    std::uint32_t recTag() const { return recTag_.load(std::memory_order_relaxed); }
    std::int32_t eventOrderPriority() const { return eventOrderPriority_; }
    void setEventTag(std::uint32_t tag) { eventTag_.store(tag, std::memory_order_relaxed); }
    void setRecTag(std::uint32_t tag) { recTag_.store(tag, std::memory_order_relaxed); }
    void setEventOrderPriority(std::int32_t p) { eventOrderPriority_ = p; }

    // The owning track's calls. The markers' links change only through these.
    void SEQSetPosition(std::uint32_t tick) { positionTick_.store(tick, std::memory_order_relaxed); }
    void SEQSetChannel(std::uint8_t ch) { channel_.store(ch, std::memory_order_relaxed); }
    void SEQSetTrack(SongTrack* track) { songTrack_.store(track, std::memory_order_relaxed); }
    void SEQSetPrevEvent(SongEvent* e) { prev_.store(e, std::memory_order_seq_cst); }
    void SEQSetNextEvent(SongEvent* e) { next_.store(e, std::memory_order_seq_cst); }

    // Links `e` directly after this event. The new event's own links are set
    // first, then its neighbours', so a reader walking forward meets either
    // the old chain or the complete new one.
    void chainEventToNext(SongEvent* e);
    // Links the neighbours to each other, then clears this event's links.
    void unchain();
    virtual bool isChained() const;

    // The channel the event plays on: the track's when it has one.
    std::uint8_t availableCh() const;

    // A field-by-field copy from the pool, track and tags kept, links cleared.
    virtual SongEventRef copy() const = 0;

    // Render thread: sends the event to its track as a message. Markers and
    // the base send nothing.
    virtual void SEQFireEventWithDelayTick(std::uint16_t /*delayTick*/) {}
    virtual void debugout() const {}

    // Main-thread bookkeeping of the owning track's holder (index of the
    // holder's slot that owns this event, or -1).
    std::int32_t holderIndex() const { return holderIndex_; }
    void setHolderIndex(std::int32_t i) { holderIndex_ = i; }

protected:
    SongEvent(const SongEvent& other);  // for copy(): links cleared

private:
    const SongEventType eventType_;
    std::atomic<std::uint32_t> positionTick_{0};
    std::atomic<std::uint8_t> channel_{0};
    std::atomic<SongTrack*> songTrack_{nullptr};
    std::atomic<SongEvent*> next_{nullptr};
    std::atomic<SongEvent*> prev_{nullptr};
    std::atomic<std::uint32_t> eventTag_{0};
    std::atomic<std::uint32_t> recTag_{0};
    std::int32_t eventOrderPriority_ = 0;
    std::int32_t holderIndex_ = -1;
};

class SongEventNoteOn : public SongEvent {
public:
    SongEventNoteOn(std::uint32_t position = 0, std::uint8_t note = 0, std::uint8_t velocity = 0,
                    std::uint16_t gateTimeTick = 0);
    SongEventNoteOn(const SongEventNoteOn& other);
    std::uint8_t note() const { return note_.load(std::memory_order_relaxed); }
    std::uint8_t velocity() const { return velocity_.load(std::memory_order_relaxed); }
    std::uint16_t gateTimeTickLength() const { return gate_.load(std::memory_order_relaxed); }
    void setNote(std::uint8_t n) { note_.store(n & 0x7F, std::memory_order_relaxed); }
    void setVelocity(std::uint8_t v);
    void setGateTimeTickLength(std::uint16_t g) { gate_.store(g == 0 ? 1 : g, std::memory_order_relaxed); }
    void setNote(std::uint8_t n, std::uint8_t v, std::uint16_t g);
    bool isInRange(const NoteRange& r) const;
    SongEventRef copy() const override;
    void SEQFireEventWithDelayTick(std::uint16_t delayTick) override;

private:
    std::atomic<std::uint8_t> note_{0};
    std::atomic<std::uint8_t> velocity_{1};
    std::atomic<std::uint16_t> gate_{1};
};

class SongEventNoteOff : public SongEvent {
public:
    SongEventNoteOff(std::uint32_t position, std::uint8_t ch, std::uint8_t note, std::uint32_t eventTag,
                     const SongTrack* noteOnTrack);
    SongEventNoteOff(const SongEventNoteOff& other);
    std::uint8_t note() const { return note_.load(std::memory_order_relaxed); }
    void setNote(std::uint8_t n) { note_.store(n & 0x7F, std::memory_order_relaxed); }
    // The track whose note this ends; compared, never followed.
    const SongTrack* noteOnTrack() const { return noteOnTrack_; }
    void setNoteOnTrack(const SongTrack* t) { noteOnTrack_ = t; }
    SongEventRef copy() const override;
    void SEQFireEventWithDelayTick(std::uint16_t delayTick) override;

    // The note-off track's own storage: the next free event of its pool.
    SongEventNoteOff* poolNext = nullptr;

private:
    std::atomic<std::uint8_t> note_{0};
    const SongTrack* noteOnTrack_ = nullptr;
};

class SongEventControlChange : public SongEvent {
public:
    SongEventControlChange(std::uint32_t position = 0, std::uint8_t number = 0, std::uint8_t value = 0);
    SongEventControlChange(const SongEventControlChange& other);
    std::uint8_t number() const { return number_.load(std::memory_order_relaxed); }
    std::uint8_t value() const { return value_.load(std::memory_order_relaxed); }
    // Bank select (0 and 32) ranks 4, every other controller 2. The place in
    // a chain is not changed by a new number.
    void setNumber(std::uint8_t n);
    void setValue(std::uint8_t v) { value_.store(v & 0x7F, std::memory_order_relaxed); }
    bool isInRange(const ControlChangeRange& r) const;
    SongEventRef copy() const override;
    void SEQFireEventWithDelayTick(std::uint16_t delayTick) override;

private:
    std::atomic<std::uint8_t> number_{0};
    std::atomic<std::uint8_t> value_{0};
};

class SongEventPitchBend : public SongEvent {
public:
    SongEventPitchBend(std::uint32_t position, std::uint16_t pitchBendValue);
    SongEventPitchBend(std::uint32_t position, std::uint8_t msb, std::uint8_t lsb);
    SongEventPitchBend(const SongEventPitchBend& other);
    static std::uint16_t pitchBendValueFromMsb(std::uint8_t msb, std::uint8_t lsb) {
        return static_cast<std::uint16_t>((msb & 0x7F) * 128 + lsb);
    }
    std::uint8_t msb() const { return msb_.load(std::memory_order_relaxed); }
    std::uint8_t lsb() const { return lsb_.load(std::memory_order_relaxed); }
    void setMsb(std::uint8_t v) { msb_.store(v, std::memory_order_relaxed); }
    void setLsb(std::uint8_t v) { lsb_.store(v, std::memory_order_relaxed); }
    std::uint16_t pitchBendValue() const { return pitchBendValueFromMsb(msb(), lsb()); }
    void setPitchBendValue(std::uint16_t v);
    SongEventRef copy() const override;
    void SEQFireEventWithDelayTick(std::uint16_t delayTick) override;

private:
    std::atomic<std::uint8_t> msb_{0};
    std::atomic<std::uint8_t> lsb_{0};
};

class SongEventProgramChange : public SongEvent {
public:
    SongEventProgramChange(std::uint32_t position, std::uint8_t number);
    SongEventProgramChange(const SongEventProgramChange& other);
    std::uint8_t number() const { return number_.load(std::memory_order_relaxed); }
    void setNumber(std::uint8_t n) { number_.store(n & 0x7F, std::memory_order_relaxed); }
    SongEventRef copy() const override;
    void SEQFireEventWithDelayTick(std::uint16_t delayTick) override;

private:
    std::atomic<std::uint8_t> number_{0};
};

// A loop's start and length, read together: the render thread never sees the
// start of one range with the length of another.
struct LoopRange {
    std::uint32_t start;
    std::uint32_t length;
    std::uint32_t end() const { return start + length; }
};

class LoopStartEvent : public SongEvent {
public:
    LoopStartEvent();  // position 0, length 960
    LoopStartEvent(const LoopStartEvent& other);
    // The owning track's calls (main thread). The start is also the marker's
    // chain position, so it changes only while the marker is out of a chain.
    void SEQSetLoopRange(std::uint32_t start, std::uint32_t length);
    void SEQSetLoopLength(std::uint32_t length) { SEQSetLoopRange(SEQLoopRange().start, length); }
    // Any thread: one word, start and length of the same change.
    LoopRange SEQLoopRange() const;
    std::uint32_t SEQLoopLengthTick() const { return SEQLoopRange().length; }
    std::uint32_t SEQLoopEndPosition() const { return SEQLoopRange().end(); }
    SongEventRef copy() const override;

private:
    std::atomic<std::uint64_t> range_;  // start in the low half, length in the high half
};

class ChainStartEvent : public SongEvent {
public:
    ChainStartEvent();
    ChainStartEvent(const ChainStartEvent& other) : SongEvent(other) {}
    bool isChained() const override { return nextEvent() != nullptr; }
    SongEventRef copy() const override;
};

class ChainEndEvent : public SongEvent {
public:
    ChainEndEvent();
    ChainEndEvent(const ChainEndEvent& other) : SongEvent(other) {}
    bool isChained() const override { return prevEvent() != nullptr; }
    SongEventRef copy() const override;
};

// Folds a sounding note into 0..127 by whole octaves, in constant time. It
// takes 64 bits so that a note plus any 32-bit transposition and 12 times any
// 32-bit octave offset cannot overflow.
int foldNoteIntoRange(std::int64_t note);

}  // namespace nw::sequencer
