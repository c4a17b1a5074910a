// SongSeq: the undoable editing of settings, tracks and event sets, the
// straight lines of controller and pitch-bend events, and the event queries.
// Main thread only; the commands change chains the render thread plays.
#include <algorithm>
#include <any>
#include <cmath>

#include "sequencer/SongSeq.h"
#include "sequencer/SongSeqEditingSupport.h"

namespace nw::sequencer {

using editing::result;
using editing::editable;
using editing::trackOf;

// ---- Settings and tracks ----

bool SongSeq::setTimeSignatureWithNumerator(std::uint8_t numerator, std::uint8_t denominatorExp) {
    // The denominator arrives as a power of two: 3 gives 1 << 3 = 8, so numerator 6 with exponent
    // 3 means 6/8. The limit of 4 makes 16 the largest denominator.
    if (numerator == 0 || denominatorExp > 4) return false;
    const auto denominator = static_cast<std::uint8_t>(1u << denominatorExp);
    // A signature that is already in force counts as success, but no command is run for it.
    if (numerator == timeSignatureNumerator() && denominator == timeSignatureDenominator()) return true;
    // Shared by all three blocks, so invoke, undo and redo report a refusal in the same way. It
    // holds a plain pointer to this SongSeq, which therefore has to outlive the command.
    auto set = [this](std::uint8_t n, std::uint8_t d) {
        return result(SEQSetTimeSignatureOnMainThreadOnlyNumerator(n, d));
    };
    return runUndoable(std::make_shared<Command>(
        "MainThreadCommand_Seq_SeqTimeSig",
        [this, set, numerator, denominator](Command& c) {
            // Both old values are read when the command runs and before set() overwrites them;
            // read afterwards, undo would restore the new signature.
            c.savedDataDictionary()["Key_TimeSignatureNumerator"] = timeSignatureNumerator();
            c.savedDataDictionary()["Key_TimeSignatureDenominator"] = timeSignatureDenominator();
            return set(numerator, denominator);
        },
        [set](Command& c) {
            // any_cast throws unless the stored type is exactly std::uint8_t, so the getters'
            // return type and these casts have to change together.
            auto& saved = c.savedDataDictionary();
            return set(std::any_cast<std::uint8_t>(saved["Key_TimeSignatureNumerator"]),
                       std::any_cast<std::uint8_t>(saved["Key_TimeSignatureDenominator"]));
        },
        [set, numerator, denominator](Command&) { return set(numerator, denominator); }));
}

bool SongSeq::setName(std::string name, const SongTrackRef& track) {
    // Only a null track is refused. A rename does not ask editable(), so unlike the event edits
    // below it also goes through during a take.
    if (!track) return false;
    // Copied before the command exists, so the undo block carries the old name itself and needs no
    // saved data.
    std::string before = track->trackName();
    return runUndoable(std::make_shared<Command>(
        "MainThreadCommand_Seq_TrackChangeName",
        [track, name](Command&) {
            track->setTrackName(name);
            return kCommandDone;
        },
        [track, before](Command&) {
            track->setTrackName(before);
            return kCommandDone;
        }));
}

// ---- Adding and removing events ----

bool SongSeq::setEvent(const SongEventRef& event, const SongTrackRef& track) {
    // editable() also covers a null track.
    if (!event || !editable(track)) return false;
    return runUndoable(std::make_shared<Command>(
        "MainThreadCommand_Seq_TrackAddEvent",
        [track, event](Command&) { return result(track->SEQInsertEventOnMainThreadOnly(event, true)); },
        [track, event](Command&) { return result(track->SEQRemoveEventOnMainThreadOnly(event, true)); }));
}

// A refused insert inside a batch does not fail the command.
bool SongSeq::setEvents(const EventList& events, const SongTrackRef& track) {
    if (!editable(track)) return false;
    return runUndoable(std::make_shared<Command>(
        "MainThreadCommand_Seq_TrackAddEvents",
        [track, events](Command&) {
            // The batch reports success whatever the track did with the single events, so undo
            // hands it the whole list again rather than only those that went in.
            track->SEQInsertEventsOnMainThreadOnly(events, true);
            return kCommandDone;
        },
        [track, events](Command&) {
            track->SEQRemoveEventsOnMainThreadOnly(events, true);
            return kCommandDone;
        }));
}

bool SongSeq::removeEventFromTrack(const SongEventRef& event) {
    // Null for a null event, an event without a track and a track that is recording, so one test
    // refuses them all. The command then keeps this reference: undo has to know the track while
    // the event is off it.
    SongTrackRef track = trackOf(event);
    if (!track) return false;
    return runUndoable(std::make_shared<Command>(
        "MainThreadCommand_Seq_TrackRemoveEvent",
        [track, event](Command&) { return result(track->SEQRemoveEventOnMainThreadOnly(event, true)); },
        [track, event](Command&) { return result(track->SEQInsertEventOnMainThreadOnly(event, true)); }));
}

bool SongSeq::removeEventsFromTrack(const EventList& events) {
    if (events.empty()) return false;
    // Only the last event is asked for its track, and the whole list is then removed from that
    // one. Callers pass events of a single track.
    SongTrackRef track = trackOf(events.back());
    if (!track) return false;
    return runUndoable(std::make_shared<Command>(
        "MainThreadCommand_Seq_TrackRemoveEvents",
        [track, events](Command&) {
            track->SEQRemoveEventsOnMainThreadOnly(events, true);
            return kCommandDone;
        },
        [track, events](Command&) {
            track->SEQInsertEventsOnMainThreadOnly(events, true);
            return kCommandDone;
        }));
}

bool SongSeq::removeEventsOfEventType(SongEventType type, const SongTrackRef& track) {
    if (!editable(track)) return false;
    static const std::string kKept = "Key_RemoveAllEvents";
    return runUndoable(std::make_shared<Command>(
        "MainThreadCommand_Seq_TrackRemoveEventsOfEventType",
        [track, type](Command& c) -> CommandResult {
            // The search happens when the command runs, not when it is built. An empty track ends
            // with nothing to do, a search without a result fails, and neither has saved or
            // changed anything by then.
            if (track->isEmptyTrack()) return kCommandNothingToDo;
            auto found = track->SEQEventsOfEventTypeOnMainThreadOnly(type);
            if (!found) return kCommandFailed;
            // Saved before the removal, because undo and redo both work from this list. Redo takes
            // out exactly these events and does not search by type again, so an event of the type
            // added by other means would stay.
            c.savedDataDictionary()[kKept] = *found;
            track->SEQRemoveEventsOnMainThreadOnly(*found, true);
            return kCommandDone;
        },
        [track](Command& c) {
            // The cast to a reference avoids copying the list. It throws when the key is absent,
            // so this block relies on an invoke that got as far as saving.
            track->SEQInsertEventsOnMainThreadOnly(std::any_cast<EventList&>(c.savedDataDictionary()[kKept]), true);
            return kCommandDone;
        },
        [track](Command& c) {
            track->SEQRemoveEventsOnMainThreadOnly(std::any_cast<EventList&>(c.savedDataDictionary()[kKept]), true);
            return kCommandDone;
        }));
}

// A new event that its track already holds cannot take the old one's place.
bool SongSeq::replaceEvent(const SongEventRef& oldEvent, const SongEventRef& newEvent) {
    if (!oldEvent || !newEvent || oldEvent == newEvent) return false;
    SongTrackRef track = trackOf(oldEvent);
    // The old event must really be in the chain, since its pointer to the track alone does not
    // prove that.
    if (!track || !track->containsEvent(oldEvent.get()) || track->containsEvent(newEvent.get())) return false;
    // One helper serves both directions: undo calls it with the two events exchanged. The removal
    // comes first, and if it is refused the other event is not inserted, so the track never holds
    // both through this path.
    auto swap = [track](const SongEventRef& out, const SongEventRef& in) -> CommandResult {
        if (!track->SEQRemoveEventOnMainThreadOnly(out, true)) return kCommandFailed;
        return result(track->SEQInsertEventOnMainThreadOnly(in, true));
    };
    return runUndoable(std::make_shared<Command>(
        "MainThreadCommand_Seq_TrackReplaceEvent", [=](Command&) { return swap(oldEvent, newEvent); },
        [=](Command&) { return swap(newEvent, oldEvent); }));
}

bool SongSeq::replaceEvents(const EventList& oldEvents, const EventList& newEvents) {
    if (oldEvents.empty() || newEvents.empty()) return false;
    SongTrackRef track = trackOf(oldEvents.front());
    if (!track) return false;
    // Same scheme as in replaceEvent, for lists. The removal decides the outcome; the insert's
    // result is not looked at, as in setEvents.
    auto swap = [track](const EventList& out, const EventList& in) -> CommandResult {
        if (!track->SEQRemoveEventsOnMainThreadOnly(out, true)) return kCommandFailed;
        track->SEQInsertEventsOnMainThreadOnly(in, true);
        return kCommandDone;
    };
    return runUndoable(std::make_shared<Command>(
        "MainThreadCommand_Seq_TrackReplaceEvents", [=](Command&) { return swap(oldEvents, newEvents); },
        [=](Command&) { return swap(newEvents, oldEvents); }));
}

// ---- Lines ----

SongSeq::SimpleEquation SongSeq::simpleEquationWithLineFromStartPosition(double startPosition,
                                                                        double normalizedStartValue,
                                                                        double lastPosition, double normalizedLastValue,
                                                                        std::uint16_t intervalTick, bool offsetFlag) {
    // Returns slope and offset of value = offset + slope * tick, with values from 0 to 1. A zero
    // interval would divide by zero below, so it yields a flat line at 0.
    if (intervalTick == 0) return {0.0, 0.0};
    const double i = intervalTick;
    // Ends snap down to the grid: with interval 10, ticks 23 and 58 become 20 and 50. The line is
    // laid through the snapped ticks, so the first and last events carry the given values exactly.
    double ta = i * std::floor(startPosition / i), tb = i * std::floor(lastPosition / i);
    double ya = normalizedStartValue, yb = normalizedLastValue;
    // The values change places with their ticks, so a line drawn from right to left keeps its
    // shape.
    if (tb < ta) {
        std::swap(ta, tb);
        std::swap(ya, yb);
    }
    // Ends at most 0.03 apart make a level line at the later end's value. With offsetFlag a level
    // from 0.47 to 0.53 settles on exactly 0.5, so 0.51 to 0.49 becomes 0.5; without it, a level
    // of 0.03 or less settles on 0.
    if (std::fabs(yb - ya) <= 0.03) {
        const double w = offsetFlag ? ((yb >= 0.47 && yb <= 0.53) ? 0.5 : yb) : (yb <= 0.03 ? 0.0 : yb);
        ya = yb = w;
    }
    // Both ends fell on one grid tick, where the slope would divide by zero. The later value, yb,
    // wins.
    if (ta == tb) return {0.0, yb};
    // The second figure is the line's value at tick 0. From 0.2 at tick 20 to 0.8 at tick 50 the
    // slope is 0.6 / 30 = 0.02 and the offset (50 * 0.2 - 20 * 0.8) / 30 = -0.2; tick 20 then
    // gives 0.4 - 0.2 = 0.2 again.
    return {(yb - ya) / (tb - ta), (tb * ya - ta * yb) / (tb - ta)};
}

namespace {

// The events of a line from a to b, every `interval` ticks, values scaled to `scale`.
template <class MakeEvent>
EventList lineEvents(std::uint32_t a, std::uint32_t b, double va, double vb, std::uint16_t interval, double scale,
                     bool offsetFlag, MakeEvent make) {
    // The callers have run snapEnds already, so the snapping and swapping inside the equation
    // leave a and b as they are.
    const auto eq = SongSeq::simpleEquationWithLineFromStartPosition(a, va / scale, b, vb / scale, interval, offsetFlag);
    EventList events;
    // The counter has 64 bits because b may lie close to the 32-bit limit, where a 32-bit t would
    // wrap and stay below b for ever. Since a and b are multiples of the interval, b itself gets
    // an event: 20 to 50 by 10 makes four.
    for (std::uint64_t t = a; t <= b; t += interval) {
        // The clamp catches rounding errors and input above the scale: a controller value of 200
        // comes out as 127. Adding 0.5 before the cast rounds to nearest, so the middle 0.5
        // becomes 64 on a scale of 127 and 8192 on one of 16383.
        const double x = std::clamp(eq.offset + eq.slope * double(t), 0.0, 1.0);
        events.push_back(make(static_cast<std::uint32_t>(t), static_cast<std::uint32_t>(x * scale + 0.5)));
    }
    return events;
}

// Invoke replaces the old events of the range (kept under "SavedKey") by the
// line's; undo and redo swap them back and forth.
CommandRef lineCommand(const char* type, const SongTrackRef& track, EventList line,
                       std::function<std::optional<EventList>()> oldEvents) {
    static const std::string kKept = "SavedKey";
    // The key is missing when the range held no old events. find() with the pointer form of
    // any_cast turns that into null, where operator[] would add an empty entry.
    auto kept = [](Command& c) -> const EventList* {
        auto it = c.savedDataDictionary().find(kKept);
        return it == c.savedDataDictionary().end() ? nullptr : std::any_cast<EventList>(&it->second);
    };
    return std::make_shared<Command>(
        type,
        [track, line, oldEvents](Command& c) -> CommandResult {
            // Queried before the line goes in; afterwards the result would include the line's own
            // events and they would be removed too. A failed query leaves the track untouched.
            auto old = oldEvents();
            if (!old) return kCommandFailed;
            if (!old->empty()) {
                c.savedDataDictionary()[kKept] = *old;
                track->SEQRemoveEventsOnMainThreadOnly(*old, true);
            }
            track->SEQInsertEventsOnMainThreadOnly(line, true);
            return kCommandDone;
        },
        [track, line, kept](Command& c) {
            // The same event objects go in and out each time. The command's lists hold references
            // to them, which keeps them alive while they are off the track.
            track->SEQRemoveEventsOnMainThreadOnly(line, true);
            if (const EventList* old = kept(c)) track->SEQInsertEventsOnMainThreadOnly(*old, true);
            return kCommandDone;
        },
        [track, line, kept](Command& c) {
            if (const EventList* old = kept(c)) track->SEQRemoveEventsOnMainThreadOnly(*old, true);
            track->SEQInsertEventsOnMainThreadOnly(line, true);
            return kCommandDone;
        });
}

// Both ends snapped down to the grid, the earlier first.
void snapEnds(std::uint32_t& a, std::uint32_t& va, std::uint32_t& b, std::uint32_t& vb, std::uint16_t interval) {
    // Integer division drops the remainder: 58 with interval 10 gives 10 * 5 = 50.
    a = interval * (a / interval);
    b = interval * (b / interval);
    if (b < a) {
        std::swap(a, b);
        std::swap(va, vb);
    }
}

}  // namespace

// An interval of 0 would never advance along the line: refused.
bool SongSeq::replaceControlChangeEventsOfControlNumber(std::uint8_t number, std::uint32_t startPosition,
                                                        std::uint8_t startValue, std::uint32_t lastPosition,
                                                        std::uint8_t lastValue, std::uint16_t intervalTick,
                                                        const SongTrackRef& track) {
    if (intervalTick == 0 || !editable(track)) return false;
    std::uint32_t a = startPosition, b = lastPosition, va = startValue, vb = lastValue;
    snapEnds(a, va, b, vb, intervalTick);
    // The line is built once, here, so redo inserts the very events that undo took out. Controller
    // 10 alone gets the rule that settles a nearly centred level line on the middle.
    EventList line = lineEvents(a, b, va, vb, intervalTick, 127.0, number == 10, [number](std::uint32_t t, std::uint32_t v) {
        return makeEvent<SongEventControlChange>(t, number, static_cast<std::uint8_t>(v));
    });
    return runUndoable(lineCommand("MainThreadCommand_Seq_TrackReplaceCCEvents", track, std::move(line),
                                   [track, number, a, b] {
                                       // The end of the range is exclusive, so b + 1 is needed to
                                       // replace an old event on the tick of the line's last one.
                                       return track->SEQControlChangeEventsOfControlNumberOnMainThreadOnly(number, a, b + 1);
                                   }));
}

bool SongSeq::replacePitchBendEventsWithLineFromStartPosition(std::uint32_t startPosition, std::uint16_t startValue,
                                                              std::uint32_t lastPosition, std::uint16_t lastValue,
                                                              std::uint16_t intervalTick, const SongTrackRef& track) {
    if (intervalTick == 0 || !editable(track)) return false;
    std::uint32_t a = startPosition, b = lastPosition, va = startValue, vb = lastValue;
    snapEnds(a, va, b, vb, intervalTick);
    // Pitch bend always uses the centre rule. A line from 8100 to 8300 spans about 0.012 of the
    // scale and ends near 0.507, so every event gets 0.5, which is 8192.
    EventList line = lineEvents(a, b, va, vb, intervalTick, 16383.0, true, [](std::uint32_t t, std::uint32_t v) {
        return makeEvent<SongEventPitchBend>(t, static_cast<std::uint16_t>(v));
    });
    return runUndoable(lineCommand("MainThreadCommand_Seq_TrackReplacePBEvents", track, std::move(line),
                                   [track, a, b] {
                                       return track->SEQEventsOfEventTypeOnMainThreadOnly(kSongEventPitchBend, a, b + 1);
                                   }));
}

// ---- Queries ----

std::optional<EventList> SongSeq::eventsOfEventType(SongEventType type, std::uint32_t start, std::uint32_t end,
                                                    const SongTrackRef& track) const {
    // No track gives nullopt, which callers can tell apart from a track that has no matching
    // events.
    if (!track) return std::nullopt;
    return track->SEQEventsOfEventTypeOnMainThreadOnly(type, start, end);
}

std::optional<EventList> SongSeq::eventsOfEventType(SongEventType type, const SongTrackRef& track) const {
    return eventsOfEventType(type, 0, 0xFFFFFFFF, track);
}

std::optional<EventList> SongSeq::eventsOfEventTypeAtPosition(SongEventType type, std::uint32_t position,
                                                              const SongTrackRef& track) const {
    // position + 1 would wrap to 0 here and turn the range upside down, so the answer is an empty
    // list.
    if (position == 0xFFFFFFFF) return EventList{};
    return eventsOfEventType(type, position, position + 1, track);
}

}  // namespace nw::sequencer
