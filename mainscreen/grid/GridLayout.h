// Where the 208 phrase cells, 26 section cells and 8 part cells sit, in
// points, for the three device classes, placed by the common model's display
// order (sectionPositions gives each section its column, trackPositions each
// part its row). Any thread (plain values).
#pragma once

#include "model/AppUtility.h"
#include "platform/foundation/PropertyList.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace nw::mainscreen::grid {

inline constexpr int kGridSectionCount = 26;
inline constexpr int kGridPartCount = 8;
inline constexpr int kGridPhraseCount = kGridSectionCount * kGridPartCount;

struct CellSize {
    double width = 0, height = 0;
    bool operator==(const CellSize&) const = default;
};

struct CellRect {
    double x = 0, y = 0, width = 0, height = 0;
    bool operator==(const CellRect&) const = default;
};

struct GridGeometry {
    double columnPitch;         // sections and phrase columns
    double rowPitch;            // parts and phrase rows
    CellSize phraseCell;
    CellSize sectionCell;
    CellSize partCell;
    CellSize gridContent;
    CellSize stripContent;
    CellSize columnContent;
    double sectionCellOffsetX;  // applied by a layout pass, not at creation
    double autoScrollEdgeZone;
};

GridGeometry gridGeometry(model::DeviceClass device);

// A position map read from the model: nullopt unless it has exactly `count`
// integer entries.
std::optional<std::vector<std::int64_t>> positionMap(const plist::Array& positions, std::size_t count);

// One cell at a display column and row.
CellRect phraseCellFrame(model::DeviceClass device, std::int64_t column, std::int64_t row);
CellRect sectionCellFrame(model::DeviceClass device, std::int64_t column);
CellRect partCellFrame(model::DeviceClass device, std::int64_t row);

// The frames of every cell, in index order: phrases by phrase index
// (part + section x 8), sections by section, parts by part.
struct GridFrames {
    std::vector<CellRect> phrases;
    std::vector<CellRect> sections;
    std::vector<CellRect> parts;
};

// A layout pass: nullopt (the cells keep their frames) unless the maps have
// 26 and 8 integer entries.
std::optional<GridFrames> layOutGrid(model::DeviceClass device, const plist::Array& sectionPositions,
                                     const plist::Array& trackPositions);

// The frames at creation: every cell at its index position, section cells
// without the layout pass's x offset.
GridFrames initialGridFrames(model::DeviceClass device);

// The letter a section cell shows for its display position: 'A' for 0.
char sectionLetter(std::int64_t position);

}  // namespace nw::mainscreen::grid
