// The look of the phrase and section cells by playing state, the part
// colour images and the preset and remix markers' places.
#include "mainscreen/cells/CellStates.h"

#include <gtest/gtest.h>

namespace nw::mainscreen::cells {
namespace {

TEST(CellStates, PhraseStatesPickImageLabelsAndReadyIcon) {
    // State 0 is the empty slot and the only one that hides the labels; state 3 alone shows the
    // ready icon. Values outside 0 to 4, here 5 and -1, keep the image the cell already has but
    // still show the labels.
    const struct {
        std::int32_t state;
        CellImage image;
        bool labels, ready;
        CellImage afterColor;
    } cases[] = {
        {0, CellImage::Disabled, false, false, CellImage::Keep},
        {1, CellImage::Off, true, false, CellImage::Off},
        {2, CellImage::OnStop, true, false, CellImage::OnStop},
        {3, CellImage::Off, true, true, CellImage::Off},
        {4, CellImage::On, true, false, CellImage::On},
        {5, CellImage::Keep, true, false, CellImage::Keep},
        {-1, CellImage::Keep, true, false, CellImage::Keep},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        const PhraseCellLook look = phraseCellLook(c.state);
        EXPECT_EQ(look.image, c.image);
        EXPECT_EQ(look.labelsShown, c.labels);
        EXPECT_EQ(look.readyShown, c.ready);
        // The two results differ in state 0 only: the look picks Disabled, while a colour change
        // keeps the image, as an empty cell shows no part colour. In the other rows both give the
        // same image.
        EXPECT_EQ(phraseImageAfterColorChange(c.state), c.afterColor);
    }
}

TEST(CellStates, SectionStatesPickImageReadyAndChainIcon) {
    // Section states are numbered differently from phrase states: here 1 is OnStop, 2 is ready and
    // 3 is On. Unknown values such as 4 and -1 fall back to Off, where a phrase cell would keep
    // its image.
    const struct {
        std::int32_t state;
        CellImage image;
        bool ready;
    } cases[] = {
        {0, CellImage::Off, false},   {1, CellImage::OnStop, false}, {2, CellImage::Off, true},
        {3, CellImage::On, false},    {4, CellImage::Off, false},    {-1, CellImage::Off, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        EXPECT_EQ(sectionCellLook(c.state).image, c.image);
        EXPECT_EQ(sectionCellLook(c.state).readyShown, c.ready);
    }
    // The chain icon needs three things at once: state 3, chain play on, and a next section from 0
    // to 25. Each false row breaks just one of them, so 26 and -1 fail by range alone.
    const struct {
        std::int32_t state;
        bool chainPlay;
        std::int64_t next;
        bool shown;
    } chain[] = {
        {3, true, 0, true}, {3, true, 25, true}, {3, true, 26, false}, {3, true, -1, false},
        {3, false, 4, false}, {1, true, 4, false}, {2, true, 4, false},
    };
    for (const auto& c : chain) {
        SCOPED_TRACE(testing::Message() << c.state << " " << c.chainPlay << " " << c.next);
        EXPECT_EQ(sectionChainIconShown(c.state, c.chainPlay, c.next), c.shown);
    }
}

TEST(CellStates, PartColourImagesCarryTheirOwnDevicePrefix) {
    // The number in the file name is the colour index plus one: index 0 gives phrase1 and index 8
    // gives phrase9. The flag chooses the prefix, true for the tablet.
    const auto first = phraseColorImages(0, true);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->off, "ipad_nw_phrase1_off.png");
    EXPECT_EQ(first->on, "ipad_nw_phrase1_on.png");
    EXPECT_EQ(first->onStop, "ipad_nw_phrase1_on_stop.png");
    const auto last = phraseColorImages(8, false);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->off, "iphone_nw_phrase9_off.png");
    EXPECT_EQ(last->onStop, "iphone_nw_phrase9_on_stop.png");
    // -1 gives no value at all, unlike the other indexes out of range below.
    EXPECT_FALSE(phraseColorImages(-1, true));
    // These give a value whose three names are empty, so a caller has to tell "no images" from
    // "images without names".
    for (std::int64_t outside : {9, -2, 100}) {
        SCOPED_TRACE(outside);
        const auto none = phraseColorImages(outside, false);
        ASSERT_TRUE(none);
        EXPECT_TRUE(none->off.empty() && none->on.empty() && none->onStop.empty());
    }
}

TEST(CellStates, MarkersStackWhenBothAndSitInTheMiddleAlone) {
    // Either remix field is enough when it is 0 or more, so 0 counts as set and -1 as none. With
    // both markers on a tablet they sit at 41 and 55, and a preset alone sits between them at 46.
    // On a phone the pair sits at 32 and 43, and a remix marker alone at 37.
    const struct {
        const char* what;
        bool valid, file;
        std::int64_t remix, remix2;
        bool tablet;
        bool preset, remixShown;
        double x, presetY, remixY;
    } cases[] = {
        {"both, tablet", true, true, 0, -1, true, true, true, 32, 41, 55},
        {"both, phone", true, true, -1, 2, false, true, true, 24, 32, 43},
        {"preset only, tablet", true, true, -1, -1, true, true, false, 32, 46, 0},
        {"remix only, phone", true, false, 3, -1, false, false, true, 24, 0, 37},
        {"neither", true, false, -1, -1, true, false, false, 32, 0, 0},
        {"empty slot with stale fields", false, true, 0, 0, true, false, false, 32, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // An invalid slot shows neither marker even though its file flag and remix fields still
        // say otherwise, as the last row has it.
        const LockIconPlacement place = lockIconPlacement(c.valid, c.file, c.remix, c.remix2, c.tablet);
        EXPECT_EQ(place.presetShown, c.preset);
        EXPECT_EQ(place.remixShown, c.remixShown);
        // x depends on the device only and is checked in every row. A y is compared only when its
        // marker is shown, so the zeros in the table stand for "not checked".
        EXPECT_EQ(place.x, c.x);
        if (c.preset) {
            EXPECT_EQ(place.presetY, c.presetY);
        }
        if (c.remixShown) {
            EXPECT_EQ(place.remixY, c.remixY);
        }
    }
}

}  // namespace
}  // namespace nw::mainscreen::cells
