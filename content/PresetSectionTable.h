// The preset sections that come with the app: their names, section
// categories (an index into ContentsManager::sectionCategoryNames) and the
// content pack each belongs to. The content database builds its preset
// section catalogue from this table; a section's content file is its name
// with the extension "nwv3" in the bundle folder. Constant data: any thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace nw::content {

struct PresetSectionEntry {
    const char* name;         // unique in the table
    std::int64_t category;    // 0..6
    std::int64_t packNumber;  // -1 none, 0..3 the packs that come with the app
};

// 491.
std::size_t presetSectionCount();
// The entry at `index`, or nullptr past the end.
const PresetSectionEntry* presetSectionAtIndex(std::size_t index);

}  // namespace nw::content
