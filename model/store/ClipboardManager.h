// The app's one clipboard for musical data: parts, sections with the chain
// they belong to, phrases and song blocks (copies kept in the model
// manager's clipboard slots: part 8, phrase 208, section 27, sections 100
// and up, phrases 800 and up, blocks 256 and up), the piano roll's notes,
// pitch bends and controller events (copies kept here, pasted through the
// sequence's undoable commands), chord slots and chord sets (value copies
// kept here). A load keeps the clipboard; only clear() empties it.
// Main thread only.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "model/SectionModel.h"
#include "model/store/PianoRollViewInfo.h"

namespace nw::model::store {

// What can be pasted.
enum ClipboardDataType : std::int32_t {
    kClipboardNothing = 0,
    kClipboardSectionChain = 2,
    kClipboardPhrase = 3,
    kClipboardSongBlocks = 4,
    kClipboardNotes = 5,
    kClipboardPitchBend = 6,
    kClipboardControlChange = 7,
    kClipboardChordSet = 8,
};

// The one way a chord set's section chords go into a section (a paste from
// the clipboard and a drop from the chord assist both take it): entry i
// replaces slot i through replaceObjectInSectionChordsAtIndex (one report
// per slot; entries past the last slot are dropped); when something was
// written, the slots from there up to the new length (rounded up, at most
// the last slot) are made invalid, so no chord of before is heard inside the
// new length; then the length becomes `lengthInBeats`. Answers the number of
// slots written. Main thread only.
std::size_t writeChordSetChordsToSection(SectionModel& section, const plist::Array& chords, double lengthInBeats);

class ClipboardManager {
public:
    static ClipboardManager& sharedManager();
    ClipboardManager(const ClipboardManager&) = delete;
    ClipboardManager& operator=(const ClipboardManager&) = delete;

    bool copyTrackToClipboard(std::int64_t part);
    bool copySectionToClipboard(std::int64_t section);
    bool copyPhraseToClipboard(std::int64_t phrase);
    bool copySongPhrasesOfIndexes(const std::set<std::int64_t>& blocks, std::int64_t trackPosition,
                                  double startPosition);
    bool copyMidiEvents(const sequencer::EventList& events, ClipboardDataType type, std::uint32_t startTick);
    bool copyChordsOfIndexes(const std::set<std::int64_t>& slots);
    bool copyChordSet(const plist::Dictionary* chordSet, const plist::Array* chords);

    bool pasteTrackInIndex(std::int64_t part);
    bool pasteSectionInIndex(std::int64_t section);
    bool pastePhraseInIndex(std::int64_t phrase);
    bool pasteSongPhrasesInIndexes(const std::vector<std::int64_t>& blocks, std::int64_t trackPosition,
                                   double startPosition);
    bool pasteMidiEvents(ClipboardDataType type, std::uint32_t startTick, const PianoRollViewInfo* info);
    bool pasteChordsInIndex(std::int64_t slot);
    bool pasteChordSetToChordSet(plist::Dictionary* chordSet);
    bool pasteChordSetToSectionAtIndex(std::int64_t section);
    void clear();

    bool isTrackPastable() const { return trackCopied_; }
    bool isSectionPastable() const { return sectionCopied_; }
    bool isPhrasePastable() const { return phraseCopied_; }
    bool isSongPhrasePastable() const;
    bool isMidiEventPastableWithDataType(std::int32_t type) const;
    bool isChordPastable() const { return !chords_.empty(); }
    bool isChordSetPastable() const { return !chordSetChords_.empty(); }
    std::size_t numberOfSongPhrases() const;
    std::size_t numberOfNotes() const { return notes_.events.size(); }
    std::size_t numberOfChords() const { return chords_.size(); }
    ClipboardDataType songPasteDataType() const { return songPasteDataType_; }
    ClipboardDataType sectionPasteDataType() const { return sectionPasteDataType_; }
    std::int64_t copiedSectionIndex() const { return copiedSectionIndex_; }

private:
    ClipboardManager() = default;
    struct EventData {
        sequencer::EventList events;
        double startPosition = 0;
    };
    EventData* eventData(std::int32_t type);
    const EventData* eventData(std::int32_t type) const;

    bool trackCopied_ = false;
    bool sectionCopied_ = false;
    bool phraseCopied_ = false;
    std::int64_t timeSignatureIndex_ = 0;
    std::int64_t copiedSectionIndex_ = 0;
    std::int64_t songTrackPosition_ = 0;
    double songStartPosition_ = 0;
    EventData notes_, pitchBends_, controlChanges_;
    std::vector<SectionChord> chords_;
    double chordStartIndex_ = 0;
    plist::Array chordSetChords_;
    std::int64_t chordSetPosition_ = 0;
    std::int64_t chordSetLength_ = 0;
    ClipboardDataType songPasteDataType_ = kClipboardNothing;
    ClipboardDataType sectionPasteDataType_ = kClipboardNothing;
};

}  // namespace nw::model::store
