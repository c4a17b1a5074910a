// The preset section table: its size and ends, the names kept exactly as they
// stand, the groups in catalogue order, and the names of the section
// categories the entries point into.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "content/ContentsManager.h"
#include "content/PresetSectionTable.h"

namespace nw::content {
namespace {

TEST(PresetSectionTable, HoldsFourHundredNinetyOneUniqueNamesAndNothingPastTheEnd) {
    // Fatal, because index 490 is dereferenced below without a null check.
    ASSERT_EQ(presetSectionCount(), 491u);
    std::set<std::string> names;
    for (std::size_t i = 0; i < presetSectionCount(); ++i) {
        const PresetSectionEntry* e = presetSectionAtIndex(i);
        ASSERT_NE(e, nullptr) << i;
        EXPECT_TRUE(names.insert(e->name).second) << "twice: " << e->name;
    }
    EXPECT_EQ(std::string(presetSectionAtIndex(490)->name), "99 DIATONIC");
    EXPECT_EQ(presetSectionAtIndex(491), nullptr);
    // The cast gives the largest std::size_t, an index that would wrap to 0 if one were added to
    // it before the bound check.
    EXPECT_EQ(presetSectionAtIndex(static_cast<std::size_t>(-1)), nullptr);
    // The trailing space is part of the name (and so of its content file's name).
    EXPECT_EQ(std::string(presetSectionAtIndex(394)->name), "03 POPS-Maj02 ");
    EXPECT_EQ(names.count("03 POPS-Maj02"), 0u);
}

TEST(PresetSectionTable, GroupsComeInCatalogueOrderWithTheirCategoryAndPack) {
    struct Group {
        std::int64_t category, pack;
        std::size_t size;
        const char* first;
        const char* last;
    };
    // The sizes add up to the 491 entries, with 392 before the last group, so the chord templates
    // start at index 392. The categories come as 0, 5, 1, 2, 3, 4, 6, so sorting the table by
    // category would break this order.
    const std::vector<Group> expected = {
        {0, -1, 80, "ChartPop A", "RkShffle D-Fill"},  {5, -1, 24, "FunkyJaz A", "Reggae D-Fill"},
        {1, 0, 72, "EleDance A", "Dncehall D-Fill"},   {2, 1, 71, "ElctDub1 A", "Analog D-Fill"},
        {3, 2, 74, "ButiqHH1 A", "JazRemix D-Fill"},   {4, 3, 71, "IzzleRB1 A", "JazzyRnB D-Fill"},
        {6, -1, 99, "01 POPS-Maj01", "99 DIATONIC"},
    };
    // Runs of equal category and pack, as the table holds them.
    std::vector<Group> found;
    for (std::size_t i = 0; i < presetSectionCount(); ++i) {
        const PresetSectionEntry* e = presetSectionAtIndex(i);
        // A run starts when the category or the pack changes; empty() is tested first because
        // back() needs an element. One stray entry inside a group would split it and leave found
        // longer than expected.
        if (found.empty() || found.back().category != e->category || found.back().pack != e->packNumber)
            found.push_back({e->category, e->packNumber, 0, e->name, e->name});
        ++found.back().size;
        found.back().last = e->name;
    }
    ASSERT_EQ(found.size(), expected.size());
    for (std::size_t g = 0; g < expected.size(); ++g) {
        SCOPED_TRACE(g);
        EXPECT_EQ(found[g].category, expected[g].category);
        EXPECT_EQ(found[g].pack, expected[g].pack);
        EXPECT_EQ(found[g].size, expected[g].size);
        // Wrapped in std::string because EXPECT_EQ on two const char* would compare addresses, not
        // text.
        EXPECT_EQ(std::string(found[g].first), expected[g].first);
        EXPECT_EQ(std::string(found[g].last), expected[g].last);
    }
}

TEST(PresetSectionTable, StyleSectionsEndInASectionNameAndChordTemplatesAreNumberedInOrder) {
    const std::set<std::string> sections = {"A", "A-Fill", "B", "B-Fill", "C", "C-Fill", "D", "D-Fill"};
    int templateNumber = 0;
    for (std::size_t i = 0; i < presetSectionCount(); ++i) {
        const std::string name = presetSectionAtIndex(i)->name;
        if (presetSectionAtIndex(i)->category == 6) {
            char prefix[16];
            // Number 3 gives "03 ", three characters to match the first three of the name. The
            // width holds up to 99; 100 would give four and match nothing.
            std::snprintf(prefix, sizeof prefix, "%02d ", ++templateNumber);
            EXPECT_EQ(name.substr(0, 3), prefix) << name;
        } else {
            // The cut is at the last space, so "RkShffle D-Fill" gives "D-Fill" with its hyphen
            // kept.
            const auto space = name.rfind(' ');
            ASSERT_NE(space, std::string::npos) << name;
            EXPECT_EQ(sections.count(name.substr(space + 1)), 1u) << name;
        }
    }
    EXPECT_EQ(templateNumber, 99);
}

TEST(PresetSectionTable, EveryCategoryNamesOneOfTheSevenSectionCategories) {
    const auto& names = ContentsManager::sectionCategoryNames();
    EXPECT_EQ(names, (std::vector<std::string>{"Rock/Pop", "Dance Pop", "Electronic", "Hip Hop", "R&B", "Jazz/World",
                                               "Chord Template"}));
    for (std::size_t i = 0; i < presetSectionCount(); ++i) {
        EXPECT_GE(presetSectionAtIndex(i)->category, 0);
        // The category is an index into names, so with seven names 6 is the last valid value. The
        // size is cast to keep the comparison signed on both sides.
        EXPECT_LT(presetSectionAtIndex(i)->category, static_cast<std::int64_t>(names.size()));
    }
}

}  // namespace
}  // namespace nw::content
