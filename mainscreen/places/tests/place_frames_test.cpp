// The frame table for tablet, phone and short phone, written out as numbers
// (not rebuilt from the shared quantities), the sub-menu origins, the places
// that size themselves, and the frame images against the background.
#include "mainscreen/places/MainViewIndex.h"
#include "mainscreen/places/PlaceFrames.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace nw::mainscreen {

// GoogleTest finds PrintTo through the namespace of its argument, so it sits beside PlaceRect and
// outside the unnamed namespace. Failed comparisons then print the four numbers instead of raw
// bytes.
void PrintTo(const PlaceRect& r, std::ostream* os) {
    *os << "(" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ")";
}

namespace {

using model::DeviceClass;

// One set of expected frames, with a rectangle for each device class, for all the places listed.
struct FrameRow {
    std::vector<std::int64_t> places;  // places sharing the same frames
    PlaceRect tablet, phone, shortPhone;
};

// Sums are written as results, so a wrong shared quantity shows up. The tall panels stand as 580
// rather than 560 + 20, and the phone keyboard as x 160, width 403 rather than offsets from 161
// and 402.
const FrameRow kFrames[] = {
    {{4}, {4, 0, 1020, 76}, {0, 0, 568, 36}, {0, 0, 480, 36}},
    {{5}, {0, 85, 110, 684}, {2, 41, 61, 278}, {0, 41, 56, 278}},
    {{6}, {108, 85, 168, 560}, {66, 54, 89, 186}, {54, 54, 74, 186}},
    {{10}, {108, 655, 166, 112}, {66, 246, 89, 74}, {54, 246, 73, 74}},
    {{11}, {282, 660, 730, 101}, {161, 249, 402, 65}, {133, 249, 340, 65}},
    {{12}, {282, 660, 730, 96}, {160, 249, 403, 64}, {132, 249, 341, 64}},
    {{13}, {282, 82, 730, 560}, {161, 53, 402, 186}, {133, 53, 340, 186}},
    {{14, 15, 16, 18, 19, 23, 24, 25, 29}, {282, 62, 730, 695}, {161, 43, 402, 268}, {133, 43, 340, 268}},
    {{17, 20, 21, 22}, {282, 62, 730, 580}, {161, 43, 402, 196}, {133, 43, 340, 196}},
    {{26}, {288, 67, 726, 575}, {162, 43, 401, 196}, {135, 43, 340, 196}},
    {{27}, {293, 66, 712, 576}, {163, 44, 400, 196}, {134, 44, 338, 196}},
    {{28}, {282, 62, 730, 695}, {161, 43, 402, 272}, {133, 43, 340, 272}},
    {{33, 34}, {20, 44, 986, 676}, {7, 22, 550, 268}, {8, 22, 464, 268}},
};

// Pairs a device class with a pointer to the matching FrameRow member, so one loop can check all
// three columns. The name only labels failures.
struct DeviceColumn {
    DeviceClass device;
    PlaceRect FrameRow::*rect;
    const char* name;
};
const DeviceColumn kColumns[] = {{DeviceClass::Tablet, &FrameRow::tablet, "tablet"},
                                 {DeviceClass::Phone, &FrameRow::phone, "phone"},
                                 {DeviceClass::ShortPhone, &FrameRow::shortPhone, "short phone"}};

TEST(PlaceFrames, EveryFramedPlaceInEveryDeviceClass) {
    // Counts the comparisons, so a place missing from kFrames fails the test instead of passing
    // unnoticed.
    int checked = 0;
    for (const FrameRow& row : kFrames) {
        for (std::int64_t place : row.places) {
            for (const DeviceColumn& col : kColumns) {
                const PlaceRect& want = row.*(col.rect);
                // Exact comparison of doubles works here because the frames are small whole
                // numbers, which a double holds exactly.
                EXPECT_EQ(placeFrame(place, col.device), want) << col.name << " place " << place;
                // A framed place must give the same corner as its origin, with the size zeroed.
                EXPECT_EQ(placeOrigin(place, col.device), (PlaceRect{want.x, want.y, 0, 0}))
                    << col.name << " place " << place;
                ++checked;
            }
        }
    }
    // 3 places from 4 to 6, 20 from 10 to 29, and 2 more make 25, each in three classes: 75.
    EXPECT_EQ(checked, 25 * 3);  // places 4-6, 10-29, 33, 34
}

TEST(PlaceFrames, SubMenusGiveOnlyAnOriginAndSelfSizedPlacesNothing) {
    // In the order of kColumns, because c indexes both arrays.
    const PlaceRect subMenu[] = {{110, 87, 0, 0}, {66, 40, 0, 0}, {54, 40, 0, 0}};
    for (std::size_t c = 0; c < 3; ++c) {
        const DeviceClass device = kColumns[c].device;
        for (std::int64_t place : {7, 8, 9}) {
            EXPECT_EQ(placeFrame(place, device), std::nullopt) << kColumns[c].name << " place " << place;
            EXPECT_EQ(placeOrigin(place, device), subMenu[c]) << kColumns[c].name << " place " << place;
        }
        // Besides the places that size themselves, -1 and 35 check the values just outside the
        // range.
        for (std::int64_t place : {-1, 0, 1, 2, 3, 30, 31, 32, 35}) {
            EXPECT_EQ(placeFrame(place, device), std::nullopt) << kColumns[c].name << " place " << place;
            EXPECT_EQ(placeOrigin(place, device), std::nullopt) << kColumns[c].name << " place " << place;
        }
    }
}

TEST(PlaceFrames, FrameImagesSitFlushWithTheBackgroundWhateverTheirSize) {
    struct Case {
        const char* what;
        double bgWidth, bgHeight, imageWidth, imageHeight;
    };
    // The first image fills the background, so its corner is 0, 0. The last has half points, which
    // doubles hold exactly: 480 - 333.5 = 146.5 and 320 - 41.5 = 278.5, so the sums below compare
    // equal.
    const Case cases[] = {
        {"tablet, full-width image", 1024, 768, 1024, 768},
        {"tablet, small image", 1024, 768, 742, 120},
        {"phone, halved image", 568, 320, 371, 60},
        {"short phone, odd size", 480, 320, 333.5, 41.5},
    };
    for (const Case& c : cases) {
        for (std::int64_t place : {1, 2}) {
            auto r = frameImagePlaceFrame(place, c.bgWidth, c.bgHeight, c.imageWidth, c.imageHeight);
            // Stops the test here if there is no frame, since the lines below dereference it.
            ASSERT_TRUE(r) << c.what;
            // Checks the far edges rather than x and y, which states the rule directly: the image
            // ends where the background ends.
            EXPECT_EQ(r->x + r->width, c.bgWidth) << c.what << " place " << place;
            EXPECT_EQ(r->y + r->height, c.bgHeight) << c.what << " place " << place;
            EXPECT_EQ(r->width, c.imageWidth) << c.what;
            EXPECT_EQ(r->height, c.imageHeight) << c.what;
        }
        auto bar = frameImagePlaceFrame(3, c.bgWidth, c.bgHeight, c.imageWidth, c.imageHeight);
        ASSERT_TRUE(bar) << c.what;
        // Only x depends on the background: for the phone case it is 568 - 371 = 197, while the
        // top stays at 127 whatever the heights are.
        EXPECT_EQ(*bar, (PlaceRect{c.bgWidth - c.imageWidth, 127, c.imageWidth, c.imageHeight})) << c.what;
        // The neighbours on either side of the frame images 1 to 3.
        for (std::int64_t place : {0, 4}) {
            EXPECT_EQ(frameImagePlaceFrame(place, c.bgWidth, c.bgHeight, c.imageWidth, c.imageHeight), std::nullopt);
        }
    }
}

}  // namespace
}  // namespace nw::mainscreen
