// The mixer on the live model: each knob of a row writes its own value of
// its part, shows the model's after the matching update, names its
// controller on the part's channel while held; the rows stand in the parts'
// display rows at the part column's pitch, and scroll, though a turned knob
// does not move them; a new mixer opens at the part column's offset.
#include <gtest/gtest.h>

#include <QTest>

#include "app/controls/knobs/CustomKnob.h"
#include "model/AppUtility.h"
#include "model/CommonModel.h"
#include "model/ModelManager.h"
#include "model/TrackModel.h"
#include "model/ViewStates.h"
#include "panels/MixerView.h"
#include "support/PanelTestSupport.h"

namespace nw::panels {
namespace {

using testing::HeardNotice;
using testing::NoticeRecorder;

// Checks the mixer's strips against the shared track models: dragging a knob must write one value
// of one part, and an update call must bring one model value back to its knob. One table of five
// knobs drives most tests, pairing each knob with its getter, setter, strip update and controller
// number. Other tests swap two parts' display rows or change the device class to check notices,
// row positions and scrolling. Device class and saved scroll offset live outside the mixer, so
// tests that change them set them back at the end.
struct KnobCase {
    MixerKnob knob;
    const std::int64_t& (model::TrackModel::*value)() const;
    void (model::TrackModel::*set)(std::int64_t);
    void (MixerView::*update)(std::int64_t);
    // Expected as the last value of the touch and release notices, after the channel.
    std::int64_t number;
};

// The order matters twice: knobValues() returns its values in it, and the layout test expects the
// knobs from left to right in it.
const KnobCase kKnobs[] = {
    {MixerKnob::Volume, &model::TrackModel::volume, &model::TrackModel::setVolume, &MixerView::updateVolumeAtIndex, 7},
    {MixerKnob::Pan, &model::TrackModel::pan, &model::TrackModel::setPan, &MixerView::updatePanAtIndex, 10},
    {MixerKnob::VariationSend, &model::TrackModel::varSend, &model::TrackModel::setVarSend,
     &MixerView::updateVariationSendAtIndex, 94},
    {MixerKnob::ChorusSend, &model::TrackModel::choSend, &model::TrackModel::setChoSend,
     &MixerView::updateChorusSendAtIndex, 93},
    {MixerKnob::ReverbSend, &model::TrackModel::revSend, &model::TrackModel::setRevSend,
     &MixerView::updateReverbSendAtIndex, 91},
};

std::vector<std::int64_t> knobValues(const model::TrackModel& t) {
    std::vector<std::int64_t> out;
    for (const KnobCase& c : kKnobs) out.push_back((t.*c.value)());
    return out;
}

// Part 6 on row 1 and part 1 on row 6: the two swap strips and channels.
void swapPartsOneAndSix() {
    plist::Array rows;
    // The index is the part and the value its display row, both from 0, which gives 0, 6, 2, 3, 4,
    // 5, 1, 7.
    for (int part = 0; part < 8; ++part) rows.push_back(plist::Value(part == 1 ? 6 : part == 6 ? 1 : part));
    model::ModelManager::sharedManager().commonModel().setTrackPositions(rows);
}

class MixerViewTest : public testing::PanelTest {
protected:
    model::TrackModel& part(std::int32_t p) { return *model::ModelManager::sharedManager().trackModelAtIndex(p); }
};

TEST_F(MixerViewTest, EachKnobWritesItsOwnValueOfItsPart) {
    MixerView mixer;
    mixer.setGeometry(293, 66, 712, 576);
    for (std::int32_t p = 0; p < 8; ++p) part(p).setPan(0);  // room to turn every knob up
    // Starting from 0 makes the dragged result predictable; the update that follows brings the
    // knobs to the same position as the model before any drag.
    for (const KnobCase& c : kKnobs) (part(4).*c.set)(0);
    mixer.update();
    for (const KnobCase& c : kKnobs) {
        SCOPED_TRACE(static_cast<int>(c.knob));
        // Read again on each pass because earlier knobs keep their 64: the second pass expects 64,
        // 64, 0, 0, 0.
        std::vector<std::int64_t> expected = knobValues(part(4));
        const std::vector<std::int64_t> neighbour = knobValues(part(5));
        // 100 points up is half the travel of a linear knob.
        testing::dragKnobUp(mixer.knobAt(4, c.knob).knob(), 100);
        // The pointer difference gives the row index only because c is a reference into kKnobs; a
        // copied loop variable would break it. Half of 127 is 63.5, which rounds to 64.
        expected[static_cast<std::size_t>(&c - kKnobs)] = 64;
        EXPECT_EQ(knobValues(part(4)), expected);
        EXPECT_EQ(knobValues(part(5)), neighbour);
        time_.advance(1);
    }
}

TEST_F(MixerViewTest, AnUpdateShowsTheNewModelValueOfThatKnobOnly) {
    MixerView mixer;
    mixer.setGeometry(293, 66, 712, 576);
    mixer.update();
    for (const KnobCase& c : kKnobs) {
        SCOPED_TRACE(static_cast<int>(c.knob));
        // What the whole strip shows before the change, so that the loop below can prove the other
        // four knobs stayed put.
        const std::vector<std::int64_t> before = [&] {
            std::vector<std::int64_t> v;
            for (const KnobCase& o : kKnobs) v.push_back(mixer.knobAt(2, o.knob).shownValue());
            return v;
        }();
        (part(2).*c.set)(33);
        EXPECT_NE(mixer.knobAt(2, c.knob).shownValue(), 33) << "shown before its update";
        (mixer.*c.update)(2);
        EXPECT_EQ(mixer.knobAt(2, c.knob).shownValue(), 33);
        // The knob's own position runs from 0 to 1, so 33 of 127 stands at about 0.26.
        EXPECT_NEAR(mixer.knobAt(2, c.knob).knob().value(), 33 / 127.0, 1e-9);
        for (std::size_t o = 0; o < std::size(kKnobs); ++o)
            if (kKnobs[o].knob != c.knob) {
                EXPECT_EQ(mixer.knobAt(2, kKnobs[o].knob).shownValue(), before[o]);
            }
        EXPECT_EQ(mixer.knobAt(3, c.knob).shownValue(), (part(3).*c.value)()) << "another part's strip moved";
        (part(2).*c.set)(0);
        // A full update takes the knob off 33 again, so the next pass takes its snapshot from a
        // strip that agrees with the model.
        mixer.update();
    }
    part(2).setPan(40);
    mixer.updatePanAtIndex(2);
    // Pan text counts from the centre at 64: 40 is 24 below it, hence L24.
    EXPECT_EQ(mixer.knobAt(2, MixerKnob::Pan).shownText(), QStringLiteral("L24"));
}

TEST_F(MixerViewTest, AHeldKnobNamesItsControllerOnThePartsChannel) {
    swapPartsOneAndSix();
    MixerView mixer;
    mixer.setGeometry(293, 66, 712, 576);
    mixer.update();
    for (const KnobCase& c : kKnobs) {
        SCOPED_TRACE(static_cast<int>(c.knob));
        NoticeRecorder notices;
        // The last argument keeps the knob held, so only the touch notice may have arrived, and
        // just once however far the knob moves. Part 1 stands on row 6 after the swap, so the
        // notice must carry 6 and not the part's own index.
        testing::dragKnobUp(mixer.knobAt(1, c.knob).knob(), 20, true);
        EXPECT_EQ(notices.heard, (std::vector<HeardNotice>{{"slider_knob_did_touch", 6, c.number}}));
        testing::releaseKnob(mixer.knobAt(1, c.knob).knob());
        EXPECT_EQ(notices.heard, (std::vector<HeardNotice>{{"slider_knob_did_touch", 6, c.number},
                                                           {"slider_knob_did_release", 6, c.number}}));
        time_.advance(1);
    }
}

struct DeviceCase {
    model::DeviceClass device;
    QSize frame;  // the mixer's place
    int pitch;    // the part column's row pitch
    int content;  // and its content height
};

// The content height is eight rows of the pitch: 8 x 70 = 560 and 8 x 57 = 456. The tablet's 576
// shows all rows, while the phones' 196 has to scroll.
const DeviceCase kDevices[] = {
    {model::DeviceClass::Tablet, {712, 576}, 70, 560},
    {model::DeviceClass::Phone, {400, 196}, 57, 456},
    {model::DeviceClass::ShortPhone, {338, 196}, 57, 456},
};

TEST_F(MixerViewTest, RowsStandInThePartsDisplayRowsAtThePartColumnsPitch) {
    swapPartsOneAndSix();
    for (const DeviceCase& d : kDevices) {
        SCOPED_TRACE(static_cast<int>(d.device));
        // Set before the mixer is constructed, and a new mixer is built for each device, so no
        // layout carries over from the previous class.
        model::setDeviceClass(d.device);
        MixerView mixer;
        mixer.setGeometry(QRect(QPoint(10, 20), d.frame));
        mixer.update();
        EXPECT_EQ(mixer.contentSize(), QSizeF(d.frame.width(), d.content));
        for (std::int64_t p = 0; p < 8; ++p) {
            SCOPED_TRACE(p);
            const int row = p == 1 ? 6 : p == 6 ? 1 : static_cast<int>(p);
            // On a phone part 1 stands on row 6, so its band starts at y = 6 x 57 = 342 and is 57
            // high.
            const QRect band(0, row * d.pitch, d.frame.width(), d.pitch);
            const QRect name = mixer.nameAt(p).geometry();
            EXPECT_TRUE(band.contains(name)) << name.y() << " outside row " << row;
            int left = name.right();
            // Name, then volume, pan and the three sends, side by side.
            for (const KnobCase& c : kKnobs) {
                const QRect knob = mixer.knobAt(p, c.knob).geometry();
                EXPECT_TRUE(band.contains(knob)) << static_cast<int>(c.knob) << " at y " << knob.y();
                // QRect::right() is the last column inside the rectangle, so a strict comparison
                // lets neighbours touch but not overlap: after a name ending at column 49, a knob
                // may start at 50.
                EXPECT_GT(knob.left(), left) << static_cast<int>(c.knob);
                left = knob.right();
            }
        }
    }
    // The loop ends on ShortPhone, and the tests that use the 712 x 576 frame do not set a class
    // themselves. The checks above are EXPECTs, so this line is reached even when one fails.
    model::setDeviceClass(model::DeviceClass::Tablet);
}

TEST_F(MixerViewTest, DraggingARowScrollsItTurningAKnobDoesNot) {
    // The phone frame is used because its 196 pixels are less than the 456 of content; on the
    // tablet there would be nothing to scroll.
    model::setDeviceClass(model::DeviceClass::Phone);
    MixerView mixer;
    mixer.setGeometry(163, 44, 400, 196);
    mixer.update();
    mixer.show();
    int reports = 0;
    mixer.setContentOffsetChanged([&](app::ScrollView&) { ++reports; });
    part(2).setVolume(0);
    mixer.update();
    testing::dragKnobUp(mixer.knobAt(2, MixerKnob::Volume).knob(), 100);
    EXPECT_GT(part(2).volume(), 0);
    // The drag goes up, the same direction that scrolls the rows below, so an offset of 0 shows
    // that the knob kept the gesture to itself.
    EXPECT_EQ(mixer.contentOffset(), QPointF(0, 0));
    EXPECT_EQ(reports, 0);
    time_.advance(1);
    // The same drag on a part's name scrolls the rows, to the last page at most.
    QLabel& name = mixer.nameAt(2);
    const QPoint from(name.width() / 2, name.height() / 2);
    QTest::mousePress(&name, Qt::LeftButton, {}, from);
    for (int moved = 5; moved <= 400; moved += 5) QTest::mouseMove(&name, from - QPoint(0, moved));
    QTest::mouseRelease(&name, Qt::LeftButton, {}, from - QPoint(0, 400));
    // The 400 pixel drag goes beyond the scroll range, so the offset must stop at 456 - 196 = 260,
    // where the last row meets the lower edge.
    EXPECT_EQ(mixer.contentOffset(), QPointF(0, 456 - 196));
    EXPECT_GT(reports, 0);

    // A new mixer opens where the part column was left.
    model::ViewStates::sharedInstance().setTrackViewContentOffsetY(114);
    MixerView reopened;
    // 114 is two phone rows of 57. Neither geometry nor update() has been applied yet, so the
    // constructor itself must take over the saved offset.
    EXPECT_EQ(reopened.contentOffset(), QPointF(0, 114));
    // The saved offset is shared state; left at 114, it would make the next mixer open scrolled.
    model::ViewStates::sharedInstance().setTrackViewContentOffsetY(0);
    model::setDeviceClass(model::DeviceClass::Tablet);
}

}  // namespace
}  // namespace nw::panels
