// SongSeq: the undoable moves, quantisation and value edits of events.
// Main thread only; the commands change chains the render thread plays.
#include <algorithm>
#include <any>

#include "sequencer/Quantize.h"
#include "sequencer/SongSeq.h"
#include "sequencer/SongSeqEditingSupport.h"

namespace nw::sequencer {

using editing::result;
using editing::trackOf;

namespace {

using Ticks = std::vector<std::uint32_t>;

// Moves go through the event's own track, telling its delegate.
bool moveThroughTrack(const SongEventRef& e, std::uint32_t to) {
    // The track is looked up at each move, not stored in the command. An event that has no track,
    // or whose track is recording at that moment, is not moved.
    SongTrackRef track = trackOf(e);
    return track && track->SEQMoveEventOnMainThreadOnly(e, to, true);
}

// Called after a value has been written, so the delegate reads the new one. An event without a
// track, or a track without a delegate, is passed over silently.
void tellEdited(SongEvent& e) {
    SongTrack* track = e.songTrack();
    if (!track) return;
    if (SongTrackDelegate* d = track->delegate()) d->trackDidEditEvent(*track, e);
}

// Undo and redo of the multiple moves: each event goes to its stored tick and
// its current tick is stored instead, last event first; twice returns all.
CommandBlock exchangePositions(EventList events, std::string key) {
    return [events = std::move(events), key = std::move(key)](Command& c) -> CommandResult {
        auto it = c.savedDataDictionary().find(key);
        // Without a list of matching length the ticks could not be paired with the events by
        // index, so the block fails before it moves anything.
        if (it == c.savedDataDictionary().end()) return kCommandFailed;
        // The pointer leads to the vector inside the saved data, so the writes below change what
        // the next undo or redo will read.
        auto* ticks = std::any_cast<Ticks>(&it->second);
        if (!ticks || ticks->size() != events.size()) return kCommandFailed;
        for (std::size_t i = events.size(); i-- > 0;) {
            const std::uint32_t now = events[i]->positionTick();
            // Events at 10 and 20 moved by 5 stand at 15 and 25 with 10 and 20 stored. Undo moves
            // them back and stores 15 and 25 for redo. An event whose move was refused already
            // stands at its stored tick and is skipped.
            if (now != (*ticks)[i]) moveThroughTrack(events[i], (*ticks)[i]);
            (*ticks)[i] = now;
        }
        return kCommandDone;
    };
}

}  // namespace

// ---- Moves and quantisation ----

bool SongSeq::moveEvent(const SongEventRef& event, std::uint32_t positionTick) {
    if (!event) return false;
    static const std::string kKey = "Key_SavePos";
    return runUndoable(std::make_shared<Command>(
        "MainThreadCommand_Seq_EventMove",
        [event, positionTick](Command& c) -> CommandResult {
            // Compared when the command runs, so a move to the event's own tick ends as nothing to
            // do and saves no position.
            if (event->positionTick() == positionTick) return kCommandNothingToDo;
            // Saved before the move, which changes positionTick(). Undo casts to exactly
            // std::uint32_t, so the stored type must stay the same.
            c.savedDataDictionary()[kKey] = event->positionTick();
            return result(moveThroughTrack(event, positionTick));
        },
        [event](Command& c) {
            return result(moveThroughTrack(event, std::any_cast<std::uint32_t>(c.savedDataDictionary()[kKey])));
        }));
}

// Callers keep tick + offset inside the track's range; a move outside it is
// refused by the track and leaves that event where it was.
bool SongSeq::moveEvents(const EventList& events, std::int32_t positionTickOffset) {
    // An offset of 0 or an empty list is refused outright, without a command.
    if (positionTickOffset == 0 || events.empty()) return false;
    static const std::string kKey = "Key_MoveEvents";
    return runUndoable(std::make_shared<Command>(
        "MainThreadCommand_Seq_EventsMove",
        [events, positionTickOffset](Command& c) {
            Ticks ticks(events.size());
            // Last event first, the same order that exchangePositions uses for undo and redo.
            for (std::size_t i = events.size(); i-- > 0;) {
                ticks[i] = events[i]->positionTick();
                // Unsigned addition wraps, which makes negative offsets work: tick 100 with offset
                // -30 gives 70. Going below zero does not stop at 0: tick 10 with -30 becomes
                // 4294967276.
                moveThroughTrack(events[i], ticks[i] + static_cast<std::uint32_t>(positionTickOffset));
            }
            // Every event has an entry, moved or not, so the list always matches the events in
            // length, as exchangePositions requires.
            c.savedDataDictionary()[kKey] = std::move(ticks);
            // Both blocks use the same key: undo leaves behind the ticks that redo needs, and the
            // other way round.
            return kCommandDone;
        },
        exchangePositions(events, kKey), exchangePositions(events, kKey)));
}

bool SongSeq::quantizeEvents(const EventList& events, std::uint32_t quantizeTick) {
    // A grid of 0 ticks has no positions to snap to.
    if (quantizeTick == 0 || events.empty()) return false;
    static const std::string kKey = "Key_Quantize";
    return runUndoable(std::make_shared<Command>(
        "MainThreadCommand_Seq_EventsQuantize",
        [events, quantizeTick](Command& c) {
            Ticks ticks(events.size());
            for (std::size_t i = 0; i < events.size(); ++i) {
                // Stored even for an event that is already on the grid, to keep the indexes in
                // step. Such an event is not moved, so its track is not called for it.
                ticks[i] = events[i]->positionTick();
                const std::uint32_t to = quantizeTickToGrid(ticks[i], quantizeTick);
                if (to != ticks[i]) moveThroughTrack(events[i], to);
            }
            c.savedDataDictionary()[kKey] = std::move(ticks);
            return kCommandDone;
        },
        exchangePositions(events, kKey), exchangePositions(events, kKey)));
}

// ---- One value of one event ----
// Refused for the events of a recording track, like every edit of it.

bool SongSeq::editEvent(const SongEventRef& event, std::uint32_t newValue, std::uint32_t oldValue,
                        ValueSetter setValue) {
    // Undo writes back the oldValue passed in here, so the caller must hand over the event's
    // current value. Equal values return false without a command. An event that belongs to no
    // track may be edited.
    if (!event || !setValue || newValue == oldValue || editing::inRecordingTrack(*event)) return false;
    // The setter runs first, then the delegate is told. Undo takes the same path with the old
    // value, so it is reported like any other edit.
    auto write = [event, setValue](std::uint32_t v) {
        setValue(*event, v);
        tellEdited(*event);
        return kCommandDone;
    };
    return runUndoable(std::make_shared<Command>(
        "MainThreadCommand_Seq_EventEdit", [write, newValue](Command&) { return write(newValue); },
        [write, oldValue](Command&) { return write(oldValue); }));
}

namespace {
// The checking form: null for a null event or one of another type. The single-event edits use it
// as their guard, and a null result makes them return false.
template <class T>
T* as(const SongEventRef& e, SongEventType type) {
    return e && e->eventType() == type ? static_cast<T*>(e.get()) : nullptr;
}
// The unchecked form, for blocks that run after the type has been established. On an event of
// another type the cast would be undefined behaviour.
template <class T>
T& as(SongEvent& e) {
    return static_cast<T&>(e);
}
}  // namespace

bool SongSeq::editNoteOnEventWithNote(const SongEventRef& event, std::uint8_t note) {
    auto* n = as<SongEventNoteOn>(event, kSongEventNoteOn);
    // The current note is read now, as the old value for undo. Setters take 32 bits so that
    // editEvent can serve every kind of value, and each one narrows to its own field.
    return n && editEvent(event, note, n->note(), [](SongEvent& e, std::uint32_t v) {
        as<SongEventNoteOn>(e).setNote(static_cast<std::uint8_t>(v));
    });
}

bool SongSeq::editNoteOnEventWithVelocity(const SongEventRef& event, std::uint8_t velocity) {
    auto* n = as<SongEventNoteOn>(event, kSongEventNoteOn);
    return n && editEvent(event, velocity, n->velocity(), [](SongEvent& e, std::uint32_t v) {
        as<SongEventNoteOn>(e).setVelocity(static_cast<std::uint8_t>(v));
    });
}

bool SongSeq::editNoteOnEventWithGateTime(const SongEventRef& event, std::uint16_t gateTime) {
    auto* n = as<SongEventNoteOn>(event, kSongEventNoteOn);
    return n && editEvent(event, gateTime, n->gateTimeTickLength(), [](SongEvent& e, std::uint32_t v) {
        as<SongEventNoteOn>(e).setGateTimeTickLength(static_cast<std::uint16_t>(v));
    });
}

// Note, velocity and length in one value: note << 24 | velocity << 16 | length.
bool SongSeq::editNoteOnEvent(const SongEventRef& event, std::uint8_t note, std::uint8_t velocity,
                              std::uint16_t gateTime) {
    auto* n = as<SongEventNoteOn>(event, kSongEventNoteOn);
    if (!n) return false;
    // Note 60, velocity 100 and length 480 pack to 0x3C6401E0. One number lets editEvent compare,
    // write and undo the three fields as a single edit, with one call to the delegate.
    auto pack = [](std::uint32_t note, std::uint32_t velocity, std::uint32_t gate) {
        return note << 24 | velocity << 16 | gate;
    };
    return editEvent(event, pack(note, velocity, gateTime), pack(n->note(), n->velocity(), n->gateTimeTickLength()),
                     [](SongEvent& e, std::uint32_t v) {
                         auto& on = as<SongEventNoteOn>(e);
                         // Unpacks in the same layout as pack. The masks limit note and velocity
                         // to 0..127, so a note of 200 would be written as 72; the length uses all
                         // its 16 bits.
                         on.setNote(static_cast<std::uint8_t>((v >> 24) & 0x7F));
                         on.setVelocity(static_cast<std::uint8_t>((v >> 16) & 0x7F));
                         on.setGateTimeTickLength(static_cast<std::uint16_t>(v & 0xFFFF));
                     });
}

// The event keeps its place in the chain; its order priority follows the number.
bool SongSeq::editControlChangeEventWithNumber(const SongEventRef& event, std::uint8_t number) {
    auto* cc = as<SongEventControlChange>(event, kSongEventControlChange);
    // The setter changes only the number and does not take the event out of the track and put it
    // back.
    return cc && editEvent(event, number, cc->number(), [](SongEvent& e, std::uint32_t v) {
        as<SongEventControlChange>(e).setNumber(static_cast<std::uint8_t>(v));
    });
}

bool SongSeq::editControlChangeEventWithValue(const SongEventRef& event, std::uint8_t value) {
    auto* cc = as<SongEventControlChange>(event, kSongEventControlChange);
    return cc && editEvent(event, value, cc->value(), [](SongEvent& e, std::uint32_t v) {
        as<SongEventControlChange>(e).setValue(static_cast<std::uint8_t>(v));
    });
}

bool SongSeq::editPitchBendEvent(const SongEventRef& event, std::uint16_t value) {
    auto* pb = as<SongEventPitchBend>(event, kSongEventPitchBend);
    return pb && editEvent(event, value, pb->pitchBendValue(), [](SongEvent& e, std::uint32_t v) {
        as<SongEventPitchBend>(e).setPitchBendValue(static_cast<std::uint16_t>(v));
    });
}

bool SongSeq::editProgramChangeEvent(const SongEventRef& event, std::uint8_t number) {
    auto* pc = as<SongEventProgramChange>(event, kSongEventProgramChange);
    return pc && editEvent(event, number, pc->number(), [](SongEvent& e, std::uint32_t v) {
        as<SongEventProgramChange>(e).setNumber(static_cast<std::uint8_t>(v));
    });
}

// ---- Values of many events ----

namespace {

// One key for invoke, undo and redo of both families; the blocks find each other's values only
// through it.
const std::string kChangedValues = "Key_ChangeMultipleValues";

// Undo (mode 1) and redo (mode 2) of both many-event families: each event
// takes its stored value, and its current one is stored instead.
CommandBlock exchangeValues(EventList events, SongEventType type, int mode, SongSeq::ModeValueGetter get,
                            SongSeq::ModeValueSetter set) {
    return [=](Command& c) -> CommandResult {
        auto it = c.savedDataDictionary().find(kChangedValues);
        if (it == c.savedDataDictionary().end()) return kCommandFailed;
        // As in exchangePositions, this points into the saved data, so the old and new values
        // change places there.
        auto* values = std::any_cast<std::vector<std::uint32_t>>(&it->second);
        if (!values || values->size() != events.size()) return kCommandFailed;
        for (std::size_t i = 0; i < events.size(); ++i) {
            SongEvent& e = *events[i];
            // Checked before get and set, which cast without a check of their own.
            if (e.eventType() != type) return kCommandFailed;
            // Read before the write below, or the value to store for the opposite direction would
            // be lost.
            const std::uint32_t now = get(mode, e);
            set(mode, e, (*values)[i]);
            tellEdited(e);
            (*values)[i] = now;
        }
        return kCommandDone;
    };
}

// Invoke of both families: `next(e)` gives the event's new value. An event of
// another type fails the command there; the events before it keep their new
// values and nothing is recorded.
CommandRef manyValuesCommand(const char* type, EventList events, SongEventType eventType,
                             std::function<std::uint32_t(SongEvent&)> next, SongSeq::ModeValueGetter get,
                             SongSeq::ModeValueSetter set) {
    return std::make_shared<Command>(
        type,
        [=](Command& c) -> CommandResult {
            // Mode 0 marks the invoke, against 1 for undo and 2 for redo. Getters and setters
            // receive it so that they can apply a rule to the first edit alone, as the gate time
            // setter does.
            std::vector<std::uint32_t> kept(events.size());
            for (std::size_t i = 0; i < events.size(); ++i) {
                SongEvent& e = *events[i];
                if (e.eventType() != eventType) return kCommandFailed;
                // The old value is fetched before next(e) and the write, since next may itself
                // compute from the event's current value.
                kept[i] = get(0, e);
                set(0, e, next(e));
                tellEdited(e);
            }
            // Stored only once the whole list has gone through, so undo never meets a half-filled
            // list.
            c.savedDataDictionary()[kChangedValues] = std::move(kept);
            return kCommandDone;
        },
        exchangeValues(events, eventType, 1, get, set), exchangeValues(events, eventType, 2, get, set));
}

// Also refuses a list holding an event of a recording track.
bool holdsNullOrRecording(const EventList& events) {
    // The null test comes first because inRecordingTrack needs a real event.
    return std::any_of(events.begin(), events.end(),
                       [](const SongEventRef& e) { return !e || editing::inRecordingTrack(*e); });
}

std::uint32_t clampedSum(std::uint32_t value, std::int32_t offset, std::int64_t high) {
    // Summed in 64 bits: 5 with offset -10 is -5 and clamps to 0, where 32-bit unsigned arithmetic
    // would wrap to a huge value and clamp to the top. 120 with offset 10 and high 127 gives 127.
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(std::int64_t{value} + offset, 0, high));
}

}  // namespace

bool SongSeq::editEventsValueOffset(const EventList& events, SongEventType type, std::int32_t offset,
                                    ModeOffsetGetter getValue, ModeValueSetter setValue) {
    if (offset == 0 || events.empty() || holdsNullOrRecording(events) || !getValue || !setValue) return false;
    // With offset 0 the getter returns the current value, so one function serves both for reading
    // and for computing the new value.
    ModeValueGetter plain = [getValue](int mode, SongEvent& e) { return getValue(mode, e, 0); };
    // Undo restores stored values and does not subtract the offset. A velocity of 120 raised by 10
    // stops at 127 and comes back as 120, not 117.
    return runUndoable(manyValuesCommand(
        "MainThreadCommand_Seq_EventsOffsetEdit", events, type,
        [getValue, offset](SongEvent& e) { return getValue(0, e, offset); }, plain, setValue));
}

bool SongSeq::editEventsNewVal(const EventList& events, SongEventType type, std::uint32_t newValue,
                               ModeValueGetter getValue, ModeValueSetter setValue) {
    // A new value of 0 is allowed here, unlike an offset of 0, which would change nothing. Events
    // that already have the value are written and reported as well.
    if (events.empty() || holdsNullOrRecording(events) || !getValue || !setValue) return false;
    return runUndoable(manyValuesCommand(
        "MainThreadCommand_Seq_EventsEdit", events, type, [newValue](SongEvent&) { return newValue; }, getValue,
        setValue));
}

bool SongSeq::editNoteOnEventsWithNoteOffset(const EventList& events, std::int8_t offset) {
    // Each note is clamped on its own, so intervals can shrink at the edge: 120 and 125 raised by
    // 5 become 125 and 127.
    return editEventsValueOffset(
        events, kSongEventNoteOn, offset,
        [](int, SongEvent& e, std::int32_t off) { return clampedSum(as<SongEventNoteOn>(e).note(), off, 127); },
        [](int, SongEvent& e, std::uint32_t v) { as<SongEventNoteOn>(e).setNote(static_cast<std::uint8_t>(v)); });
}

bool SongSeq::editNoteOnEventsWithVelocityOffset(const EventList& events, std::int8_t offset) {
    return editEventsValueOffset(
        events, kSongEventNoteOn, offset,
        [](int, SongEvent& e, std::int32_t off) { return clampedSum(as<SongEventNoteOn>(e).velocity(), off, 127); },
        [](int, SongEvent& e, std::uint32_t v) { as<SongEventNoteOn>(e).setVelocity(static_cast<std::uint8_t>(v)); });
}

bool SongSeq::editNoteOnEventsWithGateTimeOffset(const EventList& events, std::int16_t offset,
                                                 std::uint16_t minimumGateTime) {
    return editEventsValueOffset(
        events, kSongEventNoteOn, offset,
        [](int, SongEvent& e, std::int32_t off) {
            // The upper limit is the largest 16-bit length, so the cast in the setter loses
            // nothing.
            return clampedSum(as<SongEventNoteOn>(e).gateTimeTickLength(), off, 0xFFFF);
        },
        [minimumGateTime](int mode, SongEvent& e, std::uint32_t v) {
            auto& on = as<SongEventNoteOn>(e);
            // The minimum applies to the invoke only. Take a minimum of 20 and a note of length 15
            // raised by 10 to 25: undo has to write 15 again, and with the rule in force it would
            // write 20.
            if (mode == 0 && v < minimumGateTime) {
                // With a minimum of 20, length 50 lowered by 40 stops at 20 instead of 10. Length
                // 15 lowered by 5 stays at 15, since raising it to 20 would lengthen a note that
                // was to be shortened.
                if (on.gateTimeTickLength() < minimumGateTime) return;  // already short: left as it is
                v = minimumGateTime;
            }
            on.setGateTimeTickLength(static_cast<std::uint16_t>(v));
        });
}

bool SongSeq::editControlChangeEventsWithValueOffset(const EventList& events, std::int8_t offset) {
    return editEventsValueOffset(
        events, kSongEventControlChange, offset,
        [](int, SongEvent& e, std::int32_t off) { return clampedSum(as<SongEventControlChange>(e).value(), off, 127); },
        [](int, SongEvent& e, std::uint32_t v) {
            as<SongEventControlChange>(e).setValue(static_cast<std::uint8_t>(v));
        });
}

bool SongSeq::editPitchBendEventsWithValueOffset(const EventList& events, std::int16_t offset) {
    return editEventsValueOffset(
        events, kSongEventPitchBend, offset,
        [](int, SongEvent& e, std::int32_t off) {
            // 16383 is the top of the 14-bit pitch-bend range, and the same scale that the
            // pitch-bend lines use.
            return clampedSum(as<SongEventPitchBend>(e).pitchBendValue(), off, 16383);
        },
        [](int, SongEvent& e, std::uint32_t v) {
            as<SongEventPitchBend>(e).setPitchBendValue(static_cast<std::uint16_t>(v));
        });
}

bool SongSeq::editNoteOnEventsWithVelocity(const EventList& events, std::uint8_t velocity) {
    // All notes get the same velocity, while the getter fetches each one's own for undo.
    return editEventsNewVal(
        events, kSongEventNoteOn, velocity, [](int, SongEvent& e) { return std::uint32_t{as<SongEventNoteOn>(e).velocity()}; },
        [](int, SongEvent& e, std::uint32_t v) { as<SongEventNoteOn>(e).setVelocity(static_cast<std::uint8_t>(v)); });
}

bool SongSeq::editNoteOnEventsWithGateTime(const EventList& events, std::uint16_t gateTime) {
    return editEventsNewVal(
        events, kSongEventNoteOn, gateTime,
        [](int, SongEvent& e) { return std::uint32_t{as<SongEventNoteOn>(e).gateTimeTickLength()}; },
        [](int, SongEvent& e, std::uint32_t v) {
            // The length is set as given; the minimum of the offset edit has no counterpart here.
            as<SongEventNoteOn>(e).setGateTimeTickLength(static_cast<std::uint16_t>(v));
        });
}

bool SongSeq::editNoteOnEventsWithVelocityArray(const EventList& notes, const std::vector<std::int64_t>& velocities) {
    // Velocities are paired with the notes by index, so the two lists must be equally long.
    if (notes.empty() || notes.size() != velocities.size()) return false;
    // Rejects null entries and other event types before a command exists, which lets the blocks
    // below use the unchecked cast.
    for (const auto& n : notes)
        if (!as<SongEventNoteOn>(n, kSongEventNoteOn)) return false;
    static const std::string kKey = "Key_EditNotes";
    auto write = [notes](const std::vector<std::int64_t>& values) {
        for (std::size_t i = 0; i < notes.size(); ++i) {
            // Only the low 8 bits are kept, so 300 would be written as 44.
            as<SongEventNoteOn>(*notes[i]).setVelocity(static_cast<std::uint8_t>(values[i] & 0xFF));
            tellEdited(*notes[i]);
        }
    };
    return runUndoable(std::make_shared<Command>(
        "MainThreadCommand_Seq_NoteEventsEdit",
        [notes, velocities, write](Command& c) {
            std::vector<std::int64_t> old;
            // All old velocities are collected before the first write. They are kept as 64-bit
            // values because write() takes the same vector type for the new list and for undo.
            for (const auto& n : notes) old.push_back(as<SongEventNoteOn>(*n).velocity());
            write(velocities);
            c.savedDataDictionary()[kKey] = std::move(old);
            return kCommandDone;
        },
        [write](Command& c) {
            // The cast must name the exact vector type stored above, or it throws.
            write(std::any_cast<std::vector<std::int64_t>&>(c.savedDataDictionary()[kKey]));
            return kCommandDone;
        }));
}

}  // namespace nw::sequencer
