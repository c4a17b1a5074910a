/*
 * Works out block selections, hit tests and beat positions from the values passed in; only the
 * grid step comes from the model. The selection functions return a new set and leave their
 * arguments unchanged.
 */
#include "timeline/TimelineBlocks.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/ModelManager.h"

namespace nw::timeline {

namespace {
// Tolerance for beat positions that went through a double sum.
constexpr double kEps = 1e-9;
}  // namespace

BlockSelection selectAll(const BlockList& blocks) {
    BlockSelection all;
    for (const TimelineBlock& b : blocks) all.insert(b.index);
    return all;
}

BlockSelection inverted(const BlockList& blocks, const BlockSelection& selection) {
    BlockSelection out;
    for (const TimelineBlock& b : blocks)
        if (!selection.count(b.index)) out.insert(b.index);
    return out;
}

// Rows don't matter. If the selection ends at beat 8, a block over 4-8 is added and one over 6-9
// is not.
BlockSelection withBlocksLeftOfSelection(const BlockList& blocks, const BlockSelection& selection) {
    double right = -std::numeric_limits<double>::infinity();
    bool any = false;
    for (const TimelineBlock& b : blocks)
        if (selection.count(b.index)) right = std::max(right, b.end()), any = true;
    BlockSelection out = selection;
    if (!any) return out;
    for (const TimelineBlock& b : blocks)
        if (b.end() <= right + kEps) out.insert(b.index);
    return out;
}

BlockSelection withBlocksRightOfSelection(const BlockList& blocks, const BlockSelection& selection) {
    double left = std::numeric_limits<double>::infinity();
    bool any = false;
    for (const TimelineBlock& b : blocks)
        if (selection.count(b.index)) left = std::min(left, b.start), any = true;
    BlockSelection out = selection;
    if (!any) return out;
    for (const TimelineBlock& b : blocks)
        if (b.start >= left - kEps) out.insert(b.index);
    return out;
}

BlockSelection withBlocksOnSelectedRows(const BlockList& blocks, const BlockSelection& selection) {
    std::set<std::int64_t> rows;
    for (const TimelineBlock& b : blocks)
        if (selection.count(b.index)) rows.insert(b.row);
    BlockSelection out = selection;
    for (const TimelineBlock& b : blocks)
        if (rows.count(b.row)) out.insert(b.index);
    return out;
}

// Searched from the back, so the later of two overlapping blocks wins. The end is exclusive: at
// beat 4, with blocks over 0-4 and 4-8, the second is hit.
std::int64_t blockAt(const BlockList& blocks, double beat, std::int64_t row) {
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it)
        if (it->row == row && beat >= it->start && beat < it->end()) return it->index;
    return -1;
}

double BeatAxis::beatAtX(double x) const {
    // Avoids dividing by a zero scale.
    if (ppb_ <= 0) return first_;
    return std::max(0.0, (x - inset_) / ppb_ + first_);
}

// With a step of 0.5, position 1.3 is 2.6 steps, floored to 2, which gives 1.0.
double quantizedDown(double position, std::int64_t quantizeIndex) {
    // Written as a negation so that NaN gives 0 as well.
    if (!(position > 0)) return 0.0;
    const double step = model::ModelManager::durationForNoteAtIndex(quantizeIndex);
    if (step <= 0) return position;
    // A position a rounding error short of a step boundary counts as on it.
    return std::floor(position / step + kEps) * step;
}

}  // namespace nw::timeline
