/*
 * Carries a dropped chord set from a song's record into a section of the live project, and finds
 * the chord text for the current playback position. A drop passes through three steps: screen x to
 * cell slot, cell slot to section, then the write into that section. The first two steps answer -1
 * or no value when they find nothing, and the write refuses a missing section. The chord text is a
 * separate, read-only path through the active section. Both paths use the shared model manager.
 */
#include "chordassist/sets/ChordSetTransfer.h"

#include <cmath>
#include <limits>

#include "app/controls/chordinfo/ChordLabel.h"
#include "chordassist/sets/ChordSetBlockLogic.h"
#include "chordassist/store/AnalyzedData.h"
#include "model/AppUtility.h"
#include "model/ModelManager.h"
#include "model/Project.h"
#include "model/UndoRedoManager.h"
#include "model/store/ClipboardManager.h"
#include "model/store/StoreUtility.h"

namespace nw::chordassist {

namespace {
model::ModelManager& mm() { return model::ModelManager::sharedManager(); }
}  // namespace

std::int64_t ChordSetTransfer::cellSlotAt(double x, double stripX, double contentOffsetX, double cellWidth) {
    // Written as a negated comparison so that a NaN width is refused along with zero and negative
    // ones.
    if (!(cellWidth > 0)) return -1;
    // Floor keeps a drop just left of the strip out of cell 0: 10 points to the left at width 98
    // gives -1, where truncation would give 0. Scrolled by 50, a drop 180 points into the strip
    // gives 230 / 98, slot 2.
    const double slot = std::floor((x - stripX + contentOffsetX) / cellWidth);
    if (!std::isfinite(slot)) return -1;
    return slot < static_cast<double>(std::numeric_limits<std::int64_t>::min()) ? -1 : static_cast<std::int64_t>(slot);
}

std::optional<std::int64_t> ChordSetTransfer::sectionAtCellSlot(std::int64_t slot,
                                                                const std::vector<std::int64_t>& sectionPositions) {
    // The index in the list is the section number and the value is where that section is
    // displayed. If two sections share a slot, the lower number wins; entries past the section
    // count are ignored.
    for (std::size_t i = 0; i < sectionPositions.size() && static_cast<std::int64_t>(i) < model::kSectionCount; ++i)
        if (sectionPositions[i] == slot) return static_cast<std::int64_t>(i);
    return std::nullopt;
}

std::optional<std::int64_t> ChordSetTransfer::sectionAtCellSlot(std::int64_t slot) {
    std::vector<std::int64_t> positions;
    // One entry is pushed for each stored value, even an unreadable one, because skipping any
    // would shift the later section numbers.
    for (const plist::Value& v : mm().commonModel().sectionPositions()) positions.push_back(v.integerValue().value_or(-1));
    return sectionAtCellSlot(slot, positions);
}

bool ChordSetTransfer::setChordSetToSection(const plist::Dictionary* record, std::int64_t chordSetIndex,
                                            std::optional<std::int64_t> section) {
    // A drop beside every cell used to land on section 0 and overwrite its
    // chords; it is ignored now.
    if (!section || *section < 0 || *section >= model::kSectionCount) return false;
    const plist::Dictionary* set = ChordSetBlockLogic::chordSetAtIndex(record, chordSetIndex);
    if (!set) return false;
    model::SectionModel* target = mm().sectionModelAtIndex(static_cast<std::int32_t>(*section));
    // Every refusal happens before the snapshot below, so an ignored drop adds no empty step to
    // the undo list.
    if (!target) return false;
    // One undo step brings back the section's chords and length together.
    model::UndoRedoManager::sharedManager().saveWithMessage(
        kChordSetTransferUndoMessage, {model::UndoRedoManager::target(model::kUndoSection, *section)});
    // A set without a "length" counts as 0 measures.
    const auto it = set->find("length");
    const double measures = it != set->end() ? static_cast<double>(it->second.integerValue().value_or(0)) : 0.0;
    // The slots follow the song's beats, the length the project's metre.
    const std::optional<plist::Array> chords = store::chordDataOfChordSet(set, record);
    model::store::writeChordSetChordsToSection(*target, chords ? *chords : plist::Array{},
                                               model::beatsFromMeasures(measures));
    return true;
}

std::string ChordSetTransfer::currentChordText(std::int64_t measure, std::int64_t beat) {
    // The playback state is asked first, so a stopped sequence gives an empty label whatever
    // section is active.
    if (model::store::patternPlaybackState(true) == 0) return {};
    const std::int64_t active = mm().appModel().activeSection();
    if (active < 0 || active >= model::kSectionCount) return {};
    const model::SectionModel* section = mm().sectionModelAtIndex(static_cast<std::int32_t>(active));
    if (!section) return {};
    std::int32_t nume = 4, deno = 4;
    // The metre decides how a measure and beat map to a slot, so it is read anew on each call and
    // follows a changed time signature.
    model::ModelManager::timeSignatureAtIndex(mm().commonModel().commonTimeSig(), &nume, &deno);
    const std::int64_t slot = app::chordinfo::chordSlotAt(measure, beat, nume, deno);
    // The slot found may lie before the position's own slot, since a chord holds until the next
    // valid one. The lookup below must therefore use the found index and not the computed slot.
    const std::optional<std::size_t> found = app::chordinfo::findValidChordSlot(section->sectionChords(), slot);
    if (!found) return {};
    const plist::Dictionary* chord = section->sectionChords()[*found].asDictionary();
    return chord ? app::chordinfo::chordLabelText(*chord) : std::string();
}

}  // namespace nw::chordassist
