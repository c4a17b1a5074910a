// The hardware voice-list screen on the offscreen platform: show with and
// without an instrument, the cascade that fills the lists on the main queue,
// the instrument without banks, the pages' tabs, voice taps through QTest on
// the real lists, Done and escape, the voice panel's hardware button, and
// the screenshots by category and by bank.
#include <gtest/gtest.h>

#include <QImageReader>
#include <QTest>
#include <tuple>
#include <vector>

#include "app/controls/knobs/CustomButton.h"
#include "app/controls/views/ViewTags.h"
#include "app/shell/Accessibility.h"
#include "app/shell/AppWindow.h"
#include "app/shell/testing/WidgetTestApp.h"
#include "content/ContentsManager.h"
#include "content/views/HardwareTable.h"
#include "content/views/HardwareView.h"
#include "content/views/VoiceSelectView.h"
#include "model/AppUtility.h"
#include "model/CommonModel.h"
#include "model/ModelManager.h"
#include "platform/foundation/Paths.h"
#include "platform/testing/TestHome.h"

namespace nw::content::views {
namespace {

using Sent = std::tuple<int, std::int64_t, std::int64_t, std::int64_t>;

// The model behind app() is a process-wide singleton, so SetUp puts back the device, current track
// and track positions an earlier test may have changed. A test normally calls makeView, shows the
// view, settles the queue, then taps lists and reads either the browser's state or sent_.
class HardwareViewTest : public app::testing::WidgetTest {
protected:
    void SetUp() override {
        app().setExternalDevice(0);
        app().setCrTrack(0);
        model::ModelManager::sharedManager().commonModel().setTrackPositions(model::CommonModel::identityPositions(8));
    }
    void TearDown() override {
        // The view goes first, while the window, the contents and sent_ that its browser refers to
        // still exist. If it is still on the root, its destructor also takes it out of the root's
        // children, so the window does not delete it a second time.
        view_.reset();
        // The device class is global too, and the phone screenshots change it. Without this, later
        // tests would get phone sizes.
        model::setDeviceClass(model::DeviceClass::Tablet);
        app::testing::WidgetTest::TearDown();
    }
    static model::AppModel& app() { return model::ModelManager::sharedManager().appModel(); }

    // A screen on the key window, over the build's voice lists, whose voice
    // sends are recorded.
    HardwareView& makeView() {
        // Replacing the window deletes whatever is still on its root, so a second call in one test
        // needs the earlier view to be off the root. Otherwise view_ would be left holding a
        // deleted widget.
        window_ = std::make_unique<app::AppWindow>();
        window_->makeKey();
        // The size is read here, so a test that wants another device class has to set it before
        // calling makeView.
        window_->rootView()->resize(app::AppWindow::rootSizeForDeviceClass());
        // The browser keeps working on contents_ and on this fixture's sent_, so both have to
        // outlive view_.
        auto browser = std::make_unique<HardwareVoiceBrowser>(
            &contents_, [this](std::uint8_t ch, std::int64_t msb, std::int64_t lsb, std::int64_t program) {
                // The order is channel, bank MSB, bank LSB, program, the same as in Sent. Expected
                // values in the tests are written in that order.
                sent_.emplace_back(ch, msb, lsb, program);
            });
        view_ = std::make_unique<HardwareView>(std::move(browser));
        return *view_;
    }
    // Lets the main queue's passes run until the cascade has settled.
    void settle() {
        // One pass can queue work for the next: choosing a main category leads to a sub-category,
        // which leads to the voices. A single drain might stop halfway, so it is repeated; a
        // longer chain would need a higher count.
        for (int i = 0; i < 6; ++i) time_.drain();
    }
    // With page 0 the whole screen is searched. The category page and the bank page carry tabs
    // with the same tags, so a tab has to be looked up inside its page, or the other page's tab
    // could be found.
    QWidget* tagged(int tag, int page = 0) const {
        QWidget* in = page ? app::viewWithTag(view_.get(), page) : view_.get();
        return app::viewWithTag(in, tag);
    }
    // Taps a row of a list as the user does: press and release on it.
    void tapRow(int tag, int row) {
        // A failed ASSERT leaves this helper but not the calling test, which then goes on without
        // the tap.
        HardwareTable* t = view_->table(tag);
        ASSERT_NE(t, nullptr);
        // Without a name, findChild returns the first widget below the content view, which is
        // taken to be the one that draws the rows. The click position is in that widget's own
        // coordinates, so rowRect must be too.
        QWidget* rows = t->contentView()->findChild<QWidget*>();
        ASSERT_NE(rows, nullptr);
        QTest::mouseClick(rows, Qt::LeftButton, {}, t->rowRect(row).center());
    }
    // Reads the strings from the browser rather than from the painted list, so it works for a list
    // on the hidden page as well. An empty list gives an empty vector.
    std::vector<std::string> texts(int tag) const {
        std::vector<std::string> out;
        for (int r = 0; r < view_->browser().numberOfRows(tag); ++r) out.push_back(view_->browser().cellText(tag, r));
        return out;
    }

    nw::testing::TestHome home_;
    app::testing::ManualMainClock time_;
    ContentsManager contents_{foundation::resourceDirectory(), foundation::resourceDirectory() / "no-pack"};
    std::unique_ptr<app::AppWindow> window_;
    std::unique_ptr<HardwareView> view_;
    std::vector<Sent> sent_;
};

TEST_F(HardwareViewTest, WithoutAnInstrumentShowDoesNothing) {
    for (std::int64_t device : {0, 8, -1}) {
        SCOPED_TRACE(device);
        app().setExternalDevice(device);
        // Rebuilt for each device, so nothing from the previous round can hide a failure. The old
        // view was never put on a root, so replacing its window leaves it for view_ to delete.
        HardwareView& v = makeView();
        v.show();
        settle();
        EXPECT_EQ(v.parentWidget(), nullptr);
        EXPECT_FALSE(v.isVisible());
        for (int tag : {kHardwareMainCategoryTableTag, kHardwareSubCategoryTableTag, kHardwareBankTableTag,
                        kHardwareCategoryVoiceTableTag, kHardwareBankVoiceTableTag}) {
            EXPECT_EQ(v.browser().numberOfRows(tag), 0) << tag;
            // -1 stands for no selected row; 0 would be the first row.
            EXPECT_EQ(v.browser().selectedRow(tag), -1) << tag;
        }
        EXPECT_TRUE(v.browser().voiceInfo().empty());
    }
    // sent_ is not cleared between the rounds, so this one check covers the three devices.
    EXPECT_TRUE(sent_.empty());
}

TEST_F(HardwareViewTest, ShowingListsTheFirstCategoryAndSubCategoryAndTheirVoicesWithNoTap) {
    app().setExternalDevice(1);
    HardwareView& v = makeView();
    v.show();
    EXPECT_EQ(v.parentWidget(), window_->rootView());
    EXPECT_EQ(v.geometry(), window_->rootView()->rect());
    // isVisibleTo asks whether the view would show if the root did, so the result does not depend
    // on the window being on a display.
    EXPECT_TRUE(v.isVisibleTo(window_->rootView()));
    EXPECT_EQ(tagged(kHardwareTitleTag)->accessibleName().toStdString(), "VANTRA KS");
    for (int page : {kHardwareCategoryPageTag, kHardwareBankPageTag}) {
        EXPECT_EQ(tagged(kHardwareCategoryTabTag, page)->accessibleName().toStdString(), "Category Tab");
        EXPECT_EQ(tagged(kHardwareBankTabTag, page)->accessibleName().toStdString(), "Bank Tab");
    }
    // The lists fill in on the main queue, not at once.
    EXPECT_EQ(v.browser().selectedRow(kHardwareMainCategoryTableTag), -1);
    EXPECT_TRUE(v.browser().voiceInfo().empty());
    settle();
    EXPECT_EQ(v.browser().selectedRow(kHardwareMainCategoryTableTag), 0);
    EXPECT_EQ(v.browser().selectedRow(kHardwareSubCategoryTableTag), 0);
    EXPECT_EQ(texts(kHardwareMainCategoryTableTag), (std::vector<std::string>{"Keyboard", "Guitar", "Bass"}));
    EXPECT_EQ(texts(kHardwareSubCategoryTableTag),
              (std::vector<std::string>{"Piano", "Chromatic Perc.", "Organ"}));
    // The expected voices come straight from the contents for device 1, main category 0 and
    // sub-category 0, so this compares the cascade's choice with the data, not with a copied list.
    EXPECT_EQ(v.browser().voiceInfo(), contents_.voiceContentsFromExternalDevice(1, 0, 0));
    ASSERT_EQ(v.browser().numberOfRows(kHardwareCategoryVoiceTableTag), 12);
    EXPECT_EQ(v.browser().cellText(kHardwareCategoryVoiceTableTag, 0), "PRESET 001 A01 : Acoustic Grand Piano");
    // With no voice row selected, opening the screen cannot change the sound of the current part.
    EXPECT_EQ(v.browser().selectedRow(kHardwareCategoryVoiceTableTag), -1);
    EXPECT_TRUE(sent_.empty()) << "the cascade stops short of the voices";

    // A tap on another main category cascades to its first sub-category.
    tapRow(kHardwareMainCategoryTableTag, 2);
    settle();
    // This row was 0 before the tap as well, so it proves little alone. The new sub-category names
    // and the voices for main category 2 show that the cascade really ran.
    EXPECT_EQ(v.browser().selectedRow(kHardwareSubCategoryTableTag), 0);
    EXPECT_EQ(texts(kHardwareSubCategoryTableTag), (std::vector<std::string>{"Acoustic & Electric", "Synth"}));
    EXPECT_EQ(v.browser().voiceInfo(), contents_.voiceContentsFromExternalDevice(1, 2, 0));
    EXPECT_TRUE(sent_.empty());
}

TEST_F(HardwareViewTest, TheInstrumentWithoutBanksIgnoresTheBankTabAndShowsNone) {
    // Opened on the bank page for an instrument with banks first, so that
    // the instrument without them has to come back to the category page.
    app().setExternalDevice(2);
    HardwareView& v = makeView();
    v.show();
    settle();
    // The tab is taken from the category page, the page on view at this moment.
    QTest::mouseClick(tagged(kHardwareBankTabTag, kHardwareCategoryPageTag), Qt::LeftButton);
    settle();
    EXPECT_FALSE(v.browser().isCategoryPageShown());
    EXPECT_TRUE(tagged(kHardwareBankPageTag)->isVisibleTo(&v));
    // The form with two arguments asks for a bank: device 2, bank 0. Changing to the bank page
    // therefore fills its voices from the first bank without a tap on the bank list.
    EXPECT_EQ(v.browser().voiceInfo(), contents_.voiceContentsFromExternalDevice(2, 0));
    // The same view is shown again below, so its bank page is still the current one when the
    // instrument changes.
    v.hide();

    app().setExternalDevice(kHardwareInstrumentWithoutBanks);
    v.show();
    settle();
    EXPECT_EQ(tagged(kHardwareTitleTag)->accessibleName().toStdString(), "TR37 / TR73");
    EXPECT_TRUE(v.browser().isCategoryPageShown());
    EXPECT_TRUE(tagged(kHardwareCategoryPageTag)->isVisibleTo(&v));
    EXPECT_FALSE(tagged(kHardwareBankPageTag)->isVisibleTo(&v));
    EXPECT_FALSE(tagged(kHardwareBankTabTag, kHardwareCategoryPageTag)->isVisibleTo(&v));
    const auto voices = v.browser().voiceInfo();
    EXPECT_EQ(voices, contents_.voiceContentsFromExternalDevice(6, 0, 0));
    EXPECT_EQ(voices.front().name, "Acoustic Grand Piano");

    // The tab is hidden for this instrument, so the handler is called directly. This checks that
    // the handler itself refuses the change and does not merely rely on the tab being out of
    // reach.
    v.tabDidTouch(kHardwareBankTabTag);
    settle();
    EXPECT_TRUE(v.browser().isCategoryPageShown());
    EXPECT_FALSE(tagged(kHardwareBankPageTag)->isVisibleTo(&v));
    EXPECT_EQ(v.browser().voiceInfo(), voices);
    EXPECT_EQ(v.browser().numberOfRows(kHardwareBankTableTag), 0);

    // Another instrument brings the bank tab back.
    v.hide();
    app().setExternalDevice(1);
    v.show();
    // No settle comes before this check: show itself must bring the tab back, without waiting for
    // the main queue.
    EXPECT_TRUE(tagged(kHardwareBankTabTag, kHardwareCategoryPageTag)->isVisibleTo(&v));
}

TEST_F(HardwareViewTest, AVoiceTapSendsItsBankAndProgramOnTheCurrentPartsChannel) {
    // The current part, index 5, plays on channel 2.
    plist::Array positions = model::CommonModel::identityPositions(8);
    // With the identity order, position 2 holds 5 and position 5 holds 2 after the swap. The
    // exchange is its own inverse, so the table gives 2 for part 5 whichever way it is read, and
    // not the 5 that an ignored table would give.
    std::swap(positions[2], positions[5]);
    model::ModelManager::sharedManager().commonModel().setTrackPositions(positions);
    app().setCrTrack(5);
    app().setExternalDevice(1);
    HardwareView& v = makeView();
    v.show();
    settle();
    struct Case {
        bool bankPage;
        int list, row;  // a bank (bank page) or sub-category of "Guitar" (category page), and a voice row
        Sent sent;
    };
    // Voice labels count from 1 and programs from 0: row 5 of bank 1 is GM 006 and sends program
    // 5. On the category page the row is not the program: the fourth Electric voice is row 3 but
    // sends the same 63, 2, 5 as GM 006 on the bank page.
    const std::vector<Case> cases = {
        {true, 1, 5, {2, 63, 2, 5}},    // GM 006: Overdriven Guitar
        {true, 0, 0, {2, 63, 0, 0}},    // PRESET 001
        {true, 1, 17, {2, 63, 2, 17}},  // GM 018: a piano again
        {false, 1, 3, {2, 63, 2, 5}},   // Guitar / Electric, the fourth voice: GM 006 again
        {false, 0, 1, {2, 63, 2, 1}},   // Guitar / Acoustic, the second voice
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        // Cleared before the tabs, banks and categories are tapped, so the comparison with exactly
        // one message also proves that those taps send nothing.
        sent_.clear();
        if (c.bankPage) {
            // In the second and third case the bank page is already on view, so this tap repeats
            // the current choice and must leave the page as it is.
            QTest::mouseClick(tagged(kHardwareBankTabTag, kHardwareCategoryPageTag), Qt::LeftButton);
            settle();
            tapRow(kHardwareBankTableTag, c.list);
            settle();
            tapRow(kHardwareBankVoiceTableTag, c.row);
            EXPECT_EQ(v.browser().selectedRow(kHardwareBankVoiceTableTag), c.row);
        } else {
            QTest::mouseClick(tagged(kHardwareCategoryTabTag, kHardwareBankPageTag), Qt::LeftButton);
            settle();
            tapRow(kHardwareMainCategoryTableTag, 1);
            // The tap on "Guitar" makes the cascade select sub-category 0 a little later. Without
            // settling first, that selection could replace the sub-category tapped next.
            settle();
            tapRow(kHardwareSubCategoryTableTag, c.list);
            settle();
            tapRow(kHardwareCategoryVoiceTableTag, c.row);
        }
        EXPECT_EQ(sent_, std::vector<Sent>{c.sent});
    }
    // A part outside the channel table sends nothing.
    sent_.clear();
    // The position table has eight entries, 0 to 7, so index 9 has no channel. The last case left
    // the category page showing with voice row 1 chosen, so the tap on row 0 is a new choice and
    // not a repeat.
    app().setCrTrack(9);
    tapRow(kHardwareCategoryVoiceTableTag, 0);
    EXPECT_TRUE(sent_.empty());
}

TEST_F(HardwareViewTest, DoneAndEscapeTakeTheScreenOffTheRoot) {
    app().setExternalDevice(3);
    HardwareView& v = makeView();
    int screenChanges = 0;
    // The hook is shared and refers to a local counter, so it has to be cleared before the test
    // returns.
    app::Accessibility::setScreenChangedHook([&](QWidget*) { ++screenChanges; });
    v.show();
    EXPECT_EQ(screenChanges, 1);
    settle();
    ASSERT_EQ(v.parentWidget(), window_->rootView());
    EXPECT_EQ(v.doneButton()->accessibleName().toStdString(), "Done");
    QTest::mouseClick(v.doneButton(), Qt::LeftButton);
    EXPECT_EQ(v.parentWidget(), nullptr);
    EXPECT_FALSE(v.isVisible());
    // Showing counts one change and leaving counts another: 1 after show, 2 after Done, 3 after
    // the second show and 4 after escape.
    EXPECT_EQ(screenChanges, 2);
    v.show();
    EXPECT_EQ(v.parentWidget(), window_->rootView());
    EXPECT_TRUE(v.accessibilityPerformEscape());
    EXPECT_EQ(v.parentWidget(), nullptr);
    EXPECT_EQ(screenChanges, 4);
    app::Accessibility::setScreenChangedHook(nullptr);
}

TEST_F(HardwareViewTest, TheVoicePanelsHardwareButtonShowsItsOneScreen) {
    app().setExternalDevice(4);
    // makeView is not used because the panel makes its own screen. view_ stays empty, so tapRow
    // and tagged cannot be used in this test.
    window_ = std::make_unique<app::AppWindow>();
    window_->makeKey();
    // The root owns the panel as its child, so it is not deleted here.
    auto* panel = new standin::VoiceSelectView(1, window_->rootView());
    panel->resize(600, 400);
    HardwareView* screen = panel->hardwareView();
    ASSERT_NE(screen, nullptr);
    // The screen exists before the first tap but has no parent, so until it is shown the window
    // would not delete it.
    EXPECT_EQ(screen->parentWidget(), nullptr);
    QTest::mouseClick(panel, Qt::LeftButton, {}, panel->hardwareButtonRect().center());
    EXPECT_EQ(panel->hardwareView(), screen);
    EXPECT_EQ(screen->parentWidget(), window_->rootView());
    settle();
    // The panel's screen reads the shared contents manager, not the fixture's contents_.
    EXPECT_EQ(screen->browser().voiceInfo(), ContentsManager::sharedManager().voiceContentsFromExternalDevice(4, 0, 0));
    screen->hide();
    QTest::mouseClick(panel, Qt::LeftButton, {}, panel->hardwareButtonRect().center());
    EXPECT_EQ(panel->hardwareView(), screen) << "one screen, kept";
    EXPECT_EQ(screen->parentWidget(), window_->rootView());
    // The window's root deletes the screen shown on it; the panel forgets it.
    window_.reset();
    // The second show's cascade was still queued when the screen was deleted. Running the queue
    // now checks that the leftover work does not touch the deleted screen.
    settle();
}

// Inherits the fixture's TearDown, which sets the tablet class again after the phone run.
class HardwareScreenshots : public HardwareViewTest, public ::testing::WithParamInterface<model::DeviceClass> {};

TEST_P(HardwareScreenshots, ByCategoryAndByBankAtTheRootSize) {
    model::setDeviceClass(GetParam());
    const std::string device = GetParam() == model::DeviceClass::Tablet ? "tablet" : "phone";
    app().setExternalDevice(1);
    HardwareView& v = makeView();
    v.show();
    settle();
    // Selects a voice so that the picture includes a highlighted row.
    tapRow(kHardwareCategoryVoiceTableTag, 2);
    const QSize rootSize = app::AppWindow::rootSizeForDeviceClass();
    // The order matters: the screen opens on the category page, and the loop has a step to the
    // bank page but none back.
    for (const std::string page : {"category", "bank"}) {
        if (page == "bank") {
            QTest::mouseClick(tagged(kHardwareBankTabTag, kHardwareCategoryPageTag), Qt::LeftButton);
            settle();
            tapRow(kHardwareBankTableTag, 1);
            settle();
            tapRow(kHardwareBankVoiceTableTag, 5);
        }
        const auto path = app::testing::screenshotPath("settings-hardware-" + page + "-" + device + ".png");
        ASSERT_TRUE(window_->rootView()->grab().save(QString::fromStdString(path.string()))) << path;
        // Reads the size back from the saved file. grab works in device pixels, so this matches
        // the root size only at a device pixel ratio of 1.
        EXPECT_EQ(QImageReader(QString::fromStdString(path.string())).size(), rootSize);
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, HardwareScreenshots,
                         ::testing::Values(model::DeviceClass::Tablet, model::DeviceClass::Phone));

}  // namespace
}  // namespace nw::content::views
