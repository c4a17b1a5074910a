/*
 * Copies musical data into a clipboard and pastes it back into the project. A copy checks its
 * source, stores it and then sets a flag, a data type or a start position; the matching paste
 * checks that state and answers false when it has nothing to give or nowhere to put it. Tracks,
 * phrases, sections and song blocks rest in models held by ModelManager, while events, chords and
 * chord sets rest in this object. Copies of song blocks, events and chords also remember where
 * they began, so a paste can move them all by the distance between the old start and the new one.
 */
#include "model/store/ClipboardManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/AppUtility.h"
#include "model/ModelManager.h"
#include "model/store/StoreUtility.h"
#include "sequencer/PatternPhrase.h"
#include "sequencer/SongEvent.h"
#include "sequencer/SongPhrase.h"
#include "sequencer/hub/SequenceManager.h"

namespace nw::model::store {

namespace {
ModelManager& mm() { return ModelManager::sharedManager(); }
// An index that does not fit in 32 bits becomes -1. A plain cast would cut it down to some other
// index that may well exist: 4294967304 would turn into 8.
std::int32_t index32(std::int64_t i) {
    return i < std::numeric_limits<std::int32_t>::min() || i > std::numeric_limits<std::int32_t>::max()
               ? -1
               : static_cast<std::int32_t>(i);
}
// Ticks a sequence can hold.
constexpr double kTickLimit = 0xF0000;
// Index of the first section of a copied chain. The others count up from it, so the third section
// copied is 102.
constexpr std::int64_t kClipboardSectionBase = 100;
}  // namespace

std::size_t writeChordSetChordsToSection(SectionModel& section, const plist::Array& chords, double lengthInBeats) {
    const std::size_t slots = section.sectionChords().size();
    std::size_t written = 0;
    for (std::size_t i = 0; i < chords.size() && i < slots; ++i) {
        if (const plist::Dictionary* chord = chords[i].asDictionary()) {
            section.replaceObjectInSectionChordsAtIndex(i, *chord);
            // One past the highest slot replaced, not a running count. An entry that is no
            // dictionary does not shift the later ones: with entries 0 and 2 usable this ends as
            // 3, and the fill below starts at slot 3.
            written = i + 1;
        }
    }
    if (written > 0) {
        // The slots the new length covers past the written ones: left as they
        // were, they would sound the section's old chords after the set's. A
        // default slot past the first is not valid.
        const double end = std::min(std::ceil(std::max(lengthInBeats, 0.0)), static_cast<double>(slots));
        // With 2 chords written, a length of 7.5 and 32 slots, end is 8 and slots 2 to 7 get the
        // default chord. A length shorter than what was written makes the loop do nothing.
        for (std::size_t k = written; static_cast<double>(k) < end; ++k)
            section.replaceObjectInSectionChordsAtIndex(k, defaultSectionChord(static_cast<int>(k)));
    }
    // Also reached when no entry was usable, so an empty set changes the length and leaves the
    // chords alone.
    section.setSectionLength(lengthInBeats);
    return written;
}

ClipboardManager& ClipboardManager::sharedManager() {
    static ClipboardManager clipboard;  // made once, under the language's own guard
    return clipboard;
}

// ---- Parts, phrases, sections ----

bool ClipboardManager::copyTrackToClipboard(std::int64_t part) {
    if (part < 0 || part >= kTrackCount) return false;
    TrackModel* source = mm().trackModelAtIndex(index32(part));
    TrackModel* slot = mm().trackModelAtIndex(8);
    if (!source || !slot) return false;
    source->copyModel(*slot);
    // Set after the copy has gone through; pasteTrackInIndex takes it as proof that slot 8 was
    // found and filled.
    trackCopied_ = true;
    return true;
}

bool ClipboardManager::pasteTrackInIndex(std::int64_t part) {
    TrackModel* target = part >= 0 && part < kTrackCount ? mm().trackModelAtIndex(index32(part)) : nullptr;
    if (!trackCopied_ || !target) return false;
    // Slot 8 is not tested for null again, because trackCopied_ is true only once
    // copyTrackToClipboard has found it. Setting that flag anywhere else would break this line.
    mm().trackModelAtIndex(8)->copyModel(*target);
    return true;
}

bool ClipboardManager::copyPhraseToClipboard(std::int64_t phrase) {
    if (phrase < 0 || phrase >= kPhraseCount) return false;
    PhraseModel* source = mm().phraseModelAtIndex(index32(phrase));
    PhraseModel* slot = mm().phraseModelAtIndex(208);
    SectionModel* active = mm().sectionModelAtIndex(index32(mm().appModel().activeSection()));
    SectionModel* sectionSlot = mm().sectionModelAtIndex(27);
    if (!source || !slot) return false;
    source->copyModel(*slot);
    // The active section is kept beside the phrase. Lacking either section does not fail the copy,
    // since the phrase itself is already stored.
    if (active && sectionSlot) active->copyModel(*sectionSlot);
    phraseCopied_ = true;
    // Phrases, section chains and song blocks share this one value, so it names the latest of them
    // to be copied. The earlier copies stay in their own slots, and their paste methods still
    // work.
    songPasteDataType_ = kClipboardPhrase;
    return true;
}

bool ClipboardManager::pastePhraseInIndex(std::int64_t phrase) {
    PhraseModel* target = phrase >= 0 && phrase < kPhraseCount ? mm().phraseModelAtIndex(index32(phrase)) : nullptr;
    if (!phraseCopied_ || !target) return false;
    mm().phraseModelAtIndex(208)->copyModel(*target);
    return true;
}

// Copies the whole chain the section belongs to, with one phrase per track for each section. The
// copies are numbered from kClipboardSectionBase in chain order, and copiedSectionIndex_ remembers
// the one asked for: section 5 in a chain of 4, 5, 6 is kept as 101.
bool ClipboardManager::copySectionToClipboard(std::int64_t section) {
    if (section < 0 || section >= kSectionCount) return false;
    const std::vector<std::int32_t> chain = sectionChainOfSection(section);
    auto& sections = mm().copiedSectionModels();
    auto& phrases = mm().phraseModelsForSectionCopy();
    sections.clear();
    phrases.clear();
    std::int64_t counter = kClipboardSectionBase;
    for (const std::int32_t s : chain) {
        SectionModel* source = mm().sectionModelAtIndex(s);
        if (!source) {
            // A missing source drops what was gathered so far, so half a chain is never left to
            // paste.
            sections.clear();
            phrases.clear();
            return false;
        }
        if (s == section) copiedSectionIndex_ = counter;
        auto copy = std::make_shared<SectionModel>();
        source->copyModel(*copy);
        sections.push_back(std::move(copy));
        for (std::int32_t part = 0; part < kTrackCount; ++part) {
            // A phrase is added even when the source has none, so that each section takes exactly
            // kTrackCount entries. Part 3 of the second section is then always entry kTrackCount +
            // 3; leaving one out would shift all that follow.
            auto phrase = std::make_shared<PhraseModel>();
            if (PhraseModel* p = mm().phraseModelAtIndex(static_cast<std::int32_t>(phraseIndexOfTrack(part, s))))
                p->copyModel(*phrase);
            phrases.push_back(std::move(phrase));
        }
        ++counter;
    }
    sectionCopied_ = true;
    songPasteDataType_ = sectionPasteDataType_ = kClipboardSectionChain;
    // Kept because the section's length is in beats; the paste compares it with the time signature
    // in force by then.
    timeSignatureIndex_ = mm().commonModel().commonTimeSig();
    return true;
}

// Pastes the one section that was asked for, with its phrases; the rest of the chain stays in the
// clipboard.
bool ClipboardManager::pasteSectionInIndex(std::int64_t section) {
    SectionModel* target = section >= 0 && section < kSectionCount ? mm().sectionModelAtIndex(index32(section)) : nullptr;
    SectionModel* copied = mm().sectionModelAtIndex(index32(copiedSectionIndex_));
    // The flag alone is not enough: a later copy that failed has emptied the lists but left
    // sectionCopied_ from an earlier one, so the copied model is looked up and tested too.
    if (!sectionCopied_ || !target || !copied) return false;
    copied->copyModel(*target);
    // A number of beats taken under another time signature need not make whole measures in this
    // one, so the section falls back to four measures.
    if (mm().commonModel().commonTimeSig() != timeSignatureIndex_) target->setSectionLength(beatsFromMeasures(4));
    for (std::int64_t part = 0; part < kTrackCount; ++part) {
        PhraseModel* to = mm().phraseModelAtIndex(index32(phraseIndexOfTrack(part, section)));
        PhraseModel* from = mm().phraseModelAtIndex(index32(phraseIndexOfTrack(part, copiedSectionIndex_)));
        if (!to) continue;
        // Cleared even when there is no copied phrase for this part. Otherwise the section's old
        // phrase would go on under the pasted chords.
        to->clear();
        if (from) from->copyModel(*to);
    }
    return true;
}

// ---- Song blocks ----

bool ClipboardManager::copySongPhrasesOfIndexes(const std::set<std::int64_t>& blocks, std::int64_t trackPosition,
                                                double startPosition) {
    if (blocks.empty()) return false;
    auto& copies = mm().copiedSongPhraseModels();
    copies.clear();
    // The set hands out its indexes in ascending order, which fixes the order of the copies.
    // pasteSongPhrasesInIndexes pairs copy i with target i, so callers must list their targets to
    // match.
    for (const std::int64_t b : blocks) {
        SongPhraseModel* source = b >= 0 && b < kSongPhraseCount ? mm().songPhraseModelAtIndex(index32(b)) : nullptr;
        if (!source) {
            copies.clear();
            return false;
        }
        auto copy = std::make_shared<SongPhraseModel>();
        source->copyModel(*copy);
        copies.push_back(std::move(copy));
    }
    // The origin of the copy. The paste subtracts it from the new place to get one shift for all
    // blocks.
    songTrackPosition_ = trackPosition;
    songStartPosition_ = startPosition;
    songPasteDataType_ = kClipboardSongBlocks;
    return true;
}

// There is no separate flag: the list itself is the state, and a failed copy leaves it empty.
bool ClipboardManager::isSongPhrasePastable() const { return !mm().copiedSongPhraseModels().empty(); }
std::size_t ClipboardManager::numberOfSongPhrases() const { return mm().copiedSongPhraseModels().size(); }

// Writes copy i over target block i, so the caller must pass exactly numberOfSongPhrases()
// indexes. Tracks move by rows as listed in trackPositions, not by part number, because parts can
// stand in any order there.
bool ClipboardManager::pasteSongPhrasesInIndexes(const std::vector<std::int64_t>& blocks, std::int64_t trackPosition,
                                                 double startPosition) {
    const auto& copies = mm().copiedSongPhraseModels();
    if (copies.empty() || blocks.size() != copies.size()) return false;
    const plist::Array& rows = mm().commonModel().trackPositions();
    const auto rowOf = [&](std::int64_t part) -> std::int64_t {
        return part >= 0 && static_cast<std::size_t>(part) < rows.size() ? rows[static_cast<std::size_t>(part)].integerValue().value_or(-1) : -1;
    };
    std::vector<SongPhraseModel*> lastOfPart(kTrackCount, nullptr);
    bool complete = true;
    mm().disableObserving();
    for (std::size_t i = 0; i < copies.size(); ++i) {
        SongPhraseModel* copied = copies[i].get();
        SongPhraseModel* target = blocks[i] >= 0 && blocks[i] < kSongPhraseCount
                                      ? mm().songPhraseModelAtIndex(index32(blocks[i]))
                                      : nullptr;
        if (!copied || !target) {
            // Leaves the loop instead of the method, so that observing is switched on again below.
            // Blocks already written stay, and the answer becomes false.
            complete = false;
            break;
        }
        // Copied at track position 2 and pasted at 4, a block from row 3 goes to row 5.
        const std::int64_t row = rowOf(copied->trackNumber()) + trackPosition - songTrackPosition_;
        std::int64_t part = -1;
        // Looks the row up backwards: the part whose own entry in trackPositions is that row.
        for (std::int64_t j = 0; j < kTrackCount && part < 0; ++j)
            if (rowOf(j) == row) part = j;
        // A row that no part holds lies off the track list. This block is left out, the others are
        // still pasted, and the answer stays true.
        if (part < 0) continue;
        // copyModel comes first because it brings the old track and start along, which the next
        // two calls replace. A block at 12, copied from 8 and pasted at 32, starts at 36.
        copied->copyModel(*target);
        target->setTrackNumber(part);
        target->setStartPosition(copied->startPosition() + startPosition - songStartPosition_);
        lastOfPart[static_cast<std::size_t>(part)] = target;
    }
    mm().enableObserving();
    // Writes each start position back unchanged, now that observing is on again, once for each
    // part that received a block.
    for (SongPhraseModel* last : lastOfPart)
        if (last) last->setStartPosition(last->startPosition());
    // Goes through all the given indexes, so blocks left out above are visited as well.
    for (const std::int64_t b : blocks)
        if (SongPhraseModel* target = b >= 0 && b < kSongPhraseCount ? mm().songPhraseModelAtIndex(index32(b)) : nullptr)
            target->setIsValid(target->isValid());
    return complete;
}

// ---- Events ----

ClipboardManager::EventData* ClipboardManager::eventData(std::int32_t type) {
    // Lets one switch serve both overloads. Casting const away is allowed here because this
    // overload is called on an object that is not const.
    return const_cast<EventData*>(static_cast<const ClipboardManager*>(this)->eventData(type));
}

const ClipboardManager::EventData* ClipboardManager::eventData(std::int32_t type) const {
    switch (type) {
        case kClipboardNotes: return &notes_;
        case kClipboardPitchBend: return &pitchBends_;
        case kClipboardControlChange: return &controlChanges_;
        default: return nullptr;
    }
}

bool ClipboardManager::isMidiEventPastableWithDataType(std::int32_t type) const {
    const EventData* data = eventData(type);
    return data && !data->events.empty();
}

bool ClipboardManager::copyMidiEvents(const sequencer::EventList& events, ClipboardDataType type,
                                      std::uint32_t startTick) {
    EventData* data = eventData(type);
    if (!data || events.empty()) return false;
    sequencer::EventList copies;
    // The clipboard keeps copies of its own, so editing or deleting the original notes later does
    // not change what is pasted.
    for (const auto& e : events)
        if (e) copies.push_back(e->copy());
    data->events = std::move(copies);
    data->startPosition = startTick;
    return true;
}

// Builds new events at the shifted ticks and hands them to the sequence in a single call. Mode 1
// works on the song sequence, any other mode on the pattern sequence.
bool ClipboardManager::pasteMidiEvents(ClipboardDataType type, std::uint32_t startTick, const PianoRollViewInfo* info) {
    const EventData* data = eventData(type);
    if (!info || !data || data->events.empty()) return false;
    sequencer::SequenceManager& hub = sequencer::SequenceManager::sharedManager();
    const sequencer::SongSeqRef& seq = info->mode == 1 ? hub.songSeq() : hub.pattSeq();
    if (!seq) return false;
    sequencer::EventList made;
    // Starting values that the first event replaces both of; together they give the span of ticks
    // the paste covers.
    std::uint32_t lowest = std::numeric_limits<std::uint32_t>::max(), highest = 0;
    for (const auto& kept : data->events) {
        // Worked out in double because unsigned ticks would wrap around below zero. An event at
        // 960, copied from 480 and pasted at 1920, lands on 2400.
        const double at = (static_cast<double>(kept->positionTick()) + startTick) - data->startPosition;
        // Outside the ticks a sequence holds (or not a number): left out.
        if (!(at >= 0 && at < kTickLimit)) continue;
        const auto tick = static_cast<std::uint32_t>(at);
        sequencer::SongEventRef event;
        if (type == kClipboardNotes) {
            const auto* note = dynamic_cast<const sequencer::SongEventNoteOn*>(kept.get());
            if (note)
                event = std::make_shared<sequencer::SongEventNoteOn>(tick, note->note(), note->velocity(),
                                                                     note->gateTimeTickLength());
        } else if (type == kClipboardPitchBend) {
            const auto* bend = dynamic_cast<const sequencer::SongEventPitchBend*>(kept.get());
            if (bend) event = std::make_shared<sequencer::SongEventPitchBend>(tick, bend->msb(), bend->lsb());
        } else {
            // The controller number comes from the view pasted into, not from the copied event, so
            // values taken from one controller can be pasted as another.
            const auto* cc = dynamic_cast<const sequencer::SongEventControlChange*>(kept.get());
            if (cc)
                event = std::make_shared<sequencer::SongEventControlChange>(
                    tick, static_cast<std::uint8_t>(info->ccIndex & 0xFF), cc->value());
        }
        // A kept event that is not of the class its type calls for is skipped, without failing the
        // rest.
        if (!event) continue;
        lowest = std::min(lowest, tick);
        highest = std::max(highest, tick);
        made.push_back(std::move(event));
    }
    if (made.empty()) return false;
    // Pitch bends and controllers take the place of the target events between the first and last
    // pasted tick, both included. Notes are added to those already there.
    if (type != kClipboardNotes) {
        sequencer::EventList replaced;
        for (const auto& e : info->targetPBCCEvents)
            if (e && e->positionTick() >= lowest && e->positionTick() <= highest) replaced.push_back(e);
        if (!replaced.empty()) return seq->replaceEvents(replaced, made);
    }
    sequencer::SongTrackRef track;
    // modelIndex counts song blocks in mode 1 and pattern phrases otherwise, so it must be read
    // together with the mode.
    if (info->mode == 1) {
        if (const sequencer::SongPhrase* block = hub.songPhraseAtIndex(index32(info->modelIndex))) track = block->songTrack();
    } else if (const sequencer::PatternPhrase* phrase = hub.patternPhraseAtIndex(index32(info->modelIndex))) {
        track = phrase->songTrack();
    }
    if (!track) return false;
    return seq->setEvents(made, track);
}

// ---- Chords ----

bool ClipboardManager::copyChordsOfIndexes(const std::set<std::int64_t>& slots) {
    if (slots.empty()) return false;
    chords_.clear();
    const SectionModel* section = currentSectionModel();
    if (!section) return false;
    const plist::Array& list = section->sectionChords();
    for (const std::int64_t i : slots) {
        const plist::Dictionary* chord =
            i >= 0 && static_cast<std::size_t>(i) < list.size() ? list[static_cast<std::size_t>(i)].asDictionary() : nullptr;
        // One unusable slot empties the clipboard, so a selection is kept whole or not at all.
        if (!chord) {
            chords_.clear();
            return false;
        }
        chords_.push_back(*chord);
    }
    // The first element of the ordered set is the lowest slot; the paste measures distances from
    // it.
    chordStartIndex_ = static_cast<double>(*slots.begin());
    return true;
}

bool ClipboardManager::pasteChordsInIndex(std::int64_t slot) {
    SectionModel* section = currentSectionModel();
    if (slot < 0 || chords_.empty() || !section) return false;
    const std::size_t slots = section->sectionChords().size();
    for (const SectionChord& kept : chords_) {
        const auto found = kept.find("time");
        const double t = found != kept.end() ? found->second.realValue().value_or(0) : 0;
        // A chord's slot is its time rounded up, so 3.5 belongs to slot 4 and sounds half a beat
        // early. Copied from slot 4 and pasted at 8, its place is 8 and its new time 7.5.
        const double place = static_cast<double>(slot) + std::ceil(t) - chordStartIndex_;
        // Before the first slot, as past the last, ends the paste.
        if (!(place >= 0 && place < static_cast<double>(slots))) return false;
        SectionChord chord;
        // Only these keys are carried over, and a key the copy lacks stays absent. The time is
        // left out here because it is written anew for the new place.
        for (const char* key : {"isValid", "isThru", "root", "type", "onChord"})
            if (const auto it = kept.find(key); it != kept.end()) chord[key] = it->second;
        chord["time"] = plist::Value(place + (t - std::ceil(t)));
        section->replaceObjectInSectionChordsAtIndex(static_cast<std::size_t>(place), std::move(chord));
    }
    return true;
}

bool ClipboardManager::copyChordSet(const plist::Dictionary* chordSet, const plist::Array* chords) {
    if (!chordSet || !chords) return false;
    chordSetChords_ = *chords;
    const auto read = [&](const char* key) {
        const auto it = chordSet->find(key);
        return it != chordSet->end() ? it->second.integerValue().value_or(0) : 0;
    };
    chordSetPosition_ = read("position");
    chordSetLength_ = read("length");
    // Shared with section chains: the latest of the two copies decides what a section paste
    // offers.
    sectionPasteDataType_ = kClipboardChordSet;
    return true;
}

// The chords are tested for being there but not handed over; the dictionary receives the set's
// position and length.
bool ClipboardManager::pasteChordSetToChordSet(plist::Dictionary* chordSet) {
    if (!chordSet || chordSetChords_.empty()) return false;
    (*chordSet)["enabled"] = plist::Value(true);
    (*chordSet)["position"] = plist::Value(chordSetPosition_);
    (*chordSet)["length"] = plist::Value(chordSetLength_);
    return true;
}

bool ClipboardManager::pasteChordSetToSectionAtIndex(std::int64_t section) {
    SectionModel* target = section >= 0 && section < kSectionCount ? mm().sectionModelAtIndex(index32(section)) : nullptr;
    if (!target || chordSetChords_.empty()) return false;
    // chordSetLength_ counts measures, while the section's length is in beats, so it is converted
    // first.
    writeChordSetChordsToSection(*target, chordSetChords_, beatsFromMeasures(static_cast<double>(chordSetLength_)));
    return true;
}

void ClipboardManager::clear() {
    if (SectionModel* s = mm().sectionModelAtIndex(27)) s->clear();
    if (TrackModel* t = mm().trackModelAtIndex(8)) t->clear();
    if (PhraseModel* p = mm().phraseModelAtIndex(208)) p->clear();
    mm().copiedSectionModels().clear();
    mm().phraseModelsForSectionCopy().clear();
    mm().copiedSongPhraseModels().clear();
    notes_.events.clear();
    pitchBends_.events.clear();
    controlChanges_.events.clear();
    chords_.clear();
    chordSetChords_.clear();
    // The flags must fall together with the slots. If one stayed true, the next paste would copy a
    // cleared model over the user's data.
    trackCopied_ = sectionCopied_ = phraseCopied_ = false;
    songPasteDataType_ = sectionPasteDataType_ = kClipboardNothing;
}

}  // namespace nw::model::store
