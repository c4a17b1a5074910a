// The main screen's stand-in strips on real widgets: every operation the
// controller calls is recorded; the section strip keeps its cells' states
// and draws them where the cells are; the button bars tap
// through clicks and through update() with what ViewStates remembers.
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/controls/views/ViewTags.h"
#include "app/shell/testing/WidgetTestApp.h"
#include "mainscreen/standins/SectionView.h"
#include "mainscreen/standins/SubMenuView.h"
#include "mainscreen/standins/TrackView.h"
#include "mainscreen/standins/ViewSelectionView.h"
#include "model/AppUtility.h"
#include "model/ViewStates.h"

namespace nw::mainscreen::standin {
namespace {

class StripStandinsTest : public app::testing::WidgetTest {
protected:
    void TearDown() override {
        model::setDeviceClass(model::DeviceClass::Tablet);
        model::ViewStates::sharedInstance().initializeStates();
        WidgetTest::TearDown();
    }
    QWidget root;
};

TEST_F(StripStandinsTest, EveryOperationIsRecordedInOrder) {
    auto* track = new TrackView(&root);
    auto* section = new SectionView(&root);
    struct Case {
        std::function<void()> call;
        std::function<std::vector<std::string>()> calls;
        std::string recorded;
    } const cases[] = {
        {[&] { track->update(); }, [&] { return track->calls(); }, "update"},
        {[&] { track->stopTouchAndHold(); }, [&] { return track->calls(); }, "stopTouchAndHold"},
        {[&] { section->update(); }, [&] { return section->calls(); }, "update"},
        {[&] { section->stopTouchAndHold(); }, [&] { return section->calls(); }, "stopTouchAndHold"},
        {[&] { section->setSectionButtonState(4, 3); }, [&] { return section->calls(); }, "setSectionButtonState:4:3"},
        {[&] { section->setSectionMeasureLabel(25, 12); }, [&] { return section->calls(); }, "setSectionMeasureLabel:25:12"},
    };
    for (const Case& c : cases) {
        const std::size_t before = c.calls().size();
        c.call();
        const auto after = c.calls();
        ASSERT_EQ(after.size(), before + 1) << c.recorded;
        EXPECT_EQ(after.back(), c.recorded);
    }
    // The controller finds the scroll views by their tags.
    EXPECT_EQ(app::viewWithTag(&root, 1000), track);
    EXPECT_EQ(app::viewWithTag(&root, 1001), section);
}

TEST_F(StripStandinsTest, TheSectionStripKeepsAndDrawsItsCells) {
    SectionView strip(&root);
    strip.setGeometry(0, 0, 730, 101);
    for (std::int64_t s = 0; s < 26; ++s) {
        ASSERT_EQ(strip.sectionButtonState(s), 0);
        ASSERT_EQ(strip.sectionMeasureLabel(s), -1);
    }
    const QImage before = strip.grab().toImage();
    strip.setSectionButtonState(2, 3);
    strip.setSectionButtonState(25, 1);
    strip.setSectionButtonState(26, 2);  // outside: nothing
    strip.setSectionMeasureLabel(2, 7);
    strip.setSectionMeasureLabel(-1, 7);
    EXPECT_EQ(strip.sectionButtonState(2), 3);
    EXPECT_EQ(strip.sectionButtonState(25), 1);
    EXPECT_EQ(strip.sectionButtonState(26), -1);
    EXPECT_EQ(strip.sectionMeasureLabel(2), 7);
    EXPECT_EQ(strip.sectionMeasureLabel(3), -1);
    const QImage after = strip.grab().toImage();
    // Low in the cell, below the letter and the label.
    auto at = [](const QImage& image, int section) { return image.pixel(static_cast<int>((section + 0.5) * 730 / 26), 95); };
    EXPECT_NE(at(after, 2), at(before, 2));
    EXPECT_NE(at(after, 25), at(before, 25));
    EXPECT_NE(at(after, 2), at(after, 25));
    EXPECT_EQ(at(after, 3), at(before, 3));
}

TEST_F(StripStandinsTest, TheBarsTapByClickAndByUpdate) {
    auto& states = model::ViewStates::sharedInstance();
    ViewSelectionView selector(&root);
    selector.setGeometry(0, 85, 110, 684);
    std::vector<std::int32_t> views;
    selector.setTapHandler([&](std::int32_t v) { views.push_back(v); });
    QTest::mouseClick(&selector, Qt::LeftButton, {}, selector.buttonRect(6).center());
    QTest::mouseClick(&selector, Qt::LeftButton, {}, selector.buttonRect(6).center());  // already selected
    QTest::mouseClick(&selector, Qt::LeftButton, {}, selector.buttonRect(2).center());
    states.setSelectedView(2);
    selector.update();  // already selected: nothing
    selector.setShouldUpdateSelectedButton(true);
    selector.update();  // the flag lets it through, once
    EXPECT_FALSE(selector.shouldUpdateSelectedButton());
    states.setSelectedView(8);
    selector.update();
    EXPECT_EQ(views, (std::vector<std::int32_t>{6, 2, 2, 8}));
    EXPECT_EQ(selector.selectedItem(), 8);

    // Each bar answers only its own items, the remembered one on update.
    struct Bar {
        std::int32_t type;
        std::function<void(std::int64_t)> remember;
        std::int64_t remembered;
        std::int32_t clicked, foreign;
    } const bars[] = {
        {0, [&](std::int64_t i) { states.setPhraseEditSubMenu(i); }, 3, 4, 5},
        {1, [&](std::int64_t i) { states.setSectionEditSubMenu(i); }, 7, 5, 4},
        {2, [&](std::int64_t i) { states.setEffectSubMenu(i); }, 12, 9, 8},
    };
    for (const Bar& b : bars) {
        SubMenuView bar(b.type, &root);
        std::vector<std::int32_t> items;
        bar.setTapHandler([&](std::int32_t i) { items.push_back(i); });
        b.remember(b.remembered);
        bar.update();
        QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.buttonRect(b.clicked).center());
        bar.tapItem(b.foreign);
        EXPECT_EQ(items, (std::vector<std::int32_t>{static_cast<std::int32_t>(b.remembered), b.clicked})) << b.type;
        EXPECT_TRUE(bar.buttonRect(b.foreign).isNull()) << b.type;
        EXPECT_EQ(bar.calls().front(), "setTapHandler");
        EXPECT_EQ(bar.calls()[1], "update");
    }
}

TEST_F(StripStandinsTest, TheSubMenuBarSizesItselfForTheDevice) {
    struct Case {
        model::DeviceClass device;
        QSize size;
    } const cases[] = {
        {model::DeviceClass::Tablet, {172, 560}},
        {model::DeviceClass::Phone, {95, 270}},
        {model::DeviceClass::ShortPhone, {79, 270}},
    };
    for (const Case& c : cases) {
        model::setDeviceClass(c.device);
        SubMenuView bar(1, &root);
        EXPECT_EQ(bar.size(), c.size);
    }
}

}  // namespace
}  // namespace nw::mainscreen::standin
