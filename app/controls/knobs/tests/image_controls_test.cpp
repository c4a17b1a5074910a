// The image slider, knob and button driven through QTest: jumping and pick-up
// sliders, clamping and the accessibility steps, the knob's angle table and
// linear drags per device class, double taps, and the held button's look read
// back from its grabbed pixels.
#include <gtest/gtest.h>

#include <QPainter>
#include <QTest>
#include <string>
#include <vector>

#include "app/controls/knobs/CustomButton.h"
#include "app/controls/knobs/CustomKnob.h"
#include "app/controls/knobs/CustomSlider.h"
#include "app/shell/BundleImage.h"
#include "app/shell/testing/WidgetTestApp.h"
#include "model/AppUtility.h"

namespace nw::app {
namespace {

QImage solid(QSize size, QColor colour) {
    QImage i(size, QImage::Format_ARGB32_Premultiplied);
    i.fill(colour);
    return i;
}

struct Heard : CustomSliderDelegate, CustomKnobDelegate {
    std::vector<std::string> calls;
    void customSliderWillStartMoving(CustomSlider&) override { calls.push_back("start"); }
    void customSliderDidEndMoving(CustomSlider&) override { calls.push_back("end"); }
    void customKnobWillStartMoving(CustomKnob&) override { calls.push_back("start"); }
    void customKnobDidEndMoving(CustomKnob&) override { calls.push_back("end"); }
};

class ImageControlsTest : public testing::WidgetTest {
protected:
    void TearDown() override {
        model::setDeviceClass(model::DeviceClass::Tablet);
        WidgetTest::TearDown();
    }
    testing::ManualMainClock time_;
    QWidget root_;
};

TEST_F(ImageControlsTest, SlidersJumpOrWaitForTheFingerAndClampTheirValue) {
    // 300 wide with a 40-point knob: the knob's centre runs from 20 to 280.
    CustomSlider slider(QRect(0, 0, 300, 40), solid({40, 40}, Qt::white), false, &root_);
    EXPECT_EQ(slider.track().validPointMin, 20);
    EXPECT_EQ(slider.track().validPointMax, 280);
    Heard heard;
    slider.setDelegate(&heard);
    std::vector<double> told;
    slider.setTarget([&](CustomSlider& s) { told.push_back(s.value()); });

    slider.setJumpable(true);
    QTest::mousePress(&slider, Qt::LeftButton, {}, {150, 20});
    EXPECT_EQ(told, (std::vector<double>{0.5}));
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, {150, 20});
    EXPECT_EQ(told.size(), 1u) << "the target is told once";
    EXPECT_EQ(heard.calls, (std::vector<std::string>{"start", "end"}));
    EXPECT_EQ(slider.knobFrame().center().x(), 150);
    time_.advance(1);

    // Pick-up: touched left of the knob, nothing moves until the finger
    // reaches the knob's centre; released before, the delegate hears nothing.
    slider.setJumpable(false);
    told.clear();
    heard.calls.clear();
    QTest::mousePress(&slider, Qt::LeftButton, {}, {50, 20});
    QTest::mouseMove(&slider, {120, 20});
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, {120, 20});
    EXPECT_TRUE(told.empty());
    EXPECT_TRUE(heard.calls.empty());
    time_.advance(1);
    QTest::mousePress(&slider, Qt::LeftButton, {}, {50, 20});
    QTest::mouseMove(&slider, {149, 20});
    EXPECT_TRUE(told.empty());
    QTest::mouseMove(&slider, {215, 20});
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, {215, 20});
    EXPECT_EQ(told, (std::vector<double>{0.75}));
    EXPECT_EQ(heard.calls, (std::vector<std::string>{"start", "end"}));
    time_.advance(1);

    // Programmatic values clamp and tell nobody; the accessibility steps
    // clamp too and do nothing at the end.
    told.clear();
    struct Set {
        double given, stored;
    };
    for (const Set s : {Set{1.5, 1}, Set{-0.2, 0}, Set{0.25, 0.25}}) {
        slider.setValue(s.given);
        EXPECT_EQ(slider.value(), s.stored) << s.given;
    }
    EXPECT_TRUE(told.empty());
    slider.setValue(0.99);
    slider.accessibilityIncrement();
    EXPECT_EQ(slider.value(), 1);
    slider.accessibilityIncrement();
    EXPECT_EQ(told, (std::vector<double>{1})) << "at 1 nobody is told";
    slider.setValue(0);
    slider.accessibilityDecrement();
    EXPECT_EQ(told.size(), 1u);

    // A double tap on the track (off the knob) restores the default: the
    // target hears it, the delegate does not.
    slider.setDefaultValue(0.3);
    heard.calls.clear();
    QTest::mouseClick(&slider, Qt::LeftButton, {}, {250, 20});
    QTest::mouseClick(&slider, Qt::LeftButton, {}, {250, 20});
    EXPECT_DOUBLE_EQ(slider.value(), 0.3);
    EXPECT_EQ(told.back(), 0.3);
    EXPECT_TRUE(heard.calls.empty());

    // A slider no wider than its knob has no travel: it stores 0.
    CustomSlider flat(QRect(0, 0, 40, 40), solid({40, 40}, Qt::white), false, &root_);
    flat.setJumpable(true);
    QTest::mouseClick(&flat, Qt::LeftButton, {}, {25, 20});
    EXPECT_EQ(flat.value(), 0);

    // Vertical: value 1 at the top.
    CustomSlider up(QRect(0, 0, 40, 300), solid({40, 40}, Qt::white), true, &root_);
    up.setJumpable(true);
    QTest::mouseClick(&up, Qt::LeftButton, {}, {20, 85});
    EXPECT_DOUBLE_EQ(up.value(), 0.75);
}

TEST_F(ImageControlsTest, KnobsFollowTheAngleTableOrVerticalDrags) {
    CustomKnob knob(QRect(0, 0, 100, 100), solid({60, 60}, Qt::white), &root_);
    Heard heard;
    knob.setDelegate(&heard);
    int told = 0;
    knob.setTarget([&](CustomKnob&) { ++told; });
    struct Turn {
        const char* where;
        QPoint to;
        double from, want;
    };
    for (const Turn t : {Turn{"right", {95, 50}, 0.3, 230.0 / 280}, Turn{"above", {50, 5}, 0.3, 0.5},
                         Turn{"left", {5, 50}, 0.3, 50.0 / 280}, Turn{"the gap from 0.3", {50, 95}, 0.3, 0},
                         Turn{"the gap from 0.7", {50, 95}, 0.7, 1}}) {
        knob.setValue(t.from);
        QTest::mousePress(&knob, Qt::LeftButton, {}, {50, 30});
        QTest::mouseMove(&knob, t.to);
        QTest::mouseRelease(&knob, Qt::LeftButton, {}, t.to);
        EXPECT_NEAR(knob.value(), t.want, 0.001) << t.where;
        time_.advance(1);
    }
    EXPECT_EQ(heard.calls.size(), 10u) << "a start and an end per drag";
    EXPECT_DOUBLE_EQ(knob.rotation(), (1 - 0.5) * 280);

    // Linear: 100 points up sweeps half the range on a tablet, all of it on a phone.
    struct Lin {
        model::DeviceClass device;
        double want;
    };
    for (const Lin l : {Lin{model::DeviceClass::Tablet, 0.7}, Lin{model::DeviceClass::Phone, 1}}) {
        model::setDeviceClass(l.device);
        knob.setLinear(true);
        knob.setValue(0.2);
        QTest::mousePress(&knob, Qt::LeftButton, {}, {50, 150});
        QTest::mouseMove(&knob, {50, 100});
        QTest::mouseMove(&knob, {50, 50});
        QTest::mouseRelease(&knob, Qt::LeftButton, {}, {50, 50});
        EXPECT_DOUBLE_EQ(knob.value(), l.want);
        time_.advance(1);
    }

    // Clamping, the accessibility steps, and the double tap.
    knob.setValue(1.5);
    EXPECT_EQ(knob.value(), 1);
    knob.setValue(-0.2);
    EXPECT_EQ(knob.value(), 0);
    EXPECT_DOUBLE_EQ(knob.rotation(), -140);
    told = 0;
    knob.accessibilityDecrement();
    EXPECT_EQ(told, 0);
    knob.setValue(0.99);
    knob.accessibilityIncrement();
    EXPECT_EQ(knob.value(), 1);
    EXPECT_EQ(told, 1);
    knob.setDefaultValue(0.5);
    heard.calls.clear();
    told = 0;
    QTest::mouseClick(&knob, Qt::LeftButton, {}, {50, 50});
    QTest::mouseClick(&knob, Qt::LeftButton, {}, {50, 50});
    EXPECT_EQ(knob.value(), 0.5);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(heard.calls, (std::vector<std::string>{"start", "end", "start", "end"}))
        << "the touches start and end, the restore itself is not a move";
}

TEST_F(ImageControlsTest, AKnobSmallerThanItsImageDrawsTheWholeImageShrunk) {
    // A red disc 60 across: whole in a 30-point knob, the corners stay
    // clear; cut to the knob's frame they would be red. A roomy knob
    // keeps the image's size.
    QImage disc(60, 60, QImage::Format_ARGB32_Premultiplied);
    disc.fill(Qt::transparent);
    {
        QPainter p(&disc);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::red);
        p.drawEllipse(QRectF(0, 0, 60, 60));
    }
    struct Case {
        int side;
        QPoint probe;  // in the knob
        bool red;
    };
    for (const Case c : {Case{30, {1, 1}, false}, Case{30, {15, 15}, true}, Case{30, {15, 3}, true},
                         Case{100, {22, 50}, true}, Case{100, {18, 50}, false}}) {
        SCOPED_TRACE(c.side);
        CustomKnob knob(QRect(0, 0, c.side, c.side), disc, &root_);
        const QImage shot = knob.grab().toImage();
        const QRgb at = shot.pixel(c.probe);
        EXPECT_EQ(qRed(at) > 200 && qGreen(at) < 60, c.red)
                << c.probe.x() << "," << c.probe.y();
    }
}

TEST_F(ImageControlsTest, AHeldButtonShowsTheOtherStatesImages) {
    CustomButton button(&root_);
    button.setGeometry(0, 0, 40, 40);
    button.setNormalImage(solid({40, 40}, Qt::red), solid({40, 40}, Qt::blue));
    int taps = 0;
    button.setAction([&](CustomButton&) { ++taps; });
    auto centre = [&] { return QColor(button.grab().toImage().pixel(20, 20)); };
    EXPECT_EQ(centre(), QColor(Qt::red));
    button.setSelected(true);
    EXPECT_EQ(centre(), QColor(Qt::blue));
    QTest::mousePress(&button, Qt::LeftButton, {}, {20, 20});
    EXPECT_TRUE(button.exchanged());
    EXPECT_EQ(centre(), QColor(Qt::red)) << "held, a selected button shows its normal image";
    QTest::mouseRelease(&button, Qt::LeftButton, {}, {20, 20});
    EXPECT_FALSE(button.exchanged());
    EXPECT_EQ(centre(), QColor(Qt::blue));
    EXPECT_EQ(taps, 1);

    // A missing selected image is the bundle's clear image; a missing normal one changes nothing.
    std::vector<std::string> asked;
    auto previous = BundleImage::setLookupHook([&](const std::string& n) { asked.push_back(n); });
    CustomButton plain(&root_);
    plain.setNormalImage(solid({40, 40}, Qt::green), QImage());
    BundleImage::setLookupHook(previous);
    if (previous) previous("common_nw_btn_clear.png");
    EXPECT_EQ(asked, (std::vector<std::string>{"common_nw_btn_clear.png"}));
    EXPECT_EQ(plain.image(CustomButton::State::Selected).size(), QSize(1, 1));
    EXPECT_EQ(qAlpha(plain.image(CustomButton::State::Selected).pixel(0, 0)), 0);
    plain.setNormalImage(QImage(), solid({40, 40}, Qt::blue));
    EXPECT_EQ(plain.image(CustomButton::State::Normal).pixel(0, 0), QColor(Qt::green).rgb());
}

}  // namespace
}  // namespace nw::app
