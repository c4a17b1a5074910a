// The pull-down menu on a key window through QTest: the list's frame as it
// opens down or up per device class and row count, inside a scrolled view,
// after its items grew; choosing, closing by an outside tap, "(Unknown)", and
// the app-styled menu's icon.
#include <gtest/gtest.h>

#include <QTest>
#include <vector>

#include "app/controls/menus/PulldownMenu.h"
#include "app/controls/gestures/ScrollView.h"
#include "app/shell/AppWindow.h"
#include "app/shell/testing/WidgetTestApp.h"
#include "model/AppUtility.h"

namespace nw::app {
namespace {

struct Items : PulldownMenuDelegate {
    std::int64_t count = 5;
    std::vector<std::int64_t> chosen;
    int appeared = 0, disappeared = 0;
    std::int64_t numberOfItemsOnPulldownMenu(PulldownMenu&) override { return count; }
    PulldownItem itemAtIndex(PulldownMenu&, std::int64_t i) override {
        if (i == 2) return PulldownItem{};  // the delegate has nothing for item 2
        return QString("Item %1").arg(i);
    }
    void didSelectItemAtIndex(PulldownMenu&, std::int64_t i) override { chosen.push_back(i); }
    void pulldownMenuListWillAppear(PulldownMenu&) override { ++appeared; }
    void pulldownMenuListWillDisappear(PulldownMenu&) override { ++disappeared; }
};

class PulldownMenuTest : public testing::WidgetTest {
protected:
    void TearDown() override {
        model::setDeviceClass(model::DeviceClass::Tablet);
        WidgetTest::TearDown();
    }
    testing::ManualMainClock time_;
};

TEST_F(PulldownMenuTest, TheListOpensDownOrUpSizedByTheRoomAndTheRows) {
    struct Case {
        const char* what;
        model::DeviceClass device;
        QRect menu;
        bool down;
        int items;
        QRect want;
    };
    for (const Case& c : {
             Case{"5 down", model::DeviceClass::Tablet, {100, 300, 200, 40}, true, 5, {100, 340, 200, 200}},
             Case{"5 up", model::DeviceClass::Tablet, {100, 300, 200, 40}, false, 5, {100, 96, 200, 200}},
             Case{"20 down", model::DeviceClass::Tablet, {100, 300, 200, 40}, true, 20, {100, 340, 200, 408}},
             Case{"20 up", model::DeviceClass::Tablet, {100, 300, 200, 40}, false, 20, {100, 16, 200, 284}},
             Case{"40 wide", model::DeviceClass::Tablet, {100, 300, 40, 40}, true, 5, {100, 340, 60, 200}},
             Case{"phone 3 down", model::DeviceClass::Phone, {50, 100, 100, 30}, true, 3, {50, 130, 100, 96}},
             Case{"phone 3 up", model::DeviceClass::Phone, {50, 200, 100, 30}, false, 3, {50, 104, 100, 96}},
         }) {
        model::setDeviceClass(c.device);
        AppWindow window;
        Items items;
        items.count = c.items;
        PulldownMenu menu(c.menu, window.rootView());
        menu.setDelegate(&items);
        menu.setPullingDown(c.down);
        QTest::mouseClick(&menu, Qt::LeftButton);
        ASSERT_TRUE(menu.isItemListVisible()) << c.what;
        EXPECT_EQ(menu.listFrame(), c.want) << c.what;
        EXPECT_EQ(menu.menuBackground()->geometry(), window.rootView()->rect());
        EXPECT_EQ(menu.listTable()->count(), c.items);
        EXPECT_EQ(items.appeared, 1);
        menu.setItemListVisible(false);
        EXPECT_EQ(items.disappeared, 1);
        time_.advance(1);
    }
}

TEST_F(PulldownMenuTest, ChoosingClosingAScrolledMenuAndGrownItems) {
    AppWindow window;
    Items items;
    items.count = 3;
    PulldownMenu menu(QRect(100, 300, 200, 40), window.rootView());
    menu.setDelegate(&items);
    menu.setSelectedItemIndex(1);
    EXPECT_EQ(menu.valueLabel()->text(), "Item 1");
    menu.setSelectedItemIndex(2);
    EXPECT_EQ(menu.valueLabel()->text(), "(Unknown)");
    menu.setSelectedItemIndex(9);
    EXPECT_EQ(menu.valueLabel()->text(), "(Unknown)");

    // An outside tap closes without a choice; a row tells the delegate and closes.
    menu.showItemList();
    EXPECT_TRUE(menu.listTable()->selectedItems().empty()) << "index 9 has no row to select";
    QTest::mouseClick(menu.menuBackground(), Qt::LeftButton, {}, {900, 700});
    EXPECT_FALSE(menu.isItemListVisible());
    EXPECT_TRUE(items.chosen.empty());
    time_.advance(1);
    menu.setSelectedItemIndex(1);
    menu.showItemList();
    EXPECT_EQ(menu.listTable()->currentRow(), 1);
    // A tap inside the list off its rows (on its border) reaches the list, not the background.
    const QRect list = menu.listFrame();
    QTest::mouseClick(menu.menuBackground(), Qt::LeftButton, {}, {list.left() + 1, list.top() + 20});
    EXPECT_TRUE(menu.isItemListVisible());
    time_.advance(1);
    QListWidget* table = menu.listTable();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(table->item(0)).center());
    EXPECT_EQ(items.chosen, (std::vector<std::int64_t>{0}));
    EXPECT_FALSE(menu.isItemListVisible());
    EXPECT_EQ(menu.selectedItemIndex(), 1) << "the owner sets the selection";

    // Grown from 3 to 6 items, it opens 6 rows high.
    items.count = 6;
    menu.showItemList();
    EXPECT_EQ(menu.listFrame().height(), 240);
    menu.setItemListVisible(false);

    // Inside a scroll view scrolled by 150, the list opens under the menu's visible place.
    ScrollView scroll(window.rootView());
    scroll.setGeometry(0, 0, 1024, 768);
    scroll.setContentSize({1024, 2000});
    PulldownMenu inner(QRect(100, 300, 200, 40), scroll.contentView());
    inner.setDelegate(&items);
    scroll.setContentOffset({0, 150});
    inner.showItemList();
    EXPECT_EQ(inner.listFrame().top(), 190);
    inner.setItemListVisible(false);

    // The accessibility steps ask the delegate for the neighbours, within the ends.
    items.chosen.clear();
    menu.setSelectedItemIndex(5);
    menu.accessibilityIncrement();
    menu.accessibilityDecrement();
    menu.setSelectedItemIndex(0);
    menu.accessibilityDecrement();
    EXPECT_EQ(items.chosen, (std::vector<std::int64_t>{4}));

    // A hidden menu does not open.
    menu.hide();
    QTest::mouseClick(&menu, Qt::LeftButton);
    EXPECT_FALSE(menu.isItemListVisible());
}

TEST_F(PulldownMenuTest, TheAppMenusIconShowsAndTurnsForAnUpwardList) {
    AppWindow window;
    NoteweavePulldownMenu menu(QRect(0, 0, 200, 60), 3, window.rootView());
    EXPECT_EQ(menu.iconView()->pos(), QPoint(8, 20));
    EXPECT_TRUE(menu.iconView()->isHidden());
    menu.setIconActive(true);
    EXPECT_FALSE(menu.iconView()->isHidden());
    EXPECT_FALSE(menu.iconTurned());
    menu.setPullingDown(false);
    menu.setIconActive(true);
    EXPECT_TRUE(menu.iconTurned());
    menu.setPullingDown(true);
    menu.setIconActive(false);
    EXPECT_TRUE(menu.iconTurned()) << "once turned it stays turned";
}

}  // namespace
}  // namespace nw::app
