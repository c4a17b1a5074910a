// The clipboard: section chains, parts, phrases and song blocks through the
// model manager's clipboard slots (pasted archives equal to the source's),
// chord slots and chord sets as values, and the piano roll's events pasted
// into the real pattern sequence through its undoable commands.
#include "StoreOnHub.h"
#include "model/AppUtility.h"
#include "model/ModelArchive.h"
#include "model/store/ClipboardManager.h"
#include "sequencer/PatternPhrase.h"
#include "sequencer/SongEvent.h"

#include <gtest/gtest.h>

namespace nw::model::store {
namespace {

using testing::StoreOnHub;

ClipboardManager& clip() { return ClipboardManager::sharedManager(); }

// Models are compared by their archived bytes, so equality covers whatever the archive holds
// without listing fields. A model that gives no archive yields empty data.
template <class M>
plist::Data archiveOf(const std::shared_ptr<M>& m) {
    return archivedModelData(m).value_or(plist::Data{});
}

// A fresh project and an empty clipboard, the hub wired in.
struct ClipboardProject : StoreOnHub {
    // The clipboard is one shared object, so it is emptied at both ends of a test. The base has
    // already wired the hub when this runs, and the destructor below clears before the base
    // unwires it.
    ClipboardProject() { clip().clear(); }
    ~ClipboardProject() { clip().clear(); }
    Project& project() { return mm.project(); }
    // Phrases lie section by section, eight to a section: section 2, part 3 is phrase 2 * 8 + 3 =
    // 19, named C3 when the section is C.
    void fillSection(int s, const std::string& name) {
        project().section(static_cast<std::size_t>(s))->setSectionName(name);
        for (int part = 0; part < 8; ++part) {
            PhraseModel* p = project().phrase(static_cast<std::size_t>(s * 8 + part));
            p->setIsValid(true);
            p->setPhraseName(name + std::to_string(part));
        }
    }
};

TEST(Clipboard, ASectionCopiesItsWholeChainAndPastesOnlyItself) {
    ClipboardProject f;
    for (const auto& [s, name] : std::vector<std::pair<int, std::string>>{{0, "A"}, {1, "B"}, {2, "C"}, {3, "D"}})
        f.fillSection(s, name);
    // 24 beats, so that the first paste can show the length carried over and the last one can show
    // it replaced.
    f.project().section(2)->setSectionLength(24);
    // Nothing links the four sections by hand; filled neighbours count as one chain, so copying C
    // takes A to D.
    ASSERT_TRUE(clip().copySectionToClipboard(2));
    // The whole chain is kept, four sections with eight phrases each, 4 * 8 = 32.
    EXPECT_EQ(f.mm.copiedSectionModels().size(), 4u);
    EXPECT_EQ(f.mm.phraseModelsForSectionCopy().size(), 32u);
    // Copied sections are addressed from 100 up by their old index: C is 100 + 2, and B, checked
    // below at 101, is 100 + 1.
    EXPECT_EQ(clip().copiedSectionIndex(), 102);
    EXPECT_EQ(clip().songPasteDataType(), kClipboardSectionChain);
    EXPECT_EQ(clip().sectionPasteDataType(), kClipboardSectionChain);
    ASSERT_NE(f.mm.sectionModelAtIndex(101), nullptr);
    EXPECT_EQ(f.mm.sectionModelAtIndex(101)->sectionName(), std::optional<std::string>("B"));

    const plist::Data section = archiveOf(f.project().sectionModelArray()[2]);
    std::vector<plist::Data> phrases;
    for (int part = 0; part < 8; ++part) phrases.push_back(archiveOf(f.project().phraseModelArray()[16 + part]));
    // Phrase 48 opens section 6, right after the target 5. A paste of the chain would put D there,
    // so its archive must stay as it was.
    const plist::Data untouched = archiveOf(f.project().phraseModelArray()[6 * 8]);
    ASSERT_TRUE(clip().pasteSectionInIndex(5));
    EXPECT_EQ(archiveOf(f.project().sectionModelArray()[5]), section);
    for (int part = 0; part < 8; ++part)
        EXPECT_EQ(archiveOf(f.project().phraseModelArray()[40 + part]), phrases[static_cast<std::size_t>(part)]) << part;
    EXPECT_EQ(archiveOf(f.project().phraseModelArray()[6 * 8]), untouched) << "only C was pasted, not the chain";

    // Copied under 3/4, pasted under 4/4: four measures of the time now.
    f.mm.commonModel().setCommonTimeSig(16);
    ASSERT_TRUE(clip().copySectionToClipboard(2));
    f.mm.commonModel().setCommonTimeSig(17);
    ASSERT_TRUE(clip().pasteSectionInIndex(7));
    // The copied 24 beats are eight measures of 3/4, yet the paste does not stretch them to eight
    // of 4/4: four measures of four beats make 16.
    EXPECT_EQ(f.project().section(7)->sectionLength(), 16.0);
}

TEST(Clipboard, PartsPhrasesAndBlocksRoundTripAndALoadKeepsThemUntilClear) {
    ClipboardProject f;
    f.fillSection(0, "P");
    f.project().track(2)->setTrackVcePgm(41);
    SongPhraseModel* block = f.project().songPhrase(3);
    block->setIsValid(true);
    block->setTrackNumber(1);
    block->setStartPosition(12);
    block->setSongPhLength(5);
    // The archives are taken before the load below, which puts a new project in place; matches
    // after it must come from the clipboard.
    const plist::Data part = archiveOf(f.project().trackModelArray()[2]);
    const plist::Data phrase = archiveOf(f.project().phraseModelArray()[4]);
    const plist::Data blockArchive = archiveOf(f.project().songPhraseModelArray()[3]);

    EXPECT_FALSE(clip().pasteTrackInIndex(5)) << "nothing copied yet";
    EXPECT_FALSE(clip().pastePhraseInIndex(9));
    ASSERT_TRUE(clip().copyTrackToClipboard(2));
    ASSERT_TRUE(clip().copyPhraseToClipboard(4));
    // The type follows the latest copy here: phrase now, song blocks after the next copy, while
    // the part and phrase stay pastable.
    EXPECT_EQ(clip().songPasteDataType(), kClipboardPhrase);
    // Row 1 and beat 12 are the block's own place, and the paste below names the same origin, so
    // nothing shifts and the archives can match byte for byte.
    ASSERT_TRUE(clip().copySongPhrasesOfIndexes({3}, 1, 12));
    EXPECT_EQ(clip().songPasteDataType(), kClipboardSongBlocks);

    std::int32_t error = -1;
    ASSERT_TRUE(FileManager::createNewProjectWithError(&error)) << "a load keeps the clipboard";
    EXPECT_TRUE(clip().isTrackPastable());
    EXPECT_TRUE(clip().isPhrasePastable());
    EXPECT_EQ(clip().numberOfSongPhrases(), 1u);
    ASSERT_TRUE(clip().pasteTrackInIndex(2));
    ASSERT_TRUE(clip().pastePhraseInIndex(4));
    ASSERT_TRUE(clip().pasteSongPhrasesInIndexes({3}, 1, 12));
    EXPECT_EQ(archiveOf(f.project().trackModelArray()[2]), part);
    EXPECT_EQ(archiveOf(f.project().phraseModelArray()[4]), phrase);
    EXPECT_EQ(archiveOf(f.project().songPhraseModelArray()[3]), blockArchive);

    clip().clear();
    struct Empty {
        const char* what;
        bool pastable;
    };
    // The six answers are read right after clear() and before the first check, and what names the
    // kind that fails.
    for (const Empty e : {Empty{"part", clip().isTrackPastable()}, Empty{"phrase", clip().isPhrasePastable()},
                          Empty{"section", clip().isSectionPastable()}, Empty{"blocks", clip().isSongPhrasePastable()},
                          Empty{"chords", clip().isChordPastable()}, Empty{"chord set", clip().isChordSetPastable()}})
        EXPECT_FALSE(e.pastable) << e.what;
    EXPECT_EQ(clip().songPasteDataType(), kClipboardNothing);
    // The project's phrases end at 26 * 8 - 1 = 207, so 208 is a slot past them, which clear()
    // must leave invalid.
    EXPECT_FALSE(f.mm.phraseModelAtIndex(208)->isValid());
}

TEST(Clipboard, SongBlocksMoveByRowsAndStartAndTheCountMustMatch) {
    ClipboardProject f;
    // Rows: part p sits on row p.
    struct Block {
        int index;
        std::int64_t part;
        double start;
    };
    // The copy below takes row 2 and beat 0 as its origin, so the blocks sit 0, 1 and 4 rows from
    // it.
    for (const Block b : {Block{0, 2, 4}, Block{1, 3, 8}, Block{2, 6, 0}}) {
        SongPhraseModel* m = f.project().songPhrase(static_cast<std::size_t>(b.index));
        m->setIsValid(true);
        m->setTrackNumber(b.part);
        m->setStartPosition(b.start);
    }
    ASSERT_TRUE(clip().copySongPhrasesOfIndexes({0, 1, 2}, 2, 0));
    const plist::Data before = archiveOf(f.project().songPhraseModelArray()[10]);
    EXPECT_FALSE(clip().pasteSongPhrasesInIndexes({10, 11}, 4, 16)) << "three blocks, two targets";
    EXPECT_EQ(archiveOf(f.project().songPhraseModelArray()[10]), before);
    // An empty copy is refused and leaves the three kept blocks alone, since the later paste still
    // finds them.
    EXPECT_FALSE(clip().copySongPhrasesOfIndexes({}, 0, 0));

    // From row 2 to row 4, 16 beats later: parts 4 and 5; part 6's block
    // would land on row 8, past the last part, and is skipped.
    ASSERT_TRUE(clip().pasteSongPhrasesInIndexes({10, 11, 12}, 4, 16));
    struct Landed {
        int index;
        bool valid;
        std::int64_t part;
        double start;
    };
    // The shift is 4 - 2 = 2 rows and 16 beats: (2, 4) lands at (4, 20) and (3, 8) at (5, 24). Row
    // 6 + 2 = 8 is out of range, so slot 12 stays invalid, though the paste as a whole still
    // answers true.
    for (const Landed l : {Landed{10, true, 4, 20}, Landed{11, true, 5, 24}, Landed{12, false, 0, 0}}) {
        const SongPhraseModel* m = f.project().songPhrase(static_cast<std::size_t>(l.index));
        EXPECT_EQ(m->isValid(), l.valid) << l.index;
        if (!l.valid) continue;
        EXPECT_EQ(m->trackNumber(), l.part) << l.index;
        EXPECT_EQ(m->startPosition(), l.start) << l.index;
    }
}

TEST(Clipboard, ChordSlotsPasteByTheirTimesAndStopAtEitherEnd) {
    ClipboardProject f;
    // Chord copy and paste take no section argument; they work on the current section, so it is
    // set first.
    f.mm.appModel().setCrSection(0);
    SectionModel* s = f.project().section(0);
    const auto chord = [](std::int64_t root, double time) {
        return SectionChord{{"isValid", plist::Value(true)}, {"isThru", plist::Value(false)},
                            {"root", plist::Value(root)}, {"type", plist::Value(3)}, {"time", plist::Value(time)}};
    };
    for (int slot : {4, 5, 6}) s->replaceObjectInSectionChordsAtIndex(static_cast<std::size_t>(slot), chord(slot, slot));
    ASSERT_TRUE(clip().copyChordsOfIndexes({4, 5, 6}));
    EXPECT_EQ(clip().numberOfChords(), 3u);
    struct Case {
        std::int64_t target;
        bool answer;
        std::vector<std::pair<int, double>> landed;  // slot, time
    };
    // From 126 the chords fit slots 126 and 127; the third would need 128, so the answer is false
    // while the two written ones stay. At -1 nothing is expected to land.
    for (const Case& c : {Case{10, true, {{10, 10}, {11, 11}, {12, 12}}}, Case{126, false, {{126, 126}, {127, 127}}},
                          Case{-1, false, {}}}) {
        EXPECT_EQ(clip().pasteChordsInIndex(c.target), c.answer) << c.target;
        for (const auto& [slot, time] : c.landed) {
            const plist::Dictionary* d = s->sectionChords()[static_cast<std::size_t>(slot)].asDictionary();
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->at("time").realValue(), time) << c.target << " slot " << slot;
            // Roots equal their source slots 4, 5 and 6, so for target 10 slot 11 must hold 11 -
            // 10 + 4 = 5.
            EXPECT_EQ(d->at("root").integerValue(), slot - c.target + 4) << c.target << " slot " << slot;
        }
    }
    // A chord whose time lies two beats before its slot would land before
    // slot 0: the paste ends there, nothing written.
    s->replaceObjectInSectionChordsAtIndex(8, chord(9, 5.5));
    ASSERT_TRUE(clip().copyChordsOfIndexes({8}));
    const plist::Array before = s->sectionChords();
    // The shift is target minus source slot: 1 - 8 = -7 takes time 5.5 to -1.5, before the start.
    EXPECT_FALSE(clip().pasteChordsInIndex(1));
    EXPECT_EQ(s->sectionChords(), before);
    // Now the shift is 3 - 8 = -5: time 5.5 becomes 0.5 and the chord goes to slot 1, not to the
    // target slot 3.
    ASSERT_TRUE(clip().pasteChordsInIndex(3));
    EXPECT_EQ(s->sectionChords()[1].asDictionary()->at("time").realValue(), 0.5);
    EXPECT_EQ(s->sectionChords()[1].asDictionary()->at("root").integerValue(), 9);
}

TEST(Clipboard, EventsPasteIntoTheSequenceThroughItsUndoableCommands) {
    ClipboardProject f;
    f.mm.phraseModelAtIndex(0)->setIsValid(true);
    // The hub needs a pattern phrase for slot 0 before there is a song track to paste into.
    ASSERT_TRUE(f.hub->createPatternPhraseAtIndex(0, std::nullopt));
    const sequencer::SongTrackRef track = f.hub->patternPhraseAtIndex(0)->songTrack();
    const sequencer::SongSeqRef& seq = f.hub->pattSeq();
    const auto events = [&](sequencer::SongEventType type) {
        return seq->eventsOfEventType(type, track).value_or(sequencer::EventList{});
    };
    const auto ticks = [](const sequencer::EventList& list) {
        std::vector<std::uint32_t> out;
        for (const auto& e : list) out.push_back(e->positionTick());
        return out;
    };
    PianoRollViewInfo info;
    info.mode = 0;
    // Points the paste at the phrase created above.
    info.modelIndex = 0;
    EXPECT_FALSE(clip().isMidiEventPastableWithDataType(kClipboardChordSet));
    EXPECT_FALSE(clip().pasteMidiEvents(kClipboardNotes, 0, &info)) << "nothing kept";

    // Notes copied from tick 480 (one of them at 100, before it) land at the
    // paste tick; the one that would fall before 0 is left out.
    ASSERT_TRUE(clip().copyMidiEvents({std::make_shared<sequencer::SongEventNoteOn>(480, 60, 100, 120),
                                       std::make_shared<sequencer::SongEventNoteOn>(960, 64, 90, 60),
                                       std::make_shared<sequencer::SongEventNoteOn>(100, 67, 80, 30)},
                                      kClipboardNotes, 480));
    // All three are kept, even the one before the copy's base tick; it is dropped at paste time,
    // when 100 - 480 + 0 falls below 0.
    EXPECT_EQ(clip().numberOfNotes(), 3u);
    EXPECT_FALSE(clip().pasteMidiEvents(kClipboardNotes, 0, nullptr));
    ASSERT_TRUE(clip().pasteMidiEvents(kClipboardNotes, 0, &info));
    EXPECT_EQ(ticks(events(sequencer::kSongEventNoteOn)), (std::vector<std::uint32_t>{0, 480}));
    // Past the ticks a sequence holds: left out, and with nothing left, NO.
    ASSERT_TRUE(clip().copyMidiEvents({std::make_shared<sequencer::SongEventNoteOn>(0, 60, 100, 120)}, kClipboardNotes, 0));
    EXPECT_FALSE(clip().pasteMidiEvents(kClipboardNotes, 0xF0000, &info));

    // Volume events pasted while the expression lane is shown become
    // expression events.
    ASSERT_TRUE(clip().copyMidiEvents({std::make_shared<sequencer::SongEventControlChange>(0, 7, 90),
                                       std::make_shared<sequencer::SongEventControlChange>(240, 7, 100)},
                                      kClipboardControlChange, 0));
    info.ccIndex = 11;
    ASSERT_TRUE(clip().pasteMidiEvents(kClipboardControlChange, 1920, &info));
    const sequencer::EventList cc = events(sequencer::kSongEventControlChange);
    ASSERT_EQ(ticks(cc), (std::vector<std::uint32_t>{1920, 2160}));
    for (const auto& e : cc) EXPECT_EQ(static_cast<const sequencer::SongEventControlChange&>(*e).number(), 11);

    // Pitch bends pasted over the lane's bends of that range replace them in
    // one command; one undo brings the old ones back.
    ASSERT_TRUE(seq->setEvents({std::make_shared<sequencer::SongEventPitchBend>(3840, std::uint16_t{100}),
                                std::make_shared<sequencer::SongEventPitchBend>(4000, std::uint16_t{200}),
                                std::make_shared<sequencer::SongEventPitchBend>(9000, std::uint16_t{300})},
                               track));
    // Read after setEvents, since the paste is handed the bends now in the lane as the ones it may
    // replace.
    info.targetPBCCEvents = events(sequencer::kSongEventPitchBend);
    ASSERT_TRUE(clip().copyMidiEvents({std::make_shared<sequencer::SongEventPitchBend>(0, std::uint16_t{8192}),
                                       std::make_shared<sequencer::SongEventPitchBend>(480, std::uint16_t{9000})},
                                      kClipboardPitchBend, 0));
    // Read after the setup's own setEvents, so that the difference counts the paste alone.
    const std::uint32_t undos = seq->availableUndoCount();
    ASSERT_TRUE(clip().pasteMidiEvents(kClipboardPitchBend, 3840, &info));
    // The paste covers 3840 to 3840 + 480 = 4320. The old bends at 3840 and 4000 lie inside and
    // go; the one at 9000 lies outside and stays.
    EXPECT_EQ(ticks(events(sequencer::kSongEventPitchBend)), (std::vector<std::uint32_t>{3840, 4320, 9000}));
    EXPECT_EQ(seq->availableUndoCount(), undos + 1);
    ASSERT_TRUE(seq->seqUndo());
    const sequencer::EventList restored = events(sequencer::kSongEventPitchBend);
    ASSERT_EQ(ticks(restored), (std::vector<std::uint32_t>{3840, 4000, 9000}));
    EXPECT_EQ(static_cast<const sequencer::SongEventPitchBend&>(*restored[1]).pitchBendValue(), 200);
}

TEST(Clipboard, AChordSetPastesIntoASectionAndIntoAnotherSet) {
    ClipboardProject f;
    EXPECT_FALSE(clip().copyChordSet(nullptr, nullptr));
    const plist::Dictionary set{{"position", plist::Value(2)}, {"length", plist::Value(3)}};
    plist::Array chords;
    for (int i = 0; i < 3; ++i)
        chords.emplace_back(SectionChord{{"isValid", plist::Value(true)}, {"root", plist::Value(i + 1)},
                                         {"type", plist::Value(0)}, {"isThru", plist::Value(false)},
                                         {"time", plist::Value(i)}});
    ASSERT_TRUE(clip().copyChordSet(&set, &chords));
    EXPECT_EQ(clip().sectionPasteDataType(), kClipboardChordSet);
    // Starts disabled and without position or length, so the three checks below show each one
    // filled in by the paste.
    plist::Dictionary target{{"enabled", plist::Value(false)}};
    ASSERT_TRUE(clip().pasteChordSetToChordSet(&target));
    EXPECT_EQ(target.at("enabled").boolValue(), true);
    EXPECT_EQ(target.at("position").integerValue(), 2);
    EXPECT_EQ(target.at("length").integerValue(), 3);
    // The chords start at the section's slot 0; the set's own position 2 is not used as an offset.
    ASSERT_TRUE(clip().pasteChordSetToSectionAtIndex(4));
    const SectionModel* s = f.project().section(4);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(s->sectionChords()[static_cast<std::size_t>(i)].asDictionary()->at("root").integerValue(), i + 1);
    EXPECT_EQ(s->sectionLength(), 12.0) << "three 4/4 measures";
    // 126 is neither one of the 26 sections (0 to 25) nor a copied one's index (100 to 125).
    EXPECT_FALSE(clip().pasteChordSetToSectionAtIndex(26 + 100));
}

}  // namespace
}  // namespace nw::model::store
