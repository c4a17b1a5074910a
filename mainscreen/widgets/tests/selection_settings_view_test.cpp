// The selection pop-up through QTest on its real buttons: which actions each
// target code shows, the mode pair's rule and cover, the selection report's
// covers (their shade and the presses they take), the mode buttons'
// touch-down and the action reports; screenshots
// for two codes on each device class.
#include <gtest/gtest.h>

#include <QTest>

#include <string>
#include <vector>

#include "app/controls/ControlImages.h"
#include "app/controls/knobs/CustomButton.h"
#include "app/controls/views/ViewTags.h"
#include "app/shell/AppWindow.h"
#include "app/shell/testing/WidgetTestApp.h"
#include "mainscreen/widgets/SelectionSettingsView.h"
#include "model/AppUtility.h"
#include "model/ViewStates.h"
#include "platform/foundation/NotificationCenter.h"

namespace nw::mainscreen {
namespace {

using app::CustomButton;

// Records only the word for each report, in order and with repeats, so a test can compare the
// whole sequence of clicks.
struct Reports : SelectionSettingsViewDelegate {
    std::vector<std::string> log;
    void selectionSettingsViewToStartButtonDidTap(SelectionSettingsView&, CustomButton&) override { log.push_back("start"); }
    void selectionSettingsViewToEndButtonDidTap(SelectionSettingsView&, CustomButton&) override { log.push_back("end"); }
    void selectionSettingsViewPartButtonDidTap(SelectionSettingsView&, CustomButton&) override { log.push_back("part"); }
    void selectionSettingsViewNoteButtonDidTap(SelectionSettingsView&, CustomButton&) override { log.push_back("note"); }
    void selectionSettingsViewInvertButtonDidTap(SelectionSettingsView&, CustomButton&) override { log.push_back("invert"); }
    void selectionSettingsViewAllButtonDidTap(SelectionSettingsView&, CustomButton&) override { log.push_back("all"); }
    void selectionSettingsViewNoneButtonDidTap(SelectionSettingsView&, CustomButton&) override { log.push_back("none"); }
};

// The tests check the buttons right after this returns, so they count on the post being delivered
// synchronously.
void postSelection(bool selected) {
    foundation::NotificationCenter::defaultCenter().post(kSelectionDidChangeNotification, nullptr,
                                                         plist::Dictionary{{"selected", plist::Value(selected)}});
}

class SelectionSettingsViewTest : public app::testing::WidgetTest {
protected:
    // Both settings are global to the process; the screenshots test leaves the phone class set,
    // and a failed ASSERT may leave a pop-up showing.
    void TearDown() override {
        model::setBalloonShowing(false);
        model::setDeviceClass(model::DeviceClass::Tablet);
        WidgetTest::TearDown();
    }
    // The pop-up works on the fixture's states and reports, so a test can set the mode from
    // outside and read back what a press wrote. It must be gone before the fixture is.
    std::unique_ptr<SelectionSettingsView> make() {
        auto v = std::make_unique<SelectionSettingsView>(QPointF(398, 28), app::deviceImage("nw_bg_popup_select.png"),
                                                         states);
        v->setDelegate(&reports);
        return v;
    }
    // The names of the action buttons that show, in tag order, then the three fixed ones.
    static std::string visibleActions(const SelectionSettingsView& v) {
        // Each name is followed by a space, so the expected strings end in one too.
        std::string s;
        const char* names[] = {"start", "end", "part", "note"};
        // Counts up from the first tag, so the four tags must stay consecutive in the order of
        // names. isHidden() is asked because most tests never show the pop-up: isVisible() would
        // be false for every button then, while isHidden() still tells which ones were hidden on
        // purpose.
        for (int i = 0; i < 4; ++i)
            if (!v.buttonWithTag(kSelectionToStartTag + i)->isHidden()) s += std::string(names[i]) + " ";
        // These names come from the buttons' own text, so the expected strings hold for English
        // labels.
        for (auto* b : {v.invertButton(), v.allButton(), v.noneButton()})
            if (!b->isHidden()) s += b->text().toLower().toStdString() + " ";
        return s;
    }
    app::testing::ManualMainClock time;
    model::ViewStates states;
    Reports reports;
};

// One pop-up goes through all the codes in turn, so each step also shows that nothing is left over
// from the code before. Code 0 comes back at the end for the same reason.
TEST_F(SelectionSettingsViewTest, EachTargetCodeShowsItsActionsAndTheModePairFollowsTheCodesRule) {
    struct Case {
        std::int32_t code;
        const char* shown;
        bool modeEnabled, buttonEnabled;
    };
    auto v = make();
    // Before any code is applied the pop-up reports 5 and shows just the three fixed actions.
    EXPECT_EQ(v->targetView(), 5);
    EXPECT_EQ(visibleActions(*v), "invert all none ");
    EXPECT_FALSE(v->viewWithTag(kSelectionModeCoverTag)->isHidden()) << "covered until the first rule";
    // The two flags are independent: code 4 locks the mode pair but keeps the bar's button usable,
    // while 2 and 5 do the reverse. Code 9 stands for one without a rule of its own, which leaves
    // both usable and shows no conditional action.
    for (const Case c : {Case{0, "part invert all none ", true, true}, Case{1, "start end note invert all none ", true, true},
                         Case{3, "start end invert all none ", true, true}, Case{4, "start end invert all none ", false, true},
                         Case{2, "invert all none ", true, false}, Case{5, "invert all none ", true, false},
                         Case{9, "invert all none ", true, true}, Case{0, "part invert all none ", true, true}}) {
        SCOPED_TRACE("code " + std::to_string(c.code));
        // The return value is the rule for the bar's selection button; the mode pair's rule is
        // applied inside the pop-up.
        EXPECT_EQ(v->applySelectionTarget(c.code), c.buttonEnabled);
        EXPECT_EQ(v->targetView(), c.code);
        EXPECT_EQ(visibleActions(*v), c.shown);
        auto* single = v->buttonWithTag(kSelectionSingleTag);
        auto* additional = v->buttonWithTag(kSelectionAdditionalTag);
        EXPECT_EQ(single->isEnabled(), c.modeEnabled);
        EXPECT_EQ(additional->isEnabled(), c.modeEnabled);
        EXPECT_EQ(v->viewWithTag(kSelectionModeCoverTag)->isHidden(), c.modeEnabled);
        // Usable, the pair shows the UI state (single by default); covered, neither is selected.
        EXPECT_EQ(single->isSelected(), c.modeEnabled);
        EXPECT_FALSE(additional->isSelected());
    }
}

TEST_F(SelectionSettingsViewTest, TheSelectionReportCoversAndDisablesOnlyTheFourConditionalButtons) {
    auto v = make();
    // Code 1 hides the part button, yet the checks below include it: the report acts on all four
    // conditional buttons whether they show or not.
    v->applySelectionTarget(1);
    auto conditional = [&] {
        std::vector<CustomButton*> b;
        for (int t = kSelectionToStartTag; t <= kSelectionNoteTag; ++t) b.push_back(v->buttonWithTag(t));
        return b;
    };
    // The covers share one tag and each lies inside its button, so the search has to start from
    // the button and not from the pop-up.
    auto coverOf = [](CustomButton* b) { return app::viewWithTag(b, kSelectionActionCoverTag); };
    for (auto* b : conditional()) EXPECT_FALSE(coverOf(b)->isHidden()) << "covered until the first report";

    postSelection(true);
    for (auto* b : conditional()) {
        EXPECT_TRUE(b->isEnabled());
        EXPECT_TRUE(coverOf(b)->isHidden());
    }
    // Two of the enabled buttons are clicked here; their "end" and "note" open the log compared at
    // the end.
    QTest::mouseClick(v->buttonWithTag(kSelectionToEndTag), Qt::LeftButton);
    QTest::mouseClick(v->buttonWithTag(kSelectionNoteTag), Qt::LeftButton);

    postSelection(false);
    for (auto* b : conditional()) {
        EXPECT_FALSE(b->isEnabled());
        EXPECT_FALSE(coverOf(b)->isHidden());
    }
    // The fixed actions have no cover at all, so the search gives nullptr for them.
    for (auto* b : {v->invertButton(), v->allButton(), v->noneButton()}) {
        EXPECT_TRUE(b->isEnabled());
        EXPECT_EQ(coverOf(b), nullptr);
    }
    EXPECT_TRUE(v->buttonWithTag(kSelectionSingleTag)->isEnabled()) << "the mode pair is not the report's";
    // The click is sent straight to the button, past its cover, so it is the disabled state alone
    // that keeps "start" out of the log.
    QTest::mouseClick(v->buttonWithTag(kSelectionToStartTag), Qt::LeftButton);  // covered and disabled
    QTest::mouseClick(v->invertButton(), Qt::LeftButton);
    QTest::mouseClick(v->allButton(), Qt::LeftButton);
    QTest::mouseClick(v->noneButton(), Qt::LeftButton);
    EXPECT_EQ(reports.log, (std::vector<std::string>{"end", "note", "invert", "all", "none"}));

    // A report without its boolean changes nothing.
    foundation::NotificationCenter::defaultCenter().post(kSelectionDidChangeNotification);
    // The last report said false, so the button must still be disabled.
    EXPECT_FALSE(v->buttonWithTag(kSelectionToStartTag)->isEnabled());
    // Gone, the pop-up hears no more reports.
    v.reset();
    // There is no value left to check: the step fails by a call into the destroyed pop-up, should
    // its observer still be registered.
    postSelection(true);
}

TEST_F(SelectionSettingsViewTest, ACoverDarkensWhatItCoversByHalfAndTakesThePressesMeantForIt) {
    // Declared before the pop-up, so the pop-up is destroyed first, while the window it shows on
    // still exists.
    app::AppWindow window;
    auto v = make();
    // Code 1 keeps the start button showing, and the report of false puts its cover up. The mode
    // cover is hidden under this code, so the loop shows and hides the covers itself.
    v->applySelectionTarget(1);
    postSelection(false);
    ASSERT_TRUE(v->show());
    QWidget* balloon = v->balloon();
    struct Case {
        const char* name;
        QWidget* cover;
        CustomButton* button;  // a button under the cover
        // It is nullptr for the mode button, which writes the UI state instead of calling the
        // delegate.
        const char* report;    // what a click on that button reports
    };
    CustomButton* toStart = v->buttonWithTag(kSelectionToStartTag);
    const Case cases[] = {
        {"mode cover", v->viewWithTag(kSelectionModeCoverTag), v->buttonWithTag(kSelectionAdditionalTag), nullptr},
        {"action cover", app::viewWithTag(toStart, kSelectionActionCoverTag), toStart, "start"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.cover, nullptr);
        // The grabs below are of the whole balloon, so the point is taken in its coordinates.
        const QPoint centre = c.button->mapTo(balloon, c.button->rect().center());
        c.cover->hide();
        const QColor bare = balloon->grab().toImage().pixelColor(centre);
        c.cover->show();
        // The same pixel is read without and with the cover. A channel of 200 in the bare picture
        // must come out between 98 and 102.
        const QColor covered = balloon->grab().toImage().pixelColor(centre);
        // Black at alpha 0.5 over the button's own colour.
        for (auto [under, over] : {std::pair{bare.red(), covered.red()}, std::pair{bare.green(), covered.green()},
                                   std::pair{bare.blue(), covered.blue()}})
            EXPECT_NEAR(over, under / 2.0, 2.0) << "bare " << bare.name().toStdString();

        // Even were the button usable, a press on its cover does not reach it.
        c.button->setEnabled(true);
        // A mode button leaves no entry in the log, so a press that got through to it would show
        // only as a change of this value.
        const bool single = states.selectionSingle();
        // The cover must accept the press, not merely lie on top: Qt passes an ignored press to
        // the parent, and the action cover's parent chain leads to the button it covers, which is
        // enabled by now.
        QTest::mouseClick(c.cover, Qt::LeftButton, {}, c.cover->mapFrom(balloon, centre));
        EXPECT_EQ(states.selectionSingle(), single);
        EXPECT_TRUE(reports.log.empty());
        if (c.report) {  // and with the cover gone the same click does
            c.cover->hide();
            QTest::mouseClick(c.button, Qt::LeftButton);
            EXPECT_EQ(reports.log, std::vector<std::string>{c.report});
            // Leaves the log empty for the next case, which expects no entries after its click on
            // the cover.
            reports.log.clear();
        }
    }
}

TEST_F(SelectionSettingsViewTest, ATouchDownOnAModeButtonWritesTheModeAndThePairFollowsIt) {
    auto v = make();
    // Code 0 makes the mode pair usable; until a code is applied it is covered.
    v->applySelectionTarget(0);
    auto* single = v->buttonWithTag(kSelectionSingleTag);
    auto* additional = v->buttonWithTag(kSelectionAdditionalTag);
    ASSERT_TRUE(states.selectionSingle());
    ASSERT_TRUE(single->isSelected());

    // The pair acts as a choice of one, not as two toggles, so pressing the selected button must
    // not clear it.
    QTest::mousePress(single, Qt::LeftButton);
    EXPECT_TRUE(single->isSelected()) << "touching the selected button keeps it selected";
    EXPECT_FALSE(additional->isSelected());
    EXPECT_TRUE(states.selectionSingle());
    QTest::mouseRelease(single, Qt::LeftButton);
    EXPECT_TRUE(single->isSelected());

    QTest::mousePress(additional, Qt::LeftButton);  // acts on touch down, before the release
    EXPECT_FALSE(states.selectionSingle());
    EXPECT_TRUE(additional->isSelected());
    EXPECT_FALSE(single->isSelected());
    QTest::mouseRelease(additional, Qt::LeftButton);
    // A second touch on the chosen button must not switch the mode back to single.
    QTest::mousePress(additional, Qt::LeftButton);
    QTest::mouseRelease(additional, Qt::LeftButton);
    EXPECT_FALSE(states.selectionSingle());
    EXPECT_TRUE(additional->isSelected());

    // The mode read from the UI state, not from the buttons.
    states.setSelectionSingle(true);
    // Brings the pair in line after the state was changed from outside; no button was pressed
    // here.
    v->updateSelectionModeButtons();
    EXPECT_TRUE(single->isSelected());
    EXPECT_FALSE(additional->isSelected());
    // Mode changes go through the UI state alone, and the delegate hears nothing of them.
    EXPECT_TRUE(reports.log.empty());
}

TEST_F(SelectionSettingsViewTest, Screenshots) {
    for (auto [device, name] : {std::pair{model::DeviceClass::Tablet, "tablet"}, std::pair{model::DeviceClass::Phone, "phone"}}) {
        // Set before the window and the pop-ups are made, so that they are built for this class.
        model::setDeviceClass(device);
        app::AppWindow window;
        // Three codes on two device classes give six files, such as selection-0-tablet.png.
        // Between them the codes show the part action, the start, end and note actions, and the
        // covered mode pair.
        for (std::int32_t code : {0, 1, 4}) {
            auto v = make();
            v->applySelectionTarget(code);
            // Only code 1 gets the report of false, so its pictures show the action covers while
            // those of 0 and 4 show the buttons uncovered.
            postSelection(code != 1);
            ASSERT_TRUE(v->show());
            const QImage shot = v->balloon()->grab().toImage();
            EXPECT_FALSE(shot.isNull());
            EXPECT_TRUE(shot.save(QString::fromStdString(
                app::testing::screenshotPath("selection-" + std::to_string(code) + "-" + name + ".png").string())));
            // Closes the pop-up before the next one is made and shown in the same window.
            v->hide();
        }
    }
}

}  // namespace
}  // namespace nw::mainscreen
