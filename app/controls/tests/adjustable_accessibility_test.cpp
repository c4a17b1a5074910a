// The adjustable controls through Qt's own accessibility interface, as the
// shell installs it: the increase and decrease actions step each control as
// its own increment and decrement do.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QImage>
#include <functional>
#include <string>

#include "app/controls/knobs/CustomKnob.h"
#include "app/controls/knobs/CustomSlider.h"
#include "app/controls/steppers/ParameterIncDecListView.h"
#include "app/controls/steppers/ParameterIncDecView.h"
#include "app/controls/menus/PulldownMenu.h"
#include "app/shell/testing/WidgetTestApp.h"

namespace nw::app {
namespace {

struct Menu : PulldownMenuDelegate {
    std::vector<std::int64_t> chosen;
    std::int64_t numberOfItemsOnPulldownMenu(PulldownMenu&) override { return 3; }
    PulldownItem itemAtIndex(PulldownMenu&, std::int64_t i) override { return QString("Item %1").arg(i); }
    void didSelectItemAtIndex(PulldownMenu&, std::int64_t i) override { chosen.push_back(i); }
};

class AdjustableAccessibilityTest : public testing::WidgetTest {};

// The helper returns void because ASSERT_NE needs that; a failed ASSERT leaves only this helper,
// and the calling test goes on.
void act(QWidget* w, const QString& action) {
    QAccessibleInterface* i = QAccessible::queryAccessibleInterface(w);
    ASSERT_NE(i, nullptr);
    ASSERT_NE(i->actionInterface(), nullptr);
    EXPECT_TRUE(i->actionInterface()->actionNames().contains(action));
    i->actionInterface()->doAction(action);
}

TEST_F(AdjustableAccessibilityTest, IncreaseAndDecreaseStepEachControl) {
    const QString up = QAccessibleActionInterface::increaseAction();
    const QString down = QAccessibleActionInterface::decreaseAction();
    // Declared before the controls, so they are destroyed first and leave their parent; a parent
    // destroyed earlier would delete children that live on the stack.
    QWidget root;
    QImage knobImage(20, 20, QImage::Format_ARGB32_Premultiplied);
    knobImage.fill(Qt::white);

    CustomSlider slider(QRect(0, 0, 200, 20), knobImage, false, &root);
    slider.setValue(0.5);
    act(&slider, up);
    EXPECT_DOUBLE_EQ(slider.value(), 0.52);
    act(&slider, down);
    act(&slider, down);
    EXPECT_DOUBLE_EQ(slider.value(), 0.48);

    CustomKnob knob(QRect(0, 0, 40, 40), knobImage, &root);
    // Starting at the upper end shows the clamp: increase leaves 1, and decrease then takes one
    // step of 0.02 to 0.98.
    knob.setValue(1);
    act(&knob, up);
    EXPECT_EQ(knob.value(), 1);
    act(&knob, down);
    EXPECT_DOUBLE_EQ(knob.value(), 0.98);

    ParameterIncDecView stepper(QRect(0, 0, 120, 40), &root);
    stepper.setCurrentValue(10);
    act(&stepper, up);
    EXPECT_EQ(stepper.currentValue(), 12) << "a step of 127 / 50";

    ParameterIncDecListView list(QRect(0, 0, 120, 40), &root);
    list.setMaximumValue(20);
    list.setCurrentValue(20);
    act(&list, up);
    EXPECT_EQ(list.currentValue(), 20);
    act(&list, down);
    EXPECT_EQ(list.currentValue(), 19);

    Menu items;
    PulldownMenu menu(QRect(0, 0, 120, 40), &root);
    menu.setDelegate(&items);
    // Choosing does not move the menu's own index: increase reports 1 + 1 = 2, and decrease still
    // counts from 1 and reports 0. Had the index followed the first choice, the second would be 1.
    menu.setSelectedItemIndex(1);
    act(&menu, up);
    act(&menu, down);
    EXPECT_EQ(items.chosen, (std::vector<std::int64_t>{2, 0}));
}

}  // namespace
}  // namespace nw::app
