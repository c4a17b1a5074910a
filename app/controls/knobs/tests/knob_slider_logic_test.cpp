// The knob's angle table and the slider's track mapping, without widgets.

#include <gtest/gtest.h>

#include <QString>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "app/controls/knobs/KnobSliderLogic.h"

namespace nw::app {
namespace {

TEST(KnobSliderLogic, TheKnobsAngleTableAndTheSlidersTrack) {
    // A 100 x 100 knob: centre (50, 50), y growing downwards.
    struct Circ {
        const char* where;
        double x, y, current, want;
    };
    for (const Circ c : {Circ{"right", 90, 50, 0.3, 230.0 / 280}, Circ{"above", 50, 10, 0.3, 0.5},
                         Circ{"left", 10, 50, 0.3, 50.0 / 280}, Circ{"below from 0.3", 50, 90, 0.3, 0},
                         Circ{"below from 0.7", 50, 90, 0.7, 1}, Circ{"just past the zero mark", 50 - 30 * std::cos(0.87), 50 + 30 * std::sin(0.87), 0.9, 0},
                         Circ{"just past the top end", 80, 90, 0.2, 0}}) {
        EXPECT_NEAR(KnobGeometry::circularValue(c.x, c.y, 100, 100, c.current), c.want, 0.001) << c.where;
    }
    EXPECT_DOUBLE_EQ(KnobGeometry::linearDelta(300, 200, false), 0.5);
    EXPECT_DOUBLE_EQ(KnobGeometry::linearDelta(300, 200, true), 1.0);
    EXPECT_DOUBLE_EQ(KnobGeometry::rotationForValue(0), -140);
    EXPECT_DOUBLE_EQ(KnobGeometry::rotationForValue(1), 140);

    // A slider 300 wide with a 40-point knob.
    const SliderTrack h{20, 280, false};
    EXPECT_DOUBLE_EQ(h.valueForPoint(150), 0.5);
    EXPECT_DOUBLE_EQ(h.valueForPoint(20), 0);
    EXPECT_DOUBLE_EQ(h.valueForPoint(0), -20.0 / 260) << "unclamped; setValue clamps";
    EXPECT_DOUBLE_EQ(h.centreForValue(0.5), 150);
    EXPECT_DOUBLE_EQ(h.centreForValue(1.5), 280);
    const SliderTrack v{20, 280, true};
    EXPECT_DOUBLE_EQ(v.valueForPoint(20), 1) << "value 1 at the top";
    EXPECT_DOUBLE_EQ(v.centreForValue(1), 20);
    EXPECT_DOUBLE_EQ(v.centreForValue(0.25), 215);
    // No wider than its knob: no travel, no division by zero.
    const SliderTrack flat{20, 20, false};
    EXPECT_EQ(flat.valueForPoint(25), 0);
    EXPECT_EQ(flat.centreForValue(0.7), 20);
    EXPECT_EQ(clampUnit(1.5), 1);
    EXPECT_EQ(clampUnit(-0.2), 0);
}

}  // namespace
}  // namespace nw::app
