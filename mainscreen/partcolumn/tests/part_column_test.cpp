// The part column on real widgets: the cells' frames for the three device
// classes and the display order, the number labels (kept while a part is
// dragged, the dragged cell hidden), what update() shows of each part, the
// phone-only auto-scroll on the main-queue timer, and a screenshot.
#include <gtest/gtest.h>

#include <QImage>
#include <string>
#include <vector>

#include "app/controls/views/ViewTags.h"
#include "app/shell/AppWindow.h"
#include "app/shell/testing/WidgetTestApp.h"
#include "mainscreen/partcolumn/TrackView.h"
#include "model/AppUtility.h"
#include "model/ModelManager.h"
#include "model/ViewStates.h"

namespace nw::mainscreen {
namespace {

using model::DeviceClass;

// The models and view states the tests touch are shared singletons and globals, so a value set by
// one test would leak into the next. SetUp() and TearDown() both start a new project and reset the
// view states for that reason. A test's column is a local with the window's root view as parent,
// so it is gone before the window member is.
class PartColumnTest : public app::testing::WidgetTest {
protected:
    void SetUp() override {
        mm().newProject();
        mm().appModel().setCrTrack(0);
        model::ViewStates::sharedInstance().initializeStates();
        model::setDraggedTrackIndex(-1);
    }
    // The device class is reset here because some tests change it and SetUp() does not set it. The
    // base teardown runs last, after the models are back in their plain state.
    void TearDown() override {
        model::setDeviceClass(DeviceClass::Tablet);
        model::setDraggedTrackIndex(-1);
        model::ViewStates::sharedInstance().initializeStates();
        mm().newProject();
        WidgetTest::TearDown();
    }
    static model::ModelManager& mm() { return model::ModelManager::sharedManager(); }
    static model::TrackModel& track(int part) { return *mm().trackModelAtIndex(part); }
    // Index is the part, value is its display row, so {7, 0, 1, ...} puts part 0 on the last row
    // and part 1 on the first.
    static plist::Array positions(const std::vector<long long>& rows) {
        return plist::Array(rows.begin(), rows.end());
    }
    app::testing::ManualMainClock time;
    app::AppWindow window;
};

TEST_F(PartColumnTest, CellsSitInTheirDisplayRowsForEachDevice) {
    struct Case {
        DeviceClass device;
        QSize cell;
        int pitch;
        QSizeF content;
    } const cases[] = {
        {DeviceClass::Tablet, {168, 70}, 70, {168, 560}},
        {DeviceClass::Phone, {89, 57}, 57, {89, 456}},
        {DeviceClass::ShortPhone, {74, 57}, 57, {74, 456}},
    };
    // The content height is eight pitches whatever the column's own height of 300: 8 * 70 = 560 on
    // the tablet, 8 * 57 = 456 on both phones.
    for (const Case& c : cases) {
        model::setDeviceClass(c.device);
        // Back to the plain order in every round, since the round before left part 0 on the last
        // row.
        mm().commonModel().setTrackPositions(positions({0, 1, 2, 3, 4, 5, 6, 7}));
        // Built after the device class and the positions are set: the frames are checked below
        // before the first update(), so the constructor itself must have used both.
        TrackView column(QRect(0, 0, c.cell.width(), 300), window.rootView());
        EXPECT_EQ(app::viewTag(&column), 1000);
        EXPECT_EQ(column.contentSize(), c.content);
        for (int part = 0; part < 8; ++part) {
            TrackButton* cell = column.trackButtonOfIndex(part);
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(app::viewTag(cell), 100 + part);
            EXPECT_EQ(cell->geometry(), QRect(QPoint(0, c.pitch * part), c.cell)) << "at creation, part " << part;
            EXPECT_EQ(cell->numberText(), QString::number(part + 1));
        }
        EXPECT_EQ(column.trackButtonOfIndex(-1), nullptr);
        EXPECT_EQ(column.trackButtonOfIndex(8), nullptr);

        // Part 0 moved to the last row, the others up one.
        mm().commonModel().setTrackPositions(positions({7, 0, 1, 2, 3, 4, 5, 6}));
        // Nothing moves until update() reads the new order. Part 0 on row 7 then lies at y = 490
        // on the tablet and 399 on the phones, and its label shows the row plus one, "8".
        column.update();
        EXPECT_EQ(column.trackButtonOfIndex(0)->geometry(), QRect(QPoint(0, c.pitch * 7), c.cell));
        EXPECT_EQ(column.trackButtonOfIndex(1)->geometry(), QRect(QPoint(0, 0), c.cell));
        EXPECT_EQ(column.trackButtonOfIndex(0)->numberText(), "8");
        EXPECT_EQ(column.trackButtonOfIndex(1)->numberText(), "1");
    }
}

TEST_F(PartColumnTest, ADraggedPartIsHiddenAndTheNumbersWaitForTheDrop) {
    TrackView column(QRect(0, 0, 168, 560), window.rootView());
    column.update();
    model::ViewStates::sharedInstance().setSelectedView(0);
    // A dragged index other than -1 is what makes the layout call below hide that part's cell and
    // leave the labels alone.
    model::setDraggedTrackIndex(2);
    // A trial order while part 2 is held: frames move, numbers stay.
    column.updateLayoutWithTrackPositions({0, 1, 5, 2, 3, 4, 6, 7});
    EXPECT_TRUE(column.trackButtonOfIndex(2)->isHidden());
    EXPECT_FALSE(column.trackButtonOfIndex(3)->isHidden());
    // Part 3 sits on trial row 2, so y = 2 * 70 = 140, while its label keeps the "4" that update()
    // gave it for row 3.
    EXPECT_EQ(column.trackButtonOfIndex(3)->y(), 140);
    EXPECT_EQ(column.trackButtonOfIndex(3)->numberText(), "4");
    // A map of the wrong length changes nothing.
    column.updateLayoutWithTrackPositions({1, 2, 3});
    EXPECT_EQ(column.trackButtonOfIndex(3)->y(), 140);
    model::setDraggedTrackIndex(-1);
    // The same map as during the drag, so only the cleared drag index can explain the change: part
    // 3 on row 2 now reads "3", part 2 on row 5 reads "6" and is shown again.
    column.updateLayoutWithTrackPositions({0, 1, 5, 2, 3, 4, 6, 7});
    EXPECT_FALSE(column.trackButtonOfIndex(2)->isHidden());
    EXPECT_EQ(column.trackButtonOfIndex(3)->numberText(), "3");
    EXPECT_EQ(column.trackButtonOfIndex(2)->numberText(), "6");
}

TEST_F(PartColumnTest, UpdateShowsEachPartsNameVoiceLinkSelectionAndKind) {
    track(2).setTrackName(std::string("Bass"));
    track(2).setTrackVceMSB(0);
    track(2).setTrackVceLSB(0);
    track(2).setTrackVcePgm(1);
    track(2).setVoiceLink(true);
    track(3).setTrackName(std::nullopt);
    track(3).setTrackVceMSB(5);  // a voice no list names
    track(3).setTrackVceLSB(5);
    track(3).setTrackVcePgm(5);
    track(3).setVoiceLink(false);
    // With this code set, part 5 counts as an instrument app; 0xFFFFFFFF further down turns it
    // back into a plain part.
    track(5).setInterAppAudioManufacturer(0x1234u);
    mm().appModel().setCrTrack(6);
    TrackView column(QRect(0, 0, 168, 560), window.rootView());
    column.update();
    TrackButton* bass = column.trackButtonOfIndex(2);
    EXPECT_EQ(bass->trackNameText(), "Bass");
    EXPECT_EQ(bass->voiceNameText(), "Bright Acoustic Pno") << "the build's voice list names it";
    EXPECT_TRUE(bass->voiceLinkEnabled());
    EXPECT_EQ(column.trackButtonOfIndex(3)->trackNameText(), "");
    EXPECT_EQ(column.trackButtonOfIndex(3)->voiceNameText(), "");
    EXPECT_FALSE(column.trackButtonOfIndex(3)->voiceLinkEnabled());
    for (int part = 0; part < 8; ++part) {
        TrackButton* cell = column.trackButtonOfIndex(part);
        // update() takes the selection from the current part, which is 6 here, so exactly one cell
        // may be selected.
        EXPECT_EQ(cell->isSelected(), part == 6) << part;
        EXPECT_EQ(cell->usingInstrumentApp(), part == 5) << part;
        const bool app = part == 5;
        // The two kinds swap their subviews: an app cell shows its icon and channel label where a
        // plain cell shows its name and voice link icon. isHidden() reads the subview's own flag,
        // so a window that is not on screen does not disturb the result.
        EXPECT_EQ(app::viewWithTag(cell, TrackButton::kNameLabelTag)->isHidden(), app) << part;
        EXPECT_EQ(app::viewWithTag(cell, TrackButton::kVoiceLinkIconTag)->isHidden(), app) << part;
        EXPECT_EQ(app::viewWithTag(cell, TrackButton::kInstrumentAppIconTag)->isHidden(), !app) << part;
        EXPECT_EQ(app::viewWithTag(cell, TrackButton::kChannelLabelTag)->isHidden(), !app) << part;
    }
    // Back to a plain part.
    track(5).setInterAppAudioManufacturer(0xFFFFFFFFu);
    column.update();
    EXPECT_FALSE(column.trackButtonOfIndex(5)->usingInstrumentApp());
    EXPECT_FALSE(app::viewWithTag(column.trackButtonOfIndex(5), TrackButton::kNameLabelTag)->isHidden());
    // Channels count from 0 in the call and from 1 in the label, so 2 reads "CH 3".
    column.trackButtonOfIndex(5)->setTransmitChannel(2);
    EXPECT_EQ(column.trackButtonOfIndex(5)->channelText(), "CH 3");
}

TEST_F(PartColumnTest, OnAPhoneAHeldPartNearAnEndScrollsTheColumnInGrowingSteps) {
    model::setDeviceClass(DeviceClass::Phone);
    // 270 points shown of 456: the end lies at 186.
    TrackView column(QRect(0, 100, 89, 270), window.rootView());
    std::vector<double> offsets;
    column.setContentOffsetChanged([&](app::ScrollView& v) { offsets.push_back(v.contentOffset().y()); });
    // The point is in the coordinates of the column's parent, so the column's top of 100 is added.
    // 260 of 270 is 10 points above the lower edge.
    column.updateAutoScrollStateWithPoint({40, 100 + 260});  // in the lower 20 points
    EXPECT_TRUE(column.autoScrollTimerRunning());
    time.advance(3.0);
    // Six steps of 10 reach 60, five of 20 reach 160, and the last tick stops exactly on the end,
    // 186, without passing it.
    EXPECT_EQ(offsets, (std::vector<double>{10, 20, 30, 40, 50, 60, 80, 100, 120, 140, 160, 186}));
    EXPECT_FALSE(column.autoScrollTimerRunning()) << "stopped at the end";

    // Towards the start: 10 a tick, and leaving the zone stops it.
    offsets.clear();
    // A new hold starts again at the small step, although the last one had grown: 186 goes to 176,
    // 166 and 156 in the three ticks that fit into 0.35 seconds.
    column.updateAutoScrollStateWithPoint({40, 100 + 5});
    time.advance(0.35);
    EXPECT_EQ(offsets, (std::vector<double>{176, 166, 156}));
    // 135 is the middle of the 270 points, outside both end zones.
    column.updateAutoScrollStateWithPoint({40, 100 + 135});
    EXPECT_FALSE(column.autoScrollTimerRunning());
    time.advance(1.0);
    EXPECT_EQ(offsets.size(), 3u);
    column.updateAutoScrollStateWithPoint({40, 100 + 5});
    column.stopAutoScroll();
    // Time must run on after the stop: only then does an unchanged count prove that no tick is
    // still pending.
    time.advance(1.0);
    EXPECT_EQ(offsets.size(), 3u);
    EXPECT_EQ(column.autoScroll().direction(), 0);
}

TEST_F(PartColumnTest, TheTabletColumnNeverScrolls) {
    // 300 points shown of 560 leave 260 to scroll, so the column stays put because of the device
    // class and not for want of room. The test sets no class itself and relies on Tablet being in
    // force.
    TrackView column(QRect(0, 85, 168, 300), window.rootView());
    column.setContentOffset({0, 0});
    for (const double y : {85.0 + 295, 85.0 + 2}) {
        column.updateAutoScrollStateWithPoint({40, y});
        EXPECT_FALSE(column.autoScrollTimerRunning());
        // The tick handler is called directly as well, so that even a tick without a running timer
        // must leave the offset at 0.
        column.onAutoScrollTimer();
        time.advance(1.0);
        EXPECT_EQ(column.contentOffset(), QPointF(0, 0));
    }
}

TEST_F(PartColumnTest, Screenshots) {
    const char* names[] = {"Drums", "Bass", "Piano", "Strings", "Lead", "Pad", "Synth App", "Brass"};
    for (int part = 0; part < 8; ++part) track(part).setTrackName(std::string(names[part]));
    track(1).setVoiceLink(true);
    track(3).setMuteSwitch(true);
    // Part 3 is muted and soloed, part 4 only muted, so the picture holds both mixes.
    track(4).setMuteSwitch(true);
    mm().commonModel().setSoloTrack(3);
    track(6).setInterAppAudioManufacturer(0x1234u);
    mm().appModel().setCrTrack(2);
    struct Case {
        DeviceClass device;
        const char* file;
        QSize size;
    } const cases[] = {
        {DeviceClass::Tablet, "partcolumn-tablet.png", {168, 560}},
        {DeviceClass::Phone, "partcolumn-phone.png", {89, 456}},
    };
    for (const Case& c : cases) {
        model::setDeviceClass(c.device);
        // Without a parent the column is a widget of its own, and the grab holds nothing but its
        // cells.
        TrackView column(QRect(QPoint(0, 0), c.size), nullptr);
        column.update();
        column.trackButtonOfIndex(6)->setTransmitChannel(2);
        const QImage image = column.grab().toImage();
        ASSERT_TRUE(image.save(QString::fromStdString(app::testing::screenshotPath(c.file).string())));
        // Equal sizes hold only at a device pixel ratio of 1, and the pixel positions below count
        // on that too.
        EXPECT_EQ(image.size(), c.size);
        // The selection frame's rim on the current part only.
        const int pitch = c.size.height() / 8;
        // Samples x = 2 at mid-height of a row; on the tablet, pitch 70, that is y = 175 for part
        // 2 and 105 for part 1. The rows match the part numbers only because the display order is
        // left as the new project has it.
        EXPECT_NE(image.pixel(2, 2 * pitch + pitch / 2), image.pixel(2, 1 * pitch + pitch / 2)) << c.file;
        // Parts 1 and 4 are both unselected, so the rim must look alike, mute or no mute.
        EXPECT_EQ(image.pixel(2, 1 * pitch + pitch / 2), image.pixel(2, 4 * pitch + pitch / 2)) << c.file;
    }
}

}  // namespace
}  // namespace nw::mainscreen
