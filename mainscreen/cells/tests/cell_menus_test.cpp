// The edit-menu items of the three cells by what the cell and the clipboard
// hold, in menu order.
#include "mainscreen/cells/CellMenus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nw::mainscreen::cells {
namespace {

using Titles = std::vector<std::string>;

TEST(CellMenus, PhraseMenuFollowsTheSlotAndTheClipboard) {
    // A filled slot's menu does not depend on the clipboard: "preset idle" has a pastable phrase
    // and still offers no "Paste". The third flag marks a preset and takes "Piano Roll" away,
    // while the playing states 1 to 4 change nothing.
    const struct {
        const char* what;
        PhraseMenuInput in;
        Titles titles;
    } cases[] = {
        {"empty, clipboard holds a phrase", {0, false, false, true}, {"Paste", "Create"}},
        {"empty, nothing to paste", {0, false, false, false}, {"Create"}},
        {"preset idle", {1, true, true, true}, {"Cut", "Copy", "Delete", "Save"}},
        {"preset playing", {4, true, true, false}, {"Cut", "Copy", "Delete", "Save"}},
        {"recorded idle", {1, true, false, true}, {"Cut", "Copy", "Delete", "Piano Roll", "Save"}},
        {"recorded waiting", {3, true, false, false}, {"Cut", "Copy", "Delete", "Piano Roll", "Save"}},
        {"recorded active stopped", {2, true, false, false}, {"Cut", "Copy", "Delete", "Piano Roll", "Save"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Whole lists are compared, so an item out of order fails just as a missing or extra one
        // does.
        EXPECT_EQ(cellMenuTitles(phraseMenuItems(c.in)), c.titles);
    }
}

TEST(CellMenus, EmptySlotNeverOffersMoreThanPasteAndCreate) {
    // Both clipboard states are tried, since the clipboard is the one input that still changes an
    // empty slot's menu.
    for (bool pastable : {false, true}) {
        for (const auto& title : cellMenuTitles(phraseMenuItems({0, false, false, pastable})))
            EXPECT_TRUE(title == "Paste" || title == "Create") << title;
    }
}

TEST(CellMenus, SectionMenuOnTheMainAndTheChordAssistStrip) {
    // The flags are pastable, creatable and chord assist, in that order. "Paste" comes in after
    // "Copy" and "Create" after "Clear", each by its own flag. Chord assist takes away only
    // "Save", so with the other two flags set it still offers "Paste" and "Create".
    const struct {
        const char* what;
        SectionMenuInput in;
        Titles titles;
    } cases[] = {
        {"main, nothing to paste or create", {false, false, false},
         {"Cut", "Copy", "Insert", "Delete", "Clear", "Save"}},
        {"main, pastable and creatable", {true, true, false},
         {"Cut", "Copy", "Paste", "Insert", "Delete", "Clear", "Create", "Save"}},
        {"chord assist, pastable and creatable", {true, true, true},
         {"Cut", "Copy", "Paste", "Insert", "Delete", "Clear", "Create"}},
        {"chord assist, plain", {false, false, true}, {"Cut", "Copy", "Insert", "Delete", "Clear"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(cellMenuTitles(sectionMenuItems(c.in)), c.titles);
    }
}

TEST(CellMenus, PartMenuOffersPasteAndTheInstrumentAppOnlyWhenThere) {
    // The two flags act independently: the first puts "Paste" between "Copy" and "Clear", the
    // second adds the app item at the end. All four combinations are listed.
    const struct {
        TrackMenuInput in;
        Titles titles;
    } cases[] = {
        {{false, false}, {"Copy", "Clear", "Edit"}},
        {{true, false}, {"Copy", "Paste", "Clear", "Edit"}},
        {{false, true}, {"Copy", "Clear", "Edit", "Switch to Inst App"}},
        {{true, true}, {"Copy", "Paste", "Clear", "Edit", "Switch to Inst App"}},
    };
    for (const auto& c : cases) {
        // The rows have no description, so the two flags name the failing one.
        SCOPED_TRACE(testing::Message() << c.in.trackPastable << c.in.usingInstrumentApp);
        EXPECT_EQ(cellMenuTitles(trackMenuItems(c.in)), c.titles);
    }
}

}  // namespace
}  // namespace nw::mainscreen::cells
