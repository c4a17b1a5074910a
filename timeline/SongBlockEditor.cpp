/*
 * Reads song blocks from the models for display and creates new ones in unused slots. A block is a
 * slot in a fixed range, and its valid flag tells whether the slot is in use. Both create methods
 * first check their input and find enough free slots, then save an undo step, and only then write,
 * so a refused request changes nothing and leaves no undo entry.
 */
#include "timeline/SongBlockEditor.h"

#include "model/AppUtility.h"
#include "model/CommonModel.h"
#include "model/ModelManager.h"
#include "model/PhraseModel.h"
#include "model/SectionModel.h"
#include "model/SongPhraseModel.h"
#include "model/UndoRedoManager.h"

namespace nw::timeline {

namespace {

constexpr std::int64_t kPartCount = 8;
constexpr std::int64_t kSectionCount = 26;

// Writes a block's fields and turns it valid last, so that whoever observes
// the validity sees the finished block.
void fillBlock(model::SongPhraseModel& block, std::int64_t part, double position, double length) {
    block.setTrackNumber(part);
    block.setStartPosition(position);
    block.setSongPhLength(length);
    block.setLoopSwitch(false);
    block.setSmfData(std::nullopt);
    // Negative voice numbers mark the block as having no voice of its own, so the piano roll's
    // voice list shows the track's voice instead.
    block.setVoiceMSB(-1);
    block.setVoiceLSB(-1);
    block.setVoicePgm(-1);
    block.setIsValid(true);
}

std::vector<plist::Dictionary> undoTargets(const std::vector<std::int64_t>& blocks) {
    std::vector<plist::Dictionary> targets;
    for (const std::int64_t b : blocks) targets.push_back(model::UndoRedoManager::target(model::kUndoSongPhrase, b));
    return targets;
}

}  // namespace

RowOrder SongBlockEditor::modelRowOrder() const {
    RowOrder order(kPartCount);
    const model::CommonModel& common = models_.commonModel();
    for (std::int64_t p = 0; p < kPartCount; ++p) {
        // A channel outside the rows falls back to the part's own number: part 2 with channel -1
        // stays on row 2.
        const std::int64_t row = common.channelOfTrackAtIndex(p);
        order[static_cast<std::size_t>(p)] = row >= 0 && row < kSongRowCount ? row : p;
    }
    return order;
}

BlockList SongBlockEditor::validBlocks(const std::optional<RowOrder>& order) const {
    // A given order counts only if it has exactly one entry per part; otherwise the model's order
    // is used, which keeps the lookup below within range.
    const RowOrder rows = order && order->size() == kPartCount ? *order : modelRowOrder();
    BlockList blocks;
    for (std::int64_t i = 0; i < kSongBlockCount; ++i) {
        const model::SongPhraseModel* m = models_.songPhraseModelAtIndex(static_cast<std::int32_t>(i));
        if (!m || !m->isValid()) continue;
        const std::int64_t part = m->trackNumber();
        if (part < 0 || part >= kPartCount) continue;
        // The index is the slot number, not the place in this list: with only slots 0 and 5 in use
        // the blocks carry 0 and 5.
        blocks.push_back({i, rows[static_cast<std::size_t>(part)], m->startPosition(), m->songPhLength()});
    }
    return blocks;
}

std::vector<std::int64_t> SongBlockEditor::freeBlocks(std::size_t count) const {
    std::vector<std::int64_t> free;
    for (std::int64_t i = 0; i < kSongBlockCount && free.size() < count; ++i) {
        const model::SongPhraseModel* m = models_.songPhraseModelAtIndex(static_cast<std::int32_t>(i));
        if (m && !m->isValid()) free.push_back(i);
    }
    // All or nothing: with 3 wanted and 2 free the result is empty, so a section is never dropped
    // in part.
    if (free.size() < count) free.clear();
    return free;
}

std::optional<std::int64_t> SongBlockEditor::createEmptyBlock(double position, std::int64_t part) {
    if (part < 0 || part >= kPartCount) return std::nullopt;
    const std::vector<std::int64_t> free = freeBlocks(1);
    if (free.empty()) return std::nullopt;
    const std::int64_t index = free.front();
    // Saved while the slot is still unused; after fillBlock() the earlier state would be gone.
    undo_.saveWithMessage("Create Song Block", undoTargets(free));
    fillBlock(*models_.songPhraseModelAtIndex(static_cast<std::int32_t>(index)), part, position,
              model::beatsFromMeasures(1));
    return index;
}

std::vector<std::int64_t> SongBlockEditor::createBlocksFromSection(std::int64_t section, double position) {
    if (section < 0 || section >= kSectionCount) return {};
    const model::SectionModel* sectionModel = models_.sectionModelAtIndex(static_cast<std::int32_t>(section));
    if (!sectionModel) return {};
    std::vector<std::int64_t> parts;
    for (std::int64_t p = 0; p < kPartCount; ++p) {
        const model::PhraseModel* phrase =
            models_.phraseModelAtIndex(static_cast<std::int32_t>(model::phraseIndexOfTrack(p, section)));
        // Parts without a valid phrase in this section get no block, and a section with none at
        // all creates nothing.
        if (phrase && phrase->isValid()) parts.push_back(p);
    }
    if (parts.empty()) return {};
    const std::vector<std::int64_t> free = freeBlocks(parts.size());
    if (free.empty()) return {};
    undo_.saveWithMessage("Drop Section", undoTargets(free));
    // free has one slot per part here. Parts 0, 2 and 5 with free slots 3, 4 and 7 pair up in that
    // order, and the blocks share one start and the section's length.
    for (std::size_t k = 0; k < parts.size(); ++k)
        fillBlock(*models_.songPhraseModelAtIndex(static_cast<std::int32_t>(free[k])), parts[k], position,
                  sectionModel->sectionLength());
    return free;
}

}  // namespace nw::timeline
