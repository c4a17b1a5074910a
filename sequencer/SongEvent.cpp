/*
 * Implements how a track's events are linked, copied and turned into channel messages.
 * Constructors reduce the musical data to 7 bits and set an order priority; tick and priority
 * decide the place in a chain, so both must be settled before an event is linked. Firing reads the
 * stored fields, looks up the track and hands it the message, and an event without a track sends
 * nothing. copy() goes through the copy constructors and yields an unlinked duplicate that the
 * caller must chain itself.
 */
#include "sequencer/SongEvent.h"

#include "sequencer/SongTrack.h"

namespace nw::sequencer {

// ---- SongEvent ----

SongEvent::SongEvent(SongEventType type) : eventType_(type) {}

// The links and the holder index keep their defaults, null and -1. Copied links would be harmful:
// destroying the copy would run unchain() on the original's neighbours and cut the original out of
// its chain.
SongEvent::SongEvent(const SongEvent& other)
    : eventType_(other.eventType_),
      positionTick_(other.positionTick()),
      channel_(other.channel()),
      songTrack_(other.songTrack()),
      eventTag_(other.eventTag()),
      recTag_(other.recTag()),
      eventOrderPriority_(other.eventOrderPriority_) {}

// Neighbours hold plain pointers to this event, so they must be joined to each other before its
// memory goes away.
SongEvent::~SongEvent() { unchain(); }

// The event must be out of any chain on entry, since its former neighbours are not updated here.
// Null, or the event that already follows, leaves the chain as it is.
void SongEvent::chainEventToNext(SongEvent* e) {
    if (!e || e == nextEvent()) return;
    SongEvent* n = nextEvent();
    e->SEQSetPrevEvent(this);
    e->SEQSetNextEvent(n);
    SEQSetNextEvent(e);  // from here a forward walk reaches e, fully linked
    // Until this store a backward walk from n still goes straight to this event and misses e.
    if (n) n->SEQSetPrevEvent(e);
}

// Both neighbours are read before anything is cleared. With no links it changes nothing, so a
// second call, or the destructor's call after an explicit one, does no harm.
void SongEvent::unchain() {
    SongEvent* p = prevEvent();
    SongEvent* n = nextEvent();
    if (p) p->SEQSetNextEvent(n);
    if (n) n->SEQSetPrevEvent(p);
    SEQSetPrevEvent(nullptr);
    SEQSetNextEvent(nullptr);
}

// An ordinary event sits between two markers and so has both neighbours. The start and end markers
// have just one and override this test.
bool SongEvent::isChained() const { return prevEvent() != nullptr && nextEvent() != nullptr; }

std::uint8_t SongEvent::availableCh() const {
    SongTrack* t = songTrack();
    return (t && t->isTrackChEnabled()) ? t->trackCh() : channel();
}

// With -13, the remainder is -1, which becomes 11. With 140, (140 - 127 + 11) / 12 is 2, so two
// octaves come off and 116 remains; 127 passes unchanged.
int foldNoteIntoRange(std::int64_t note) {
    if (note < 0) note = (note % 12 + 12) % 12;              // raised by whole octaves to 0..11
    if (note > 127) note -= 12 * ((note - 127 + 11) / 12);  // lowered by whole octaves to 116..127
    return static_cast<int>(note);
}

// ---- Note on ----

SongEventNoteOn::SongEventNoteOn(std::uint32_t position, std::uint8_t note, std::uint8_t velocity,
                                 std::uint16_t gateTimeTick)
    : SongEvent(kSongEventNoteOn) {
    // Larger priorities come first at the same tick, as the start marker's 6 shows: bank select 4,
    // program change 3, other controllers and pitch bend 2, notes 1. A note therefore sounds with
    // the settings of its own tick.
    setEventOrderPriority(1);
    SEQSetPosition(position);
    setNote(note, velocity, gateTimeTick);
}

SongEventNoteOn::SongEventNoteOn(const SongEventNoteOn& o)
    : SongEvent(o), note_(o.note()), velocity_(o.velocity()), gate_(o.gateTimeTickLength()) {}

// In MIDI a note on with velocity 0 means note off, so 0 becomes 1. The mask comes first, so 128
// also ends up as 1.
void SongEventNoteOn::setVelocity(std::uint8_t v) {
    v &= 0x7F;
    velocity_.store(v == 0 ? 1 : v, std::memory_order_relaxed);
}

void SongEventNoteOn::setNote(std::uint8_t n, std::uint8_t v, std::uint16_t g) {
    setNote(n);
    setVelocity(v);
    setGateTimeTickLength(g);
}

bool SongEventNoteOn::isInRange(const NoteRange& r) const {
    const auto n = note(), v = velocity();
    const auto g = gateTimeTickLength();
    return n >= r.lowNote && n <= r.highNote && v >= r.lowVelocity && v <= r.highVelocity &&
           g >= r.shortestLength && g <= r.longestLength;
}

SongEventRef SongEventNoteOn::copy() const { return makeEvent<SongEventNoteOn>(*this); }

void SongEventNoteOn::SEQFireEventWithDelayTick(std::uint16_t) {
    SongTrack* t = songTrack();
    // Muting holds back note ons only; the other event types do not test it.
    if (!t || t->isMute()) return;
    // The stored note stays untouched. Note 120 with transposition 5 and octave offset 1 gives
    // 137, which folds to 125.
    const int sounding = foldNoteIntoRange(std::int64_t{note()} + t->transposeOffset() + 12 * std::int64_t{t->octaveOffset()});
    t->SEQSendNoteOnCh(availableCh(), static_cast<std::uint8_t>(sounding), velocity(), gateTimeTickLength(),
                       eventTag());
}

// ---- Note off ----

SongEventNoteOff::SongEventNoteOff(std::uint32_t position, std::uint8_t ch, std::uint8_t note, std::uint32_t tag,
                                   const SongTrack* noteOnTrack)
    : SongEvent(kSongEventNoteOff), noteOnTrack_(noteOnTrack) {
    setEventOrderPriority(1);
    SEQSetPosition(position);
    SEQSetChannel(ch);
    setNote(note);
    setEventTag(tag);
}

// poolNext is left null, so a copy does not join the free list of the event it came from.
SongEventNoteOff::SongEventNoteOff(const SongEventNoteOff& o)
    : SongEvent(o), note_(o.note()), noteOnTrack_(o.noteOnTrack_) {}

SongEventRef SongEventNoteOff::copy() const { return makeEvent<SongEventNoteOff>(*this); }

void SongEventNoteOff::SEQFireEventWithDelayTick(std::uint16_t) {
    // Uses the stored channel rather than availableCh(), so a later change of the track's channel
    // does not redirect it. The note goes out without transposition or folding, so it must already
    // be the pitch that sounded.
    if (SongTrack* t = songTrack()) t->SEQSendNoteOffCh(channel(), note(), eventTag());
}

// ---- Control change ----

SongEventControlChange::SongEventControlChange(std::uint32_t position, std::uint8_t number, std::uint8_t value)
    : SongEvent(kSongEventControlChange) {
    SEQSetPosition(position);
    setNumber(number);
    setValue(value);
}

SongEventControlChange::SongEventControlChange(const SongEventControlChange& o)
    : SongEvent(o), number_(o.number()), value_(o.value()) {}

void SongEventControlChange::setNumber(std::uint8_t n) {
    // 0xDF clears bit 5, so 0 and 32 both give 0, while 33 gives 1 and ranks 2.
    setEventOrderPriority((n & 0xDF) == 0 ? 4 : 2);
    number_.store(n & 0x7F, std::memory_order_relaxed);
}

bool SongEventControlChange::isInRange(const ControlChangeRange& r) const {
    const auto n = number(), v = value();
    return n >= r.lowNumber && n <= r.highNumber && v >= r.lowValue && v <= r.highValue;
}

SongEventRef SongEventControlChange::copy() const { return makeEvent<SongEventControlChange>(*this); }

void SongEventControlChange::SEQFireEventWithDelayTick(std::uint16_t) {
    if (SongTrack* t = songTrack()) t->SEQSendControlChangeCh(availableCh(), number(), value(), eventTag());
}

// ---- Pitch bend ----

SongEventPitchBend::SongEventPitchBend(std::uint32_t position, std::uint16_t value)
    : SongEvent(kSongEventPitchBend) {
    setEventOrderPriority(2);
    SEQSetPosition(position);
    setPitchBendValue(value);
}

SongEventPitchBend::SongEventPitchBend(std::uint32_t position, std::uint8_t msb, std::uint8_t lsb)
    : SongEventPitchBend(position, pitchBendValueFromMsb(msb, lsb)) {}

SongEventPitchBend::SongEventPitchBend(const SongEventPitchBend& o) : SongEvent(o), msb_(o.msb()), lsb_(o.lsb()) {}

// Splits a 14-bit value into two 7-bit halves: 10000 becomes msb 78 and lsb 16, and the centre
// 8192 becomes 64 and 0.
void SongEventPitchBend::setPitchBendValue(std::uint16_t v) {
    setMsb((v >> 7) & 0x7F);
    setLsb(v & 0x7F);
}

SongEventRef SongEventPitchBend::copy() const { return makeEvent<SongEventPitchBend>(*this); }

void SongEventPitchBend::SEQFireEventWithDelayTick(std::uint16_t) {
    // The low half goes first, as in a MIDI pitch bend message.
    if (SongTrack* t = songTrack()) t->SEQSendPitchBendCh(availableCh(), lsb(), msb(), eventTag());
}

// ---- Program change ----

SongEventProgramChange::SongEventProgramChange(std::uint32_t position, std::uint8_t number)
    : SongEvent(kSongEventProgramChange) {
    setEventOrderPriority(3);
    SEQSetPosition(position);
    setNumber(number);
}

SongEventProgramChange::SongEventProgramChange(const SongEventProgramChange& o)
    : SongEvent(o), number_(o.number()) {}

SongEventRef SongEventProgramChange::copy() const { return makeEvent<SongEventProgramChange>(*this); }

void SongEventProgramChange::SEQFireEventWithDelayTick(std::uint16_t) {
    if (SongTrack* t = songTrack()) t->SEQSendProgramChangeCh(availableCh(), number(), eventTag());
}

// ---- Markers ----

LoopStartEvent::LoopStartEvent() : SongEvent(kSongEventLoopStart), range_(std::uint64_t{960} << 32) {
    setEventOrderPriority(5);
}
LoopStartEvent::LoopStartEvent(const LoopStartEvent& o)
    : SongEvent(o), range_(o.range_.load(std::memory_order_acquire)) {}

// A length of 0 becomes 1, so a loop is never empty. The start is written twice, as chain position
// and in the range word, and the two must agree.
void LoopStartEvent::SEQSetLoopRange(std::uint32_t start, std::uint32_t length) {
    if (length == 0) length = 1;
    SEQSetPosition(start);
    range_.store(std::uint64_t{start} | (std::uint64_t{length} << 32), std::memory_order_release);
}

LoopRange LoopStartEvent::SEQLoopRange() const {
    const std::uint64_t w = range_.load(std::memory_order_acquire);
    return {static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(w >> 32)};
}
SongEventRef LoopStartEvent::copy() const { return makeEvent<LoopStartEvent>(*this); }

ChainStartEvent::ChainStartEvent() : SongEvent(kSongEventChainStart) { setEventOrderPriority(6); }
SongEventRef ChainStartEvent::copy() const { return makeEvent<ChainStartEvent>(*this); }

// The highest tick combined with the default priority 0 keeps this marker behind the other events.
ChainEndEvent::ChainEndEvent() : SongEvent(kSongEventChainEnd) { SEQSetPosition(0xFFFFFFFF); }
SongEventRef ChainEndEvent::copy() const { return makeEvent<ChainEndEvent>(*this); }

}  // namespace nw::sequencer
