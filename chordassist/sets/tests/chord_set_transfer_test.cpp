// A chord set into a section of a real project on the hub (the offline
// engine, the live model observed): the slots it writes by the song's beats,
// the slots it clears up to the new length, the length in the project's
// metre, one report per slot, one undo step for the lot, the drop beside
// every cell, the clipboard's paste taking the same step, and the chord the
// label shows while the pattern sequence plays or waits.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "RecordFixtures.h"
#include "StoreOnHub.h"
#include "chordassist/sets/ChordSetTransfer.h"
#include "chordassist/store/AnalyzedData.h"
#include "model/AppModel.h"
#include "model/CommonModel.h"
#include "model/SectionModel.h"
#include "model/UndoRedoManager.h"
#include "model/store/ClipboardManager.h"
#include "model/store/StoreUtility.h"

namespace nw::chordassist {
namespace {

using testing::intOf;
using testing::makeRecord;
using testing::setChordSet;

// Counts the section's reports: replaced chord slots by index, and length settings.
struct SectionReports : model::ModelObserver {
    // Both keys are registered here and removed in the destructor, so the section must outlive
    // this object. Declare it after the section has been filled, or the filling setters are
    // counted too.
    explicit SectionReports(model::SectionModel& s) : section(s) {
        section.addObserver(this, "sectionChords");
        section.addObserver(this, "sectionLength");
    }
    ~SectionReports() override {
        section.removeObserver(this, "sectionChords");
        section.removeObserver(this, "sectionLength");
    }
    // Only a replacement that carries an index counts as a slot report. Any other change to the
    // chords, such as one reported for the array as a whole, lands in otherReports, which the
    // first transfer test expects to stay at 0.
    void observeValueForKeyPath(const std::string& keyPath, model::Model&, const model::ModelChange& change,
                                const std::string*) override {
        if (keyPath == "sectionLength") ++lengthReports;
        else if (change.kind == model::ChangeKind::Replacement && change.index) ++slotReports[*change.index];
        else ++otherReports;
    }
    model::SectionModel& section;
    std::map<std::size_t, int> slotReports;
    int lengthReports = 0, otherReports = 0;
};

// A negative bass leaves the onChord key out altogether instead of storing -1, so a chord without
// a bass note has no such entry. The slot number is stored as the chord's time, which is also what
// a cleared slot must show.
plist::Value chordAt(int slot, std::int64_t root, std::int64_t type, std::int64_t bass = -1, bool valid = true) {
    plist::Dictionary d{{"isValid", plist::Value(valid ? 1 : 0)}, {"root", plist::Value(root)},
                        {"type", plist::Value(type)},             {"isThru", plist::Value(false)},
                        {"time", plist::Value(slot)}};
    if (bass >= 0) d["onChord"] = plist::Value(bass);
    return plist::Value(std::move(d));
}

// The dictionary pointer is dereferenced unchecked, so k must be below the slot count and the slot
// must hold a dictionary.
const plist::Dictionary& slot(const model::SectionModel& s, std::size_t k) { return *s.sectionChords()[k].asDictionary(); }
// The flag is written as the integer 1 or 0 and read back as a boolean; a value that has no
// boolean reading counts as not valid.
bool isValid(const plist::Dictionary& chord) { return chord.at("isValid").boolValue().value_or(false); }

class ChordSetTransferTest : public ::testing::Test {
protected:
    // Both managers are shared by the whole process and outlive the fixture, so steps left by an
    // earlier test would upset the undo counts. The destructor body clears them again while the
    // hub member still exists, since members are destroyed only after that body has run.
    ChordSetTransferTest() {
        model::UndoRedoManager::sharedManager().clear();
        model::store::ClipboardManager::sharedManager().clear();
    }
    ~ChordSetTransferTest() override {
        model::UndoRedoManager::sharedManager().clear();
        model::store::ClipboardManager::sharedManager().clear();
    }
    // The model pointer is dereferenced unchecked, so s must be the index of an existing section.
    model::SectionModel& section(int s) { return *hub.mm.sectionModelAtIndex(s); }
    // Every slot a valid B7 and a length of 64 beats: what a transfer must
    // replace or clear shows.
    void fillSection(int s) {
        // The 64 beats differ from each length the transfers set (16 or 160), so a length that was
        // not written cannot pass for a new one. Every slot is valid, so a cleared slot stands out
        // by its flag alone.
        plist::Array chords;
        for (int k = 0; k < model::kSectionChordSlots; ++k) chords.push_back(chordAt(k, 11, 19));
        section(s).setSectionChords(chords);
        section(s).setSectionLength(64);
    }
    // Looks the metre up by value so that a test need not hard-code its index. A miss records a
    // failure and still returns 17, the index the tests use for 4/4, so the caller goes on with a
    // usable metre.
    std::int64_t timeSignatureIndex(std::int32_t nume, std::int32_t deno) {
        for (std::int64_t i = 0; i < 22; ++i) {
            std::int32_t n = 0, d = 0;
            model::ModelManager::timeSignatureAtIndex(i, &n, &d);
            if (n == nume && d == deno) return i;
        }
        ADD_FAILURE() << "no " << nume << "/" << deno << " in the table";
        return 17;
    }
    // Each test gets its own fixture object and with it a fresh hub; only the two shared managers
    // carry over between tests.
    model::store::testing::StoreOnHub hub;
};

TEST_F(ChordSetTransferTest, AChordSetWritesTheSongsBeatsClearsUpToTheLengthAndTakesOneUndoStep) {
    struct Case {
        const char* name;
        std::int64_t songMeasures, beatsPerBar, position, length;
        std::size_t written;  // slots taken from the song
        double beats;         // the new length
    };
    // The length counts measures in the project's 4/4, while the slots follow the song's own
    // beats. Four 3-beat measures give 4 * 3 = 12 written slots but 4 * 4 = 16 beats, so slots 12
    // to 15 must be cleared. Forty 4-beat measures give 160 beats, but a section has 128 slots, so
    // writing stops at 128 while the length keeps the full 160.
    const Case cases[] = {
        {"four 4-beat measures", 8, 4, 2, 4, 16, 16},
        {"four 3-beat measures", 8, 3, 1, 4, 12, 16},
        {"a set of 160 beats", 48, 4, 0, 40, 128, 160},
    };
    const int target = 4;
    // The beats in the table above are measures times 4, which holds only in this metre.
    ASSERT_EQ(hub.mm.commonModel().commonTimeSig(), 17) << "a 4/4 project";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The undo count is checked against exactly 1 further down, so steps from the previous
        // case have to go first.
        model::UndoRedoManager::sharedManager().clear();
        fillSection(target);
        // A copy, taken before the transfer, serves twice: for the slots past the new length and
        // for the state after undo.
        const plist::Array chordsBefore = section(target).sectionChords();
        plist::Dictionary record = makeRecord(c.songMeasures, c.beatsPerBar);
        setChordSet(record, 7, true, c.position, c.length);
        // The store's own conversion gives the slot values to compare with. The bar line checks
        // below do not depend on it, as they work out the roots from the position and the bar
        // number.
        const std::optional<plist::Array> expected =
            store::chordDataOfChordSet(&testing::chordSetOf(record, 7), &record);
        ASSERT_TRUE(expected);

        SectionReports reports(section(target));
        ASSERT_TRUE(ChordSetTransfer::setChordSetToSection(&record, 7, target));

        const model::SectionModel& s = section(target);
        EXPECT_EQ(s.sectionLength(), c.beats);
        EXPECT_EQ(s.sectionChords().size(), 128u);
        EXPECT_TRUE(isValid(slot(s, 0))) << "slot 0 always holds a chord";
        // Every bar line of the song starts its bar's chord (root = bar % 12).
        for (std::int64_t bar = 0; bar * c.beatsPerBar < static_cast<std::int64_t>(c.written); ++bar) {
            // In the 3-beat case the set starts at measure 1, so bar 2 begins at slot 2 * 3 = 6
            // and its root is (1 + 2) % 12 = 3.
            const plist::Dictionary& chord = slot(s, static_cast<std::size_t>(bar * c.beatsPerBar));
            EXPECT_TRUE(isValid(chord)) << "bar " << bar;
            EXPECT_EQ(intOf(chord, "root"), (c.position + bar) % 12) << "bar " << bar;
            if (bar * c.beatsPerBar + 1 < static_cast<std::int64_t>(c.written)) {
                EXPECT_FALSE(isValid(slot(s, static_cast<std::size_t>(bar * c.beatsPerBar + 1))))
                    << "no change inside bar " << bar;
            }
        }
        for (std::size_t k = 0; k < c.written; ++k)
            EXPECT_EQ(s.sectionChords()[k], (*expected)[k]) << "slot " << k;
        // With 160 beats this is 128, so neither of the next two loops has a slot to look at. In
        // the first case the written slots already reach 16, which leaves the clearing to be shown
        // by the 3-beat case.
        const auto end = static_cast<std::size_t>(std::min(c.beats, 128.0));
        for (std::size_t k = c.written; k < end; ++k) {
            EXPECT_FALSE(isValid(slot(s, k))) << "slot " << k << " inside the new length is cleared";
            // A cleared slot still carries its own index as its time.
            EXPECT_EQ(intOf(slot(s, k), "time"), static_cast<std::int64_t>(k));
        }
        for (std::size_t k = end; k < 128; ++k) EXPECT_EQ(s.sectionChords()[k], chordsBefore[k]) << "slot " << k;

        // One report per slot, each once, and one for the length.
        EXPECT_EQ(reports.slotReports.size(), end);
        for (const auto& [k, n] : reports.slotReports) {
            // Together with the size check, this proves that each slot from 0 up to the end was
            // reported: there are as many distinct keys as slots, and none lies beyond the end.
            EXPECT_LT(k, end);
            EXPECT_EQ(n, 1) << "slot " << k;
        }
        EXPECT_EQ(reports.lengthReports, 1);
        EXPECT_EQ(reports.otherReports, 0);

        // One undo brings back both.
        EXPECT_EQ(model::UndoRedoManager::sharedManager().undoCount(), 1);
        // A single undo must restore the chords and the length together, so the counts are checked
        // before it, as the observer is still registered and would see the changes made by the
        // undo.
        ASSERT_TRUE(model::UndoRedoManager::sharedManager().undo());
        EXPECT_EQ(section(target).sectionChords(), chordsBefore);
        EXPECT_EQ(section(target).sectionLength(), 64.0);
    }
}

// Uses the 3-beat shape again: 12 slots come from the song, and the 4/4 length of 16 beats makes
// the paste clear four more.
TEST_F(ChordSetTransferTest, TheClipboardsPasteOfAChordSetClearsUpToTheLengthToo) {
    fillSection(6);
    plist::Dictionary record = makeRecord(8, 3);
    setChordSet(record, 0, true, 0, 4);
    const std::optional<plist::Array> chords = store::chordDataOfChordSet(&testing::chordSetOf(record, 0), &record);
    ASSERT_TRUE(chords);
    auto& clipboard = model::store::ClipboardManager::sharedManager();
    // The clipboard is given the chord set and its converted slots together, because the paste is
    // later called with a section index alone and no record.
    ASSERT_TRUE(clipboard.copyChordSet(&testing::chordSetOf(record, 0), &*chords));
    SectionReports reports(section(6));
    ASSERT_TRUE(clipboard.pasteChordSetToSectionAtIndex(6));
    const model::SectionModel& s = section(6);
    EXPECT_EQ(s.sectionLength(), 16.0);
    for (std::size_t k = 0; k < 12; ++k) EXPECT_EQ(s.sectionChords()[k], (*chords)[k]) << "slot " << k;
    for (std::size_t k = 12; k < 16; ++k) EXPECT_FALSE(isValid(slot(s, k))) << "slot " << k;
    for (std::size_t k = 16; k < 128; ++k) EXPECT_TRUE(isValid(slot(s, k))) << "slot " << k << " past the length stays";
    // Twelve written slots and four cleared ones, each reported under its own index.
    EXPECT_EQ(reports.slotReports.size(), 16u);
}

// Follows a drop in three stages: from x to a cell slot, from the slot to a section, and from a
// missing section to a refused transfer.
TEST_F(ChordSetTransferTest, ADropBesideEveryCellChangesNothing) {
    // Cells by slot under the strip: x from the strip's left edge plus its scroll offset.
    struct Slot {
        double x, stripX, offset, width;
        std::int64_t slot;
    };
    // The slot is (x - stripX + offset) / width rounded down: (300 - 6) / 98 = 3, and scrolled by
    // 98 it is 392 / 98 = 4. A point left of the strip gives -1. An edge belongs to the cell on
    // its right: 81 gives 75 / 76, slot 0, and 82 gives 76 / 76, slot 1.
    for (const Slot& c : std::vector<Slot>{{300, 6, 0, 98, 3}, {300, 6, 98, 98, 4}, {5, 6, 0, 98, -1},
                                           {6, 6, 0, 76, 0}, {81, 6, 0, 76, 0}, {82, 6, 0, 76, 1}})
        EXPECT_EQ(ChordSetTransfer::cellSlotAt(c.x, c.stripX, c.offset, c.width), c.slot) << c.x << " " << c.offset;

    // Display positions: section 7 shown first; slot 30 holds no section.
    std::vector<std::int64_t> positions;
    // The index is the section and the value is its place on screen. Sections 0 and 7 trade places
    // and the others keep their own.
    for (std::int64_t i = 0; i < 26; ++i) positions.push_back(i == 7 ? 0 : (i == 0 ? 7 : i));
    EXPECT_EQ(ChordSetTransfer::sectionAtCellSlot(0, positions), 7);
    EXPECT_EQ(ChordSetTransfer::sectionAtCellSlot(7, positions), 0);
    EXPECT_EQ(ChordSetTransfer::sectionAtCellSlot(30, positions), std::nullopt);
    EXPECT_EQ(ChordSetTransfer::sectionAtCellSlot(-1, positions), std::nullopt);
    EXPECT_EQ(ChordSetTransfer::sectionAtCellSlot(26), std::nullopt) << "the live project's 26 cells end at 25";
    EXPECT_TRUE(ChordSetTransfer::sectionAtCellSlot(25).has_value());

    fillSection(0);
    const plist::Array before = section(0).sectionChords();
    plist::Dictionary record = makeRecord(8, 4);
    setChordSet(record, 2, true, 0, 4);
    SectionReports reports(section(0));
    // The empty result for slot 30 is passed straight in as the section, so the transfer itself
    // has to refuse it. The next calls refuse a section one past the last, a chord set that does
    // not exist and a null record.
    EXPECT_FALSE(ChordSetTransfer::setChordSetToSection(&record, 2, ChordSetTransfer::sectionAtCellSlot(30)));
    EXPECT_FALSE(ChordSetTransfer::setChordSetToSection(&record, 2, 26));
    EXPECT_FALSE(ChordSetTransfer::setChordSetToSection(&record, 26, 0)) << "no chord set 26";
    EXPECT_FALSE(ChordSetTransfer::setChordSetToSection(nullptr, 2, 0));
    EXPECT_EQ(section(0).sectionChords(), before);
    EXPECT_EQ(section(0).sectionLength(), 64.0);
    // The reports are checked besides the values, because replacing a chord by an equal one would
    // leave the arrays equal.
    EXPECT_TRUE(reports.slotReports.empty());
    EXPECT_EQ(reports.lengthReports, 0);
    EXPECT_EQ(model::UndoRedoManager::sharedManager().undoCount(), 0) << "no undo step either";
}

// Measures 6 to 9 do not exist in a song of 8, so no slots are written, yet the call returns true
// and sets 4 * 4 = 16 beats. The undo step then has just the length to bring back.
TEST_F(ChordSetTransferTest, ASetThatDoesNotFitTheSongKeepsTheSlotsAndStillSetsTheLength) {
    fillSection(3);
    const plist::Array before = section(3).sectionChords();
    plist::Dictionary record = makeRecord(8, 4);
    setChordSet(record, 1, true, 6, 4);  // past the song's 8 measures
    ASSERT_TRUE(ChordSetTransfer::setChordSetToSection(&record, 1, 3));
    EXPECT_EQ(section(3).sectionChords(), before);
    EXPECT_EQ(section(3).sectionLength(), 16.0);
    ASSERT_TRUE(model::UndoRedoManager::sharedManager().undo());
    EXPECT_EQ(section(3).sectionLength(), 64.0);
}

TEST_F(ChordSetTransferTest, TheLabelNamesTheActiveSectionsChordOnlyWhileAPartPlaysOrWaits) {
    // The label takes no section argument and reads the active one, so the chords must go there.
    const std::int64_t section0 = hub.mm.appModel().activeSection();
    plist::Array chords = model::SectionModel::defaultSectionChords();
    // With slot 0 not valid, reading back from slot 2 finds nothing, which gives the empty text
    // expected for 0:5.
    chords[0] = chordAt(0, 0, 0, -1, false);
    chords[3] = chordAt(3, 2, 0);        // D
    chords[4] = chordAt(4, 9, 10, 7);    // Am7 on G
    chords[5] = chordAt(5, 5, 8);        // Fm
    chords[9] = chordAt(9, 7, 40);       // a type without a name
    section(static_cast<int>(section0)).setSectionChords(chords);
    hub.mm.commonModel().setCommonTimeSig(timeSignatureIndex(6, 8));

    // Stopped, nothing waiting: empty although the section has chords.
    ASSERT_EQ(model::store::patternPlaybackState(true), 0);
    // The same position shows a chord once a phrase is waiting below, so the empty text here comes
    // from the playback state and not from the slots.
    EXPECT_EQ(ChordSetTransfer::currentChordText(1, 3), "");

    // A phrase of the active section waiting in the stopped sequence.
    const std::int64_t phrase = section0 * 8 + 2;
    // The phrase is made valid and created in the engine before it is enabled. The asserts that
    // follow confirm the state this test needs: something waits while the sequence is not playing.
    hub.mm.phraseModelAtIndex(static_cast<std::int32_t>(phrase))->setIsValid(true);
    ASSERT_TRUE(hub.hub->createPatternPhraseAtIndex(static_cast<int>(phrase), std::nullopt));
    hub.hub->enablePatternPhrasePlaybackAtIndexArray({static_cast<int>(phrase)}, 0, false);
    ASSERT_NE(model::store::patternPlaybackState(true), 0);
    ASSERT_FALSE(hub.hub->isPlaying());

    struct Case {
        // Both count from zero, the beat in units of the metre. In 6/8, 1:1 is (6 + 1) / 2 = 3 in
        // whole numbers, and 60:0 is 360 / 2 = 180, past the last slot.
        std::int64_t measure, beat;
        const char* text;
    };
    // 6/8: two eighths per slot, six eighths per measure.
    for (const Case& c : std::vector<Case>{{1, 3, "Am7\non G"},  // (3 + 6) / 2 = 4
                                           {1, 2, "Am7\non G"},  // slot 4
                                           {1, 1, "D"},          // slot 3
                                           {0, 5, ""},           // slot 2: nothing valid before it
                                           {1, 4, "Fm"},         // slot 5
                                           {2, 0, "Fm"},         // slot 6 reads back to 5
                                           {3, 0, ""},           // slot 9: type 40 has no name
                                           {60, 0, ""}})         // clamped to 127, reads back to 9
        EXPECT_EQ(ChordSetTransfer::currentChordText(c.measure, c.beat), c.text) << c.measure << ":" << c.beat;

    // In 4/4 each beat has its own slot, so 1:0 is 1 * 4 + 0 = 4, the slot that 1:2 reached in
    // 6/8.
    hub.mm.commonModel().setCommonTimeSig(17);
    EXPECT_EQ(ChordSetTransfer::currentChordText(1, 0), "Am7\non G") << "4/4: slot 4";
}

}  // namespace
}  // namespace nw::chordassist
