// The plain side of the timelines: a block on a row of the beat axis, the
// select operations over a list of blocks, the mapping between x and beats,
// and the position quantised down to the song grid. No widgets.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

namespace nw::timeline {

// One drawn block: its index in its own list (song block 0-255, note bar),
// the display row, and where it starts and how long it is, in beats.
struct TimelineBlock {
    std::int64_t index = 0;
    std::int64_t row = 0;
    double start = 0.0;
    double length = 0.0;
    double end() const { return start + length; }
};

using BlockList = std::vector<TimelineBlock>;
using BlockSelection = std::set<std::int64_t>;  // indexes of selected blocks

// Every block.
BlockSelection selectAll(const BlockList& blocks);
// The blocks not selected.
BlockSelection inverted(const BlockList& blocks, const BlockSelection& selection);
// Adds every block that ends at or before the selection's right end; an empty
// selection stays empty.
BlockSelection withBlocksLeftOfSelection(const BlockList& blocks, const BlockSelection& selection);
// Adds every block that starts at or after the selection's left end.
BlockSelection withBlocksRightOfSelection(const BlockList& blocks, const BlockSelection& selection);
// Adds every block on a row that holds a selected block.
BlockSelection withBlocksOnSelectedRows(const BlockList& blocks, const BlockSelection& selection);

// The block under a point of the axis (beat, row), the last drawn on top;
// -1 for none.
std::int64_t blockAt(const BlockList& blocks, double beat, std::int64_t row);

// x in the view <-> beats: x = (beat - firstBeat) * pixelsPerBeat + leftInset.
class BeatAxis {
public:
    BeatAxis(double pixelsPerBeat = 16.0, double leftInset = 0.0) : ppb_(pixelsPerBeat), inset_(leftInset) {}
    double pixelsPerBeat() const { return ppb_; }
    double firstBeat() const { return first_; }
    void setFirstBeat(double beat) { first_ = beat < 0 ? 0 : beat; }
    double xForBeat(double beat) const { return (beat - first_) * ppb_ + inset_; }
    // Never before beat 0.
    double beatAtX(double x) const;

private:
    double ppb_;
    double inset_;
    double first_ = 0.0;
};

// `position` (beats) moved down to the start of its step of the note-length
// table entry `quantizeIndex` (ModelManager::durationForNoteAtIndex); off (0)
// or an index outside the table leave it as it is. Never below 0.
double quantizedDown(double position, std::int64_t quantizeIndex);

}  // namespace nw::timeline
