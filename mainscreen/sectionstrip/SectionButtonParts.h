// What a section cell is made of: its subviews and the three state images,
// and the undo targets its edits list. Private to the section cell's files.
// Main thread only.
#pragma once

#include <QImage>
#include <cstdint>
#include <optional>
#include <vector>

#include "mainscreen/sectionstrip/CellViews.h"
#include "mainscreen/sectionstrip/SectionButton.h"
#include "platform/foundation/PropertyList.h"

namespace nw::mainscreen {

class SectionButton::Parts {
public:
    QImage normalImage, playingImage, stoppedImage;
    sectionstrip::CellImageView* background = nullptr;
    sectionstrip::CellLabel* letterLabel = nullptr;
    sectionstrip::CellLabel* nameLabel = nullptr;
    sectionstrip::CellLabel* measureInfoLabel = nullptr;
    sectionstrip::CellImageView* readyIcon = nullptr;
    sectionstrip::CellImageView* chainPlayIcon = nullptr;
    sectionstrip::CellImageView* selectedFrame = nullptr;
};

namespace sectionstrip {

// The section's undo target followed by its 8 phrases', parts 0 to 7.
std::vector<plist::Dictionary> sectionUndoTargets(std::int64_t section);
// The same followed by the common model's.
std::vector<plist::Dictionary> sectionAndOrderUndoTargets(std::int64_t section);
// The model's section position map, or nothing unless it has 26 entries.
std::optional<std::vector<std::int64_t>> modelSectionPositions();
void storeSectionPositions(const std::vector<std::int64_t>& positions);

}  // namespace sectionstrip
}  // namespace nw::mainscreen
