/*
 * Keeps two lists in tick order, one for notes and one for the controller lane. setEvents()
 * refills one of them, while add(), remove() and update() handle a single event and return whether
 * it concerned the shown phrase, which tells the caller whether to repaint. noteBlocks() numbers
 * its blocks by list position, so an insertion or removal shifts the indexes of the notes after
 * it.
 */
#include "timeline/PianoRollEvents.h"

#include <algorithm>

namespace nw::timeline {

namespace {

constexpr double kTicksPerBeat = 240.0;

void sortByPosition(sequencer::EventList& list) {
    // The stable sort leaves events on the same tick in the order they had.
    std::stable_sort(list.begin(), list.end(),
                     [](const sequencer::SongEventRef& a, const sequencer::SongEventRef& b) {
                         return a->positionTick() < b->positionTick();
                     });
}

bool insertSorted(sequencer::EventList& list, const sequencer::SongEventRef& e) {
    // An event already listed is refused, so adding it again does not draw it twice.
    if (std::find(list.begin(), list.end(), e) != list.end()) return false;
    // Needs a list already in order. The new event goes behind those on its own tick: with ticks
    // 0, 240, 240, 480 a new 240 lands at index 3.
    const auto at = std::upper_bound(list.begin(), list.end(), e->positionTick(),
                                     [](std::uint32_t tick, const sequencer::SongEventRef& x) {
                                         return tick < x->positionTick();
                                     });
    list.insert(at, e);
    return true;
}

bool erase(sequencer::EventList& list, const sequencer::SongEventRef& e) {
    const auto it = std::find(list.begin(), list.end(), e);
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}

}  // namespace

bool PianoRollEvents::isNote(const sequencer::SongEvent& e) const {
    // The class is checked as well as the type because noteBlocks() casts the listed notes without
    // a check.
    return e.eventType() == sequencer::kSongEventNoteOn && dynamic_cast<const sequencer::SongEventNoteOn*>(&e);
}

bool PianoRollEvents::isLaneEvent(const sequencer::SongEvent& e) const {
    if (info_.ccIndex == kPitchBendLane) return e.eventType() == sequencer::kSongEventPitchBend;
    const auto* cc = dynamic_cast<const sequencer::SongEventControlChange*>(&e);
    return cc && cc->number() == info_.ccIndex;
}

void PianoRollEvents::setEvents(const sequencer::EventList& events, sequencer::SongEventType type,
                                sequencer::SeqMode mode, std::int64_t phraseIndex) {
    // Notes and lane events arrive in separate calls. Emptying both only when the target changes
    // lets the second call for a phrase keep what the first one brought.
    if (mode != info_.mode || phraseIndex != info_.modelIndex) {
        notes_.clear();
        info_.targetPBCCEvents.clear();
        info_.mode = mode;
        info_.modelIndex = phraseIndex;
    }
    const bool notes = type == sequencer::kSongEventNoteOn;
    sequencer::EventList& target = notes ? notes_ : info_.targetPBCCEvents;
    target.clear();
    for (const sequencer::SongEventRef& e : events)
        if (e && (notes ? isNote(*e) : isLaneEvent(*e))) target.push_back(e);
    sortByPosition(target);
}

bool PianoRollEvents::add(const sequencer::SongEventRef& e, std::int64_t phraseIndex) {
    if (!e || !isShown(phraseIndex)) return false;
    if (isNote(*e)) return insertSorted(notes_, e);
    if (isLaneEvent(*e)) return insertSorted(info_.targetPBCCEvents, e);
    return false;
}

bool PianoRollEvents::remove(const sequencer::SongEventRef& e, std::int64_t phraseIndex) {
    if (!e || !isShown(phraseIndex)) return false;
    return erase(notes_, e) || erase(info_.targetPBCCEvents, e);
}

bool PianoRollEvents::update(const sequencer::SongEventRef& e, std::int64_t phraseIndex) {
    if (!e || !isShown(phraseIndex)) return false;
    for (sequencer::EventList* list : {&notes_, &info_.targetPBCCEvents})
        if (std::find(list->begin(), list->end(), e) != list->end()) {
            sortByPosition(*list);
            return true;
        }
    return false;
}

void PianoRollEvents::setLane(std::int64_t lane) {
    if (lane != kPitchBendLane && (lane < 0 || lane > 127)) return;
    if (lane == info_.ccIndex) return;
    info_.ccIndex = lane;
    // The old events belong to the previous lane number, so the lane stays empty until setEvents()
    // or add() supplies matching ones.
    info_.targetPBCCEvents.clear();
}

BlockList PianoRollEvents::noteBlocks() const {
    BlockList blocks;
    blocks.reserve(notes_.size());
    for (std::size_t i = 0; i < notes_.size(); ++i) {
        const auto* on = static_cast<const sequencer::SongEventNoteOn*>(notes_[i].get());
        // Note 60 at tick 480 with a gate of 120 ticks becomes row 67, start 2.0 and length 0.5.
        // The divisor is a double, so fractions of a beat survive.
        blocks.push_back({static_cast<std::int64_t>(i), 127 - on->note(), on->positionTick() / kTicksPerBeat,
                          on->gateTimeTickLength() / kTicksPerBeat});
    }
    return blocks;
}

}  // namespace nw::timeline
