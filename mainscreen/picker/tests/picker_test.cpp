// The instrument-app picker on the real widget, over the units lilv finds in
// the engine tests' LV2 folder: the grid holds exactly those units, the
// part's unit is marked, a click writes type, subtype and manufacturer into
// the part in that order, and a part whose unit is not installed, or an
// empty list, shows no mark.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/shell/testing/WidgetTestApp.h"
#include "mainscreen/picker/InstrumentAppView.h"
#include "model/Model.h"
#include "model/TrackModel.h"

namespace nw::mainscreen::picker {
namespace {

// Records the key paths in the order in which the part reports its changes, so a test can check
// both that a write took place and the order of its three steps.
struct WriteLog : model::ModelObserver {
    std::vector<std::string> keys;
    void observeValueForKeyPath(const std::string& keyPath, model::Model&, const model::ModelChange&,
                                const std::string*) override {
        keys.push_back(keyPath);
    }
};

class PickerTest : public app::testing::WidgetTest {
protected:
    // Runs before the first fixture object exists. The view is a fixture member and QWidget needs
    // the application at construction, so SetUp() would be too late to create it.
    static void SetUpTestSuite() {
        // Set before the first unit search, so that lilv looks in the test folder; the 1 replaces
        // a value already in the environment.
        setenv("LV2_PATH", NW_TEST_LV2_PATH, 1);
        app::testing::widgetTestApp();  // before the fixture's widgets
    }
    void SetUp() override {
        WidgetTest::SetUp();
        root.resize(1024, 768);
        listed = sequencer::arrayOfRemoteInstruement();
        // Later tests use unit 1 beside unit 0 and count on the last unit not being the first.
        ASSERT_GE(listed.size(), 2u) << "the test LV2 folder should offer at least two units";
        for (const char* key : {"interAppAudioType", "interAppAudioSubType", "interAppAudioManufacturer"})
            track.addObserver(&log, key);
    }
    void TearDown() override {
        // The log is taken off while it and the part still exist.
        for (const char* key : {"interAppAudioType", "interAppAudioSubType", "interAppAudioManufacturer"})
            track.removeObserver(&log, key);
        WidgetTest::TearDown();
    }
    void host(const sequencer::AudioComponentDescription& d) {
        track.setInterAppAudioType(d.componentType);
        track.setInterAppAudioSubType(d.componentSubType);
        track.setInterAppAudioManufacturer(d.componentManufacturer);
        // Hosting goes through the observed setters itself, so its own three entries are dropped
        // before the step under test.
        log.keys.clear();
    }
    void showPicker() {
        view.show();
        // show() puts the marking off by one turn of the event loop; without this turn
        // selectedItem() would still hold the earlier mark.
        QCoreApplication::processEvents();
    }
    void click(int n) { QTest::mouseClick(&view, Qt::LeftButton, {}, view.cellRect(n).center()); }

    QWidget root;
    model::TrackModel track;
    WriteLog log;
    RemoteUnits listed;
    // Declared last so that it is destroyed first: it is a child of root, and a parent that died
    // before it would delete a member object.
    InstrumentAppView view{&root, [this] { return &track; }};
};

const std::vector<std::string> kWriteOrder = {"interAppAudioType", "interAppAudioSubType", "interAppAudioManufacturer"};

TEST_F(PickerTest, GridHoldsTheListedUnitsAndMarksThePartsOne) {
    for (std::size_t hosted = 0; hosted < listed.size(); ++hosted) {
        host(listed[hosted]->_desc);
        showPicker();
        ASSERT_EQ(view.numberOfItems(), static_cast<int>(listed.size()));
        for (std::size_t i = 0; i < listed.size(); ++i)
            EXPECT_EQ(view.instrumentNodes()[i]->_comp, listed[i]->_comp) << "cell " << i;
        // Holds as long as the listed units differ in at least one of the three fields, since of
        // equal ones the last is marked.
        EXPECT_EQ(view.selectedItem(), static_cast<int>(hosted));
        EXPECT_TRUE(log.keys.empty()) << "showing writes nothing";
    }
    view.grab().save(QString::fromStdString(app::testing::screenshotPath("instrument_app_picker.png").string()));
}

TEST_F(PickerTest, ClickWritesTypeSubtypeManufacturerInOrderAlsoOnTheMarkedUnit) {
    host(listed[0]->_desc);
    showPicker();
    const int last = static_cast<int>(listed.size()) - 1;
    for (int n : {last, last}) {  // another unit, then the now marked one again
        log.keys.clear();
        click(n);
        // The second click writes values the part already has and still has to report the three
        // keys.
        EXPECT_EQ(log.keys, kWriteOrder) << "click on cell " << n;
        EXPECT_EQ(track.interAppAudioType(), listed[n]->_desc.componentType);
        EXPECT_EQ(track.interAppAudioSubType(), listed[n]->_desc.componentSubType);
        EXPECT_EQ(track.interAppAudioManufacturer(), listed[n]->_desc.componentManufacturer);
        EXPECT_EQ(view.selectedItem(), n);
        EXPECT_FALSE(view.isHidden()) << "the picker stays open";
    }
    log.keys.clear();
    QTest::mouseClick(&view, Qt::LeftButton, {}, view.doneButtonRect().center());
    EXPECT_TRUE(view.isHidden()) << "Done closes it";
    EXPECT_TRUE(log.keys.empty()) << "Done writes nothing";
}

TEST_F(PickerTest, NoMarkForAUnitNotInstalledOrAnEmptyList) {
    struct Case {
        const char* name;
        bool emptyList;
        sequencer::AudioComponentDescription hosted;
    } const cases[] = {
        // same type and subtype as a listed unit, another manufacturer
        {"not installed", false,
         {listed[0]->_desc.componentType, listed[0]->_desc.componentSubType, listed[0]->_desc.componentManufacturer ^ 1u}},
        {"no unit", false, {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}},
        {"empty list", true, listed[0]->_desc},
    };
    for (const Case& c : cases) {
        // Captured by reference, so flipping it changes what the same picker gets at its next
        // show().
        bool installedNone = false;  // the list the next show takes
        InstrumentAppView picker(&root, [this] { return &track; },
                                 [&]() -> RemoteUnits { return installedNone ? RemoteUnits{} : listed; });
        // Unit 1 is marked first, so that the -1 below means a mark was cleared and not that none
        // was ever set.
        host(listed[1]->_desc);
        picker.show();
        QCoreApplication::processEvents();
        ASSERT_EQ(picker.selectedItem(), 1) << c.name;  // marked before
        host(c.hosted);
        installedNone = c.emptyList;
        picker.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(picker.selectedItem(), -1) << c.name;
        EXPECT_EQ(picker.numberOfItems(), c.emptyList ? 0 : static_cast<int>(listed.size())) << c.name;
    }
}

}  // namespace
}  // namespace nw::mainscreen::picker
