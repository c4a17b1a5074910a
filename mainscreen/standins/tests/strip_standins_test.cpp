// The main screen's stand-in bars on real widgets: the button bars tap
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
#include "mainscreen/standins/SubMenuView.h"
#include "mainscreen/standins/ViewSelectionView.h"
#include "model/AppUtility.h"
#include "model/ViewStates.h"

namespace nw::mainscreen::standin {
namespace {

// The device class and ViewStates outlive a single test, so both are put back afterwards;
// otherwise one test's choices would leak into the next. The bars are locals with root as their
// parent, and are destroyed before it, which takes them off its child list.
class StripStandinsTest : public app::testing::WidgetTest {
protected:
    void TearDown() override {
        model::setDeviceClass(model::DeviceClass::Tablet);
        model::ViewStates::sharedInstance().initializeStates();
        WidgetTest::TearDown();
    }
    QWidget root;
};

TEST_F(StripStandinsTest, TheBarsTapByClickAndByUpdate) {
    auto& states = model::ViewStates::sharedInstance();
    ViewSelectionView selector(&root);
    // The buttons' rectangles come from this size, so it has to be set before the clicks are
    // aimed.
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
    // Item 8 differs from the selected 2, so it passes although the flag has already been used up.
    selector.update();
    // The first 6 and 2 are clicks, the second 2 is the flagged update and 8 the last update; the
    // repeated click on 6 and the unflagged update leave no entry.
    EXPECT_EQ(views, (std::vector<std::int32_t>{6, 2, 2, 8}));
    EXPECT_EQ(selector.selectedItem(), 8);

    // Each bar answers only its own items, the remembered one on update.
    struct Bar {
        std::int32_t type;
        std::function<void(std::int64_t)> remember;
        std::int64_t remembered;
        // The clicked item must differ from the remembered one, or the click would be ignored as a
        // repeat. Each foreign item lies just past an end of its bar: 5 after 0-4, 4 before 5-8, 8
        // before 9-12.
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
        // Building the bar records nothing, so the handler call comes first; update then records
        // itself before it taps.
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
        // Has to come before the bar is built, because the constructor picks the size.
        model::setDeviceClass(c.device);
        SubMenuView bar(1, &root);
        EXPECT_EQ(bar.size(), c.size);
    }
}

}  // namespace
}  // namespace nw::mainscreen::standin
