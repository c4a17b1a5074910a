// The bar's balloon buttons over a host that shows one balloon at a time,
// as the shell's balloons do, and the phones' tool toggle.
#include "mainscreen/transport/TransportBalloons.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nw::mainscreen {
namespace {

// One balloon slot: a show while another balloon is up is refused. Hiding
// a shown balloon calls the bar's will-disappear, as the balloons do.
struct OneBalloonHost : TransportBalloonHost {
    // Holds each attempt to show a balloon, refused ones included, and the bar's appear and
    // disappear reports. The hide calls write nothing themselves.
    std::vector<std::string> log;
    std::string up;  // "", "selection", "project", "app"
    // The bar takes the host in its constructor, so this link can only be set afterwards. It must
    // be set before a shown balloon is hidden, since hiding calls through it.
    TransportBalloons* bar = nullptr;
    bool showSelectionBalloon() override {
        log.push_back("showSelection");
        if (!up.empty()) return false;
        up = "selection";
        return true;
    }
    bool showConfigBalloon(bool project) override {
        log.push_back(project ? "showProject" : "showApp");
        // Project and app are two pages of one balloon, so either may replace the other; only the
        // selection balloon blocks them.
        if (!up.empty() && up != "project" && up != "app") return false;
        up = project ? "project" : "app";  // the config balloon switches its page
        return true;
    }
    void hideSelectionBalloon() override {
        // Hiding a balloon that is not up does nothing, so the bar hears of a disappearance once
        // for each balloon that was shown.
        if (up != "selection") return;
        // The slot is emptied before the bar is told, so a show made from inside that callback
        // would find it free.
        up.clear();
        bar->selectionBalloonWillDisappear();
    }
    void hideConfigBalloon() override {
        if (up != "project" && up != "app") return;
        up.clear();
        bar->configBalloonWillDisappear();
    }
    void configBalloonDidAppear(bool project) override { log.push_back(project ? "didAppear(project)" : "didAppear(app)"); }
    void configBalloonDidDisappear() override { log.push_back("didDisappear"); }
};

struct Balloons : ::testing::Test {
    OneBalloonHost host;
    // The second argument tells phone from tablet; false makes this the tablet bar. It is built
    // from `host`, which therefore has to be declared first.
    TransportBalloons tablet{host, false};
    void SetUp() override { host.bar = &tablet; }
    using Log = std::vector<std::string>;
};

TEST_F(Balloons, AShownBalloonKeepsItsButtonSelectedUntilItCloses) {
    tablet.selectionButtonTapped();
    EXPECT_TRUE(tablet.buttons().selectionSelected);
    tablet.selectionButtonTapped();  // already selected: nothing
    EXPECT_EQ(host.log, (Log{"showSelection"}));
    host.hideSelectionBalloon();
    EXPECT_FALSE(tablet.buttons().selectionSelected);

    host.log.clear();
    tablet.projectButtonTapped();
    tablet.projectButtonTapped();
    // Two taps give one show and one report: the second finds the button already selected and does
    // not reach the host.
    EXPECT_EQ(host.log, (Log{"showProject", "didAppear(project)"}));
    EXPECT_TRUE(tablet.buttons().projectSelected);
    tablet.appButtonTapped();  // the other page: the other button takes over
    EXPECT_FALSE(tablet.buttons().projectSelected);
    EXPECT_TRUE(tablet.buttons().appSelected);
    host.log.clear();
    tablet.dismissConfigBalloon();
    // The slot's will-disappear call makes the bar deselect the button and report "didDisappear"
    // to the host.
    EXPECT_EQ(host.log, (Log{"didDisappear"}));
    EXPECT_FALSE(tablet.buttons().appSelected);
    EXPECT_FALSE(tablet.buttons().projectSelected);
}

TEST_F(Balloons, ARefusedBalloonLeavesItsButtonDeselectedAndTellsNobody) {
    tablet.selectionButtonTapped();
    host.log.clear();
    tablet.projectButtonTapped();
    tablet.appButtonTapped();
    // Both attempts reach the host and are refused, and no didAppear follows, so the host is not
    // told of a balloon that did not open.
    EXPECT_EQ(host.log, (Log{"showProject", "showApp"}));
    EXPECT_FALSE(tablet.buttons().projectSelected);
    EXPECT_FALSE(tablet.buttons().appSelected);
    EXPECT_TRUE(tablet.buttons().selectionSelected);

    // Now the other way round: with the project page up, the selection balloon is the one refused.
    host.hideSelectionBalloon();
    tablet.projectButtonTapped();
    host.log.clear();
    tablet.selectionButtonTapped();
    EXPECT_EQ(host.log, (Log{"showSelection"}));
    EXPECT_FALSE(tablet.buttons().selectionSelected);
}

TEST_F(Balloons, ShowAppConfigViewClosesTheOtherBalloonAndOpensTheAppPage) {
    struct Case {
        const char* what;
        bool phone;
        bool toolFirst;     // the phone already shows its tool area
        const char* up;     // balloon up before
        // Passed to showAppConfigView; when false nothing opens, whatever the device.
        bool appButtonShown;
        bool opens;
        // Differs from `opens` only on a tablet with the app button hidden, where the tool area is
        // shown anyway. A phone in that case stays on its transport area.
        bool toolAreaAfter;
    };
    const Case cases[] = {
        {"tablet over the selection balloon", false, false, "selection", true, true, true},
        {"tablet over the project page", false, false, "project", true, true, true},
        {"tablet, app button hidden", false, false, "", false, false, true},
        {"phone on its transport area", true, false, "", true, true, true},
        {"phone on its tool area", true, true, "", true, true, true},
        {"phone, app button hidden", true, false, "", false, false, false},
    };
    for (const Case& c : cases) {
        // Each row gets its own host and bar, so no balloon or tool area carries over from the row
        // before.
        OneBalloonHost h;
        TransportBalloons bar(h, c.phone);
        h.bar = &bar;
        if (c.toolFirst) bar.toolButtonTapped();
        if (std::string(c.up) == "selection") bar.selectionButtonTapped();
        if (std::string(c.up) == "project") bar.projectButtonTapped();
        bar.showAppConfigView(c.appButtonShown);
        EXPECT_EQ(bar.buttons().appSelected, c.opens) << c.what;
        // When the app page does not open, the slot must still hold what was up before the call.
        EXPECT_EQ(h.up, c.opens ? "app" : c.up) << c.what;
        EXPECT_FALSE(bar.buttons().selectionSelected && c.opens) << c.what;
        EXPECT_EQ(bar.buttons().toolAreaShown, c.toolAreaAfter) << c.what;
        // Already open: a second call does nothing.
        h.log.clear();
        // The rows with a hidden app button expect an empty log too: there the call asks the host
        // for nothing.
        bar.showAppConfigView(c.appButtonShown);
        EXPECT_TRUE(h.log.empty()) << c.what;
    }
}

TEST_F(Balloons, ThePhonesToolButtonSwapsTheAreasAndTabletsShowBoth) {
    TransportBalloons phone{host, true};
    using B = TransportBalloonButtons;
    // On a phone the last two values trade places with each tap, and the fourth is on only while
    // the tool area shows. On a tablet the last two are both true and the tap leaves them so.
    EXPECT_EQ(phone.buttons(), (B{false, false, false, false, true, false}));
    phone.toolButtonTapped();
    EXPECT_EQ(phone.buttons(), (B{false, false, false, true, false, true}));
    phone.toolButtonTapped();
    EXPECT_EQ(phone.buttons(), (B{false, false, false, false, true, false}));
    tablet.toolButtonTapped();
    EXPECT_EQ(tablet.buttons(), (B{false, false, false, false, true, true}));
}

}  // namespace
}  // namespace nw::mainscreen
