// The metronome settings page on real widgets through QTest on the manual
// main clock: the steppers' double tap and bounds however long held, the
// beat menu's icons, spoken names and "(Unknown)", toggles that flip the
// model rather than their look; and, on the real hub over the offline
// engine, what the chosen beat and volume do to the click.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/controls/knobs/CustomButton.h"
#include "app/controls/steppers/ParameterIncDecView.h"
#include "app/shell/AppWindow.h"
#include "app/controls/views/ViewTags.h"
#include "app/shell/testing/WidgetTestApp.h"
#include "content/views/AppConfigSystemMetronomeView.h"
#include "model/AppUtility.h"
#include "model/ModelManager.h"
#include "platform/foundation/Paths.h"
#include "support/HubFixture.h"
#include "support/ObservedProject.h"

namespace nw::content::views {
namespace {

// The tests and the page share this one model, so a value set here reaches the page once the page
// is updated.
model::AppModel& app() { return model::ModelManager::sharedManager().appModel(); }

// Every value the steppers store, in order, as the model reports them.
struct MetronomeWrites : model::ModelObserver {
    // The key is kept with the value because one observer listens to three keys.
    std::vector<std::pair<std::string, std::int64_t>> writes;
    MetronomeWrites() {
        // The model is given this object's address, so the destructor has to remove the same keys,
        // and the object must stay where it was built.
        for (const char* key : {"metroVolume", "metroCount", "metroBeat"}) app().addObserver(this, key);
    }
    ~MetronomeWrites() override {
        for (const char* key : {"metroVolume", "metroCount", "metroBeat"}) app().removeObserver(this, key);
    }
    void observeValueForKeyPath(const std::string& key, model::Model&, const model::ModelChange& change,
                                const std::string*) override {
        // A value that is not an integer is recorded as -999, outside the ranges the test accepts,
        // so it fails the bounds check instead of going unnoticed.
        writes.emplace_back(key, change.newValue.integerValue().value_or(-999));
    }
};

// The constructor gives the shared model a known start: volume 100, beat item 2 (the quarter
// note), a count-in of 1, the recording click on and the playback click off. The tests' first
// expectations depend on these values.
class MetronomeSettingsPage : public app::testing::WidgetTest {
protected:
    MetronomeSettingsPage() {
        app().setMetroVolume(100);
        app().setMetroBeat(2);
        app().setMetroCount(1);
        app().setMetroRecSw(true);
        app().setMetroPlySw(false);
    }
    ~MetronomeSettingsPage() override { model::setDeviceClass(model::DeviceClass::Tablet); }
    void press(QWidget& w, QPoint at) { QTest::mousePress(&w, Qt::LeftButton, {}, at); }
    void release(QWidget& w, QPoint at) { QTest::mouseRelease(&w, Qt::LeftButton, {}, at); }
    void doubleTapMiddle(QWidget& w) {
        // The middle third is neither the raising nor the lowering side. The manual clock does not
        // move between the two clicks, so they fall inside the double-tap window.
        const QPoint middle = w.rect().center();
        QTest::mouseClick(&w, Qt::LeftButton, {}, middle);
        QTest::mouseClick(&w, Qt::LeftButton, {}, middle);
    }
    // Held on the right (up) or left (down) third for `seconds`.
    void hold(QWidget& w, bool up, double seconds) {
        // These are the centres of the outer thirds: on a stepper 600 wide, 500 raises the value
        // and 100 lowers it.
        const QPoint at(up ? w.width() * 5 / 6 : w.width() / 6, w.height() / 2);
        press(w, at);
        // The repeat while holding runs on the manual clock, so a hold of nine seconds takes no
        // real waiting.
        time.advance(seconds);
        release(w, at);
        time.advance(1);  // past the double-tap window
    }
    // Belongs to the fixture so that it is in place before a test builds its page, and still there
    // when the page is destroyed.
    app::testing::ManualMainClock time;
};

TEST_F(MetronomeSettingsPage, DoubleTapsRestoreTheDefaultsAndTheCountInStaysInsideItsRange) {
    app::AppWindow window;
    AppConfigSystemMetronomeView page(QRect(22, 110, 980, 620), window.rootView());
    // Loads the model's values into the controls; the stepper values checked next come from it.
    page.update();
    EXPECT_EQ(page.volumeStepper().currentValue(), 100);
    EXPECT_EQ(page.precountStepper().currentValue(), 1);
    EXPECT_EQ(app::viewTag(&page.volumeStepper()), 4550);
    EXPECT_EQ(app::viewTag(&page.precountStepper()), 4552);
    // The names follow the language the test runs in, so both sets are listed and the matching one
    // is compared.
    const bool japanese = model::isJapaneseLanguage();
    EXPECT_EQ(page.volumeStepper().accessibleName().toStdString(), japanese ? "メトローム ボリューム" : "Metronome Volume");
    EXPECT_EQ(page.precountStepper().accessibleName().toStdString(), japanese ? "録音プリカウント" : "Recording Precount");
    EXPECT_EQ(page.beatMenu().accessibleName().toStdString(), japanese ? "メトローム ビート" : "Metronome Beat");
    EXPECT_EQ(page.clickRecordingButton().accessibleName().toStdString(), japanese ? "クリック録音" : "Click Recording");
    EXPECT_EQ(page.clickPlayButton().accessibleName().toStdString(), japanese ? "クリック再生" : "Click Play");

    MetronomeWrites seen;
    // Pointers to the setter and getter let one loop serve both steppers. The count-in starts once
    // above its default (2) and once below (0), so a double tap that merely stepped in one
    // direction would fail one of them.
    struct DoubleTap {
        app::ParameterIncDecView& stepper;
        void (model::AppModel::*set)(std::int64_t);
        const std::int64_t& (model::AppModel::*get)() const;
        std::int64_t from, want;
    } const taps[] = {
        {page.volumeStepper(), &model::AppModel::setMetroVolume, &model::AppModel::metroVolume, 37, 100},
        {page.precountStepper(), &model::AppModel::setMetroCount, &model::AppModel::metroCount, 2, 1},
        {page.precountStepper(), &model::AppModel::setMetroCount, &model::AppModel::metroCount, 0, 1},
    };
    for (const DoubleTap& t : taps) {
        (app().*t.set)(t.from);
        // The model was set behind the page's back, so the stepper has to take the new value
        // before it is tapped.
        page.updateMetronomeSettings();
        // Lets the double-tap window of the previous round run out, so that its last click cannot
        // pair with the first one here.
        time.advance(1);
        doubleTapMiddle(t.stepper);
        EXPECT_EQ((app().*t.get)(), t.want) << "from " << t.from;
    }

    // Held up and down for long stretches, the count-in never leaves 0 to 2.
    time.advance(1);
    // The double taps above also wrote the volume, which would fail the key check at the end.
    seen.writes.clear();
    struct Hold {
        bool up;
        double seconds;
        std::int64_t want;
    };
    // Each hold starts where the previous one ended, so the order matters. From 1, four seconds up
    // stops at 2 and six seconds down stops at 0. Then 0.35 seconds is enough for a single step,
    // to 1, and nine seconds up stops at 2 again.
    for (const Hold h : {Hold{true, 4.0, 2}, Hold{false, 6.0, 0}, Hold{true, 0.35, 1}, Hold{true, 9.0, 2}}) {
        hold(page.precountStepper(), h.up, h.seconds);
        EXPECT_EQ(app().metroCount(), h.want) << (h.up ? "up " : "down ") << h.seconds;
        EXPECT_EQ(page.precountStepper().currentValue(), h.want);
    }
    // Without this, the loop below would pass even if the steppers had written nothing.
    ASSERT_FALSE(seen.writes.empty());
    // Looks at the values along the way, not just the final ones: a step to 3 that was then
    // corrected to 2 would be caught here.
    for (const auto& [key, value] : seen.writes) {
        EXPECT_EQ(key, "metroCount");
        EXPECT_GE(value, 0);
        EXPECT_LE(value, 2);
    }
}

TEST_F(MetronomeSettingsPage, TheBeatMenuShowsTheNoteValueIconsAndStoresTheChosenItem) {
    app::AppWindow window;
    AppConfigSystemMetronomeView page(QRect(22, 110, 980, 620), window.rootView());
    app::NoteweavePulldownMenu& menu = page.beatMenu();
    EXPECT_EQ(app::viewTag(&menu), 4551);
    EXPECT_FALSE(menu.pullingDown()) << "the list opens above the menu";

    // The bundle's icon files, named here independently of the page.
    const std::filesystem::path images = foundation::resourceDirectory() / "images";
    // The item number is the position in these arrays, not the note's number: item 3 is the 8th
    // note and uses the file ending in 8.
    const char* const files[5] = {"1", "2", "4", "8", "16"};
    const char* const spokenEnglish[5] = {"Whole Note", "Half Note", "Quarter Note", "8th Note", "16th Note"};
    const char* const spokenJapanese[5] = {"全音符", "二分音符", "四分音符", "八分音符", "16分音符"};
    for (std::int64_t item = 0; item < 5; ++item) {
        SCOPED_TRACE(item);
        app().setMetroBeat(item);
        page.updateMetronomeSettings();
        const QImage normal((images / (std::string("ipad_nw_icon_note") + files[item] + ".png")).c_str());
        ASSERT_FALSE(normal.isNull());
        // QImage comparison fails when the pixel formats differ, so both sides are converted to
        // the same format first.
        EXPECT_EQ(menu.valueImageView()->pixmap().toImage().convertToFormat(QImage::Format_ARGB32),
                  normal.convertToFormat(QImage::Format_ARGB32));
        EXPECT_EQ(menu.valueLabel()->text(), "");
        // The accessible name holds the menu's title, so the chosen value is spoken through the
        // description.
        EXPECT_EQ(menu.accessibleDescription().toStdString(),
                  model::isJapaneseLanguage() ? spokenJapanese[item] : spokenEnglish[item]);
    }
    // A value from elsewhere has no item.
    for (std::int64_t stored : {7, 5, -1}) {
        app().setMetroBeat(stored);
        page.updateMetronomeSettings();
        EXPECT_EQ(menu.valueLabel()->text(), "(Unknown)") << stored;
    }

    // The open list: five white icons; the fifth stores 4; the arrow shows only while open.
    app().setMetroBeat(2);
    page.updateMetronomeSettings();
    menu.showItemList();
    EXPECT_FALSE(menu.iconView()->isHidden());
    QListWidget* list = menu.listTable();
    // An ASSERT, because item(4) is used below and would be null in a shorter list.
    ASSERT_EQ(list->count(), 5);
    const QImage white((images / "ipad_nw_icon_w_note16.png").c_str());
    // Asks for the icon at the file's own size, so that scaling does not change the pixels being
    // compared.
    EXPECT_EQ(list->item(4)->icon().pixmap(white.size()).toImage().convertToFormat(QImage::Format_ARGB32),
              white.convertToFormat(QImage::Format_ARGB32));
    time.advance(1);
    // visualItemRect gives viewport coordinates, and a list view takes its mouse input through the
    // viewport, so the click goes there and not to the list itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(4)).center());
    EXPECT_EQ(app().metroBeat(), 4);
    EXPECT_FALSE(menu.isItemListVisible());
    EXPECT_TRUE(menu.iconView()->isHidden());
}

TEST_F(MetronomeSettingsPage, TogglesFlipTheModelNotTheirLook) {
    app::AppWindow window;
    AppConfigSystemMetronomeView page(QRect(22, 110, 980, 620), window.rootView());
    page.update();
    // One toggle starts on and the other off, so the loop covers both directions of the flip.
    struct Toggle {
        app::CustomButton& button;
        int tag;
        const bool& (model::AppModel::*get)() const;
        bool initially;
    } const toggles[] = {
        {page.clickRecordingButton(), 4553, &model::AppModel::metroRecSw, true},
        {page.clickPlayButton(), 4554, &model::AppModel::metroPlySw, false},
    };
    for (const Toggle& t : toggles) {
        SCOPED_TRACE(t.tag);
        EXPECT_EQ(app::viewTag(&t.button), t.tag);
        EXPECT_EQ(t.button.isSelected(), t.initially);
        QTest::mouseClick(&t.button, Qt::LeftButton);
        EXPECT_EQ((app().*t.get)(), !t.initially);
        EXPECT_EQ(t.button.isSelected(), t.initially) << "redrawn only by the update operations";
        // A second tap before any redraw flips the model back.
        QTest::mouseClick(&t.button, Qt::LeftButton);
        // Two taps without a redraw must cancel out. A handler that worked from the button's
        // unchanged look would store the same flipped value twice.
        EXPECT_EQ((app().*t.get)(), t.initially);
        // The third tap leaves the model flipped. For the recording click it goes true, false,
        // true, false, and the redraw that follows must then show it off.
        QTest::mouseClick(&t.button, Qt::LeftButton);
        page.updateMetronomeSyncButtons();
        EXPECT_EQ(t.button.isSelected(), !t.initially);
    }
}

TEST_F(MetronomeSettingsPage, Screenshots) {
    for (const auto& [device, suffix] : {std::pair{model::DeviceClass::Tablet, "tablet"},
                                         std::pair{model::DeviceClass::Phone, "phone"}}) {
        // Set before the root and the page are made, because both take their sizes from the device
        // class.
        model::setDeviceClass(device);
        // Declared before the page, so the page is destroyed first and removes itself from this
        // parent, which would otherwise try to delete an object on the stack.
        QWidget root;
        root.resize(app::AppWindow::rootSizeForDeviceClass());
        QPalette palette = root.palette();
        palette.setColor(QPalette::Window, QColor(0x15, 0x17, 0x1b));
        root.setPalette(palette);
        root.setAutoFillBackground(true);
        AppConfigSystemMetronomeView page(model::isPhone() ? QRect(10, 50, 548, 250) : QRect(22, 110, 980, 620),
                                          &root);
        page.update();
        const QImage shot = root.grab().toImage();
        EXPECT_EQ(shot.size(), app::AppWindow::rootSizeForDeviceClass());
        const std::string name = std::string("settings-metronome-") + suffix + ".png";
        ASSERT_TRUE(shot.save(QString::fromStdString(app::testing::screenshotPath(name).string())));
    }
}

// Taken before the hub fixture points the resources at its own bundle.
struct BuildResources {
    // Read when the object is constructed, so the value depends on where this base stands in the
    // list below.
    std::string directory = foundation::resourceDirectory().string();
};

// Bases are constructed from left to right: the build's directory is saved first, and the hub
// fixture comes last. The constructor body runs after all of them and points the variable back to
// the saved directory, so the page finds its icons. The final 1 lets setenv overwrite the existing
// value.
struct PageOnHub : BuildResources, sequencer::test::ObservedProject, sequencer::test::HubFixture {
    PageOnHub() { ::setenv("NOTEWEAVE_RESOURCES", directory.c_str(), 1); }
};

TEST_F(MetronomeSettingsPage, TheChosenBeatAndVolumeReachTheHubsClick) {
    PageOnHub f;
    // This test moves time through pageTime alone. The fixture's hold helper advances the other
    // clock, so the press, wait and release are written out below.
    app::testing::ManualMainClock pageTime;  // the stepper's repeat runs on it
    app::AppWindow window;
    AppConfigSystemMetronomeView page(QRect(22, 110, 980, 620), window.rootView());
    page.update();
    app::NoteweavePulldownMenu& menu = page.beatMenu();
    struct Case {
        std::int64_t item;  // as chosen on the menu's list
        std::int32_t ticks;
    };
    // The interval is 960 ticks divided by 2 to the power of the item: item 4 gives 960 / 16 = 60,
    // item 0 gives 960 and item 3 gives 960 / 8 = 120. The first choice differs from the starting
    // item 2, and each later one from the choice before it, so an interval left unchanged would
    // fail.
    for (const Case c : {Case{4, 60}, Case{0, 960}, Case{3, 120}}) {
        menu.showItemList();
        QListWidget* list = menu.listTable();
        pageTime.advance(1);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(c.item)).center());
        EXPECT_EQ(app().metroBeat(), c.item);
        // The song sequence carries the click for both sequences.
        EXPECT_EQ(f.hub->songSeq()->clickIntervalTick(), c.ticks) << "item " << c.item;
    }
    // A value no item gives (from a settings file) clicks every quarter note.
    app().setMetroBeat(7);
    page.updateMetronomeSettings();
    EXPECT_EQ(menu.valueLabel()->text(), "(Unknown)");
    // 240 is also what item 2 gives, 960 / 4. The last choice left 120, so this proves a real
    // change to the quarter note and not a leftover value.
    EXPECT_EQ(f.hub->songSeq()->clickIntervalTick(), 240);

    // The volume stepper held up to its top: the engine's click volume is 1.
    const QPoint up(page.volumeStepper().width() * 5 / 6, page.volumeStepper().height() / 2);
    QTest::mousePress(&page.volumeStepper(), Qt::LeftButton, {}, up);
    // Long enough for the repeat to climb the 27 steps from 100 to 127 and then be held at the
    // top.
    pageTime.advance(5);
    QTest::mouseRelease(&page.volumeStepper(), Qt::LeftButton, {}, up);
    EXPECT_EQ(app().metroVolume(), 127);
    // The engine's volume is the stored value divided by 127, so 127 gives 1.0, and the default
    // restored below gives 100 / 127, about 0.787.
    EXPECT_DOUBLE_EQ(f.engine->clickVolume(), 1.0);
    // Separates the long press from the double tap, so that its release cannot count as the first
    // of the two taps.
    pageTime.advance(1);
    doubleTapMiddle(page.volumeStepper());
    pageTime.advance(1);
    EXPECT_EQ(app().metroVolume(), 100);
    EXPECT_DOUBLE_EQ(f.engine->clickVolume(), 100.0 / 127.0);
}

}  // namespace
}  // namespace nw::content::views
