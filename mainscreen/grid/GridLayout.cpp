/*
 * Turns display positions into cell rectangles by multiplying a column or row by the device's
 * pitch. gridGeometry supplies the measures that the frame functions share. layOutGrid first
 * checks both position lists through positionMap and then places the cells, while
 * initialGridFrames uses the plain indexes instead.
 */
#include "mainscreen/grid/GridLayout.h"

namespace nw::mainscreen::grid {

using model::DeviceClass;

// The content sizes are pitch times count, so they must change together: on tablets 98 x 26 = 2548
// and 70 x 8 = 560, on phones 76 x 26 = 1976 and 57 x 8 = 456. Tablet phrase cells are 3 points
// larger than the pitch each way, so neighbours overlap.
GridGeometry gridGeometry(DeviceClass device) {
    if (device == DeviceClass::Tablet) {
        return {98, 70, {101, 73}, {98, 101}, {168, 70}, {2548, 560}, {2548, 101}, {168, 560}, 2, 40};
    }
    const double partWidth = device == DeviceClass::ShortPhone ? 74 : 89;
    return {76, 57, {76, 57}, {76, 65}, {partWidth, 57}, {1976, 456}, {1976, 65}, {partWidth, 456}, 0, 20};
}

std::optional<std::vector<std::int64_t>> positionMap(const plist::Array& positions, std::size_t count) {
    // The exact count is what lets layOutGrid index the result by section or part without further
    // checks.
    if (positions.size() != count) return std::nullopt;
    std::vector<std::int64_t> map;
    map.reserve(count);
    for (const plist::Value& entry : positions) {
        const std::optional<std::int64_t> value = entry.integerValue();
        if (!value) return std::nullopt;
        map.push_back(*value);
    }
    return map;
}

namespace {
CellRect at(double x, double y, CellSize size) { return {x, y, size.width, size.height}; }

// The offset is a parameter so that both passes share one formula. Column 3 on a tablet starts at
// 294 at creation and at 296 after a layout pass.
CellRect sectionFrameWithOffset(DeviceClass device, std::int64_t column, double offset) {
    const GridGeometry g = gridGeometry(device);
    return at(offset + g.columnPitch * static_cast<double>(column), 0, g.sectionCell);
}
}  // namespace

CellRect phraseCellFrame(DeviceClass device, std::int64_t column, std::int64_t row) {
    const GridGeometry g = gridGeometry(device);
    return at(g.columnPitch * static_cast<double>(column), g.rowPitch * static_cast<double>(row), g.phraseCell);
}

CellRect sectionCellFrame(DeviceClass device, std::int64_t column) {
    return sectionFrameWithOffset(device, column, gridGeometry(device).sectionCellOffsetX);
}

CellRect partCellFrame(DeviceClass device, std::int64_t row) {
    const GridGeometry g = gridGeometry(device);
    return at(0, g.rowPitch * static_cast<double>(row), g.partCell);
}

std::optional<GridFrames> layOutGrid(DeviceClass device, const plist::Array& sectionPositions,
                                     const plist::Array& trackPositions) {
    const auto columns = positionMap(sectionPositions, kGridSectionCount);
    const auto rows = positionMap(trackPositions, kGridPartCount);
    // Both lists must pass before any frame is built, so a bad one never yields half a layout.
    if (!columns || !rows) return std::nullopt;
    GridFrames frames;
    frames.phrases.reserve(kGridPhraseCount);
    // Sections form the outer loop so that the push order matches the phrase index: section 2,
    // part 3 lands at 2 x 8 + 3 = 19.
    for (int section = 0; section < kGridSectionCount; ++section)
        for (int part = 0; part < kGridPartCount; ++part)
            frames.phrases.push_back(phraseCellFrame(device, (*columns)[section], (*rows)[part]));
    for (int section = 0; section < kGridSectionCount; ++section)
        frames.sections.push_back(sectionCellFrame(device, (*columns)[section]));
    for (int part = 0; part < kGridPartCount; ++part) frames.parts.push_back(partCellFrame(device, (*rows)[part]));
    return frames;
}

GridFrames initialGridFrames(DeviceClass device) {
    GridFrames frames;
    frames.phrases.reserve(kGridPhraseCount);
    for (int section = 0; section < kGridSectionCount; ++section)
        for (int part = 0; part < kGridPartCount; ++part)
            frames.phrases.push_back(phraseCellFrame(device, section, part));
    for (int section = 0; section < kGridSectionCount; ++section)
        frames.sections.push_back(sectionFrameWithOffset(device, section, 0));
    for (int part = 0; part < kGridPartCount; ++part) frames.parts.push_back(partCellFrame(device, part));
    return frames;
}

char sectionLetter(std::int64_t position) { return static_cast<char>(65 + position); }

}  // namespace nw::mainscreen::grid
