// A chord set of an analysed song written into a section of the live
// project, and the chord the pattern sequence is playing as the chord-assist
// screen's label shows it. Main thread only (the live model is the main
// thread's).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/PropertyList.h"

namespace nw::chordassist {

// The undo message of a transfer.
inline constexpr const char* kChordSetTransferUndoMessage = "Set Chords to Section";

class ChordSetTransfer {
public:
    // The cell slot under a drop at x (screen points) over the section strip
    // whose frame starts at stripX and is scrolled by contentOffsetX: floor
    // of the strip position over the cell width (98 tablet, 76 phone).
    static std::int64_t cellSlotAt(double x, double stripX, double contentOffsetX, double cellWidth);
    // The first section 0..25 whose display position is `slot`; none when
    // no section sits there (such a drop is ignored).
    static std::optional<std::int64_t> sectionAtCellSlot(std::int64_t slot,
                                                        const std::vector<std::int64_t>& sectionPositions);
    // The same over the live project's sectionPositions.
    static std::optional<std::int64_t> sectionAtCellSlot(std::int64_t slot);

    // Writes chord set `chordSetIndex` of `record` into section `section` of
    // the live project: a snapshot of the section for undo first, then its
    // section chords slot by slot (one report per slot; past slot 127
    // dropped), the slots from there up to the new length made invalid, and
    // the length set from the set's measures in the project's metre. A set
    // that cannot be turned into chords leaves the slots and still sets the
    // length. False, with nothing changed, for no section (a drop beside
    // every cell), a section outside 0..25, or no such chord set.
    static bool setChordSetToSection(const plist::Dictionary* record, std::int64_t chordSetIndex,
                                     std::optional<std::int64_t> section);

    // The label text at measure m, beat b (both from 0) of the pattern
    // sequence: empty while no part of the active section is playing or
    // waiting to start; else the chord of the last valid slot of the active
    // section at or before the position's slot ("Am7", "C\non G").
    static std::string currentChordText(std::int64_t measure, std::int64_t beat);
};

}  // namespace nw::chordassist
