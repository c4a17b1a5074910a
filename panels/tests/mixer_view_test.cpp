// The mixer on the live model: each knob of a strip writes its own value of
// its part, shows the model's after the matching update, names its
// controller on the part's channel while held, and the strips stand in the
// parts' display order.
#include <gtest/gtest.h>

#include "app/controls/knobs/CustomKnob.h"
#include "model/CommonModel.h"
#include "model/ModelManager.h"
#include "model/TrackModel.h"
#include "panels/MixerView.h"
#include "support/PanelTestSupport.h"

namespace nw::panels {
namespace {

using testing::HeardNotice;
using testing::NoticeRecorder;

struct KnobCase {
    MixerKnob knob;
    const std::int64_t& (model::TrackModel::*value)() const;
    void (model::TrackModel::*set)(std::int64_t);
    void (MixerView::*update)(std::int64_t);
    std::int64_t number;
};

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
    for (const KnobCase& c : kKnobs) (part(4).*c.set)(0);
    mixer.update();
    for (const KnobCase& c : kKnobs) {
        SCOPED_TRACE(static_cast<int>(c.knob));
        std::vector<std::int64_t> expected = knobValues(part(4));
        const std::vector<std::int64_t> neighbour = knobValues(part(5));
        // 100 points up is half the travel of a linear knob.
        testing::dragKnobUp(mixer.knobAt(4, c.knob).knob(), 100);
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
        const std::vector<std::int64_t> before = [&] {
            std::vector<std::int64_t> v;
            for (const KnobCase& o : kKnobs) v.push_back(mixer.knobAt(2, o.knob).shownValue());
            return v;
        }();
        (part(2).*c.set)(33);
        EXPECT_NE(mixer.knobAt(2, c.knob).shownValue(), 33) << "shown before its update";
        (mixer.*c.update)(2);
        EXPECT_EQ(mixer.knobAt(2, c.knob).shownValue(), 33);
        EXPECT_NEAR(mixer.knobAt(2, c.knob).knob().value(), 33 / 127.0, 1e-9);
        for (std::size_t o = 0; o < std::size(kKnobs); ++o)
            if (kKnobs[o].knob != c.knob) {
                EXPECT_EQ(mixer.knobAt(2, kKnobs[o].knob).shownValue(), before[o]);
            }
        EXPECT_EQ(mixer.knobAt(3, c.knob).shownValue(), (part(3).*c.value)()) << "another part's strip moved";
        (part(2).*c.set)(0);
        mixer.update();
    }
    part(2).setPan(40);
    mixer.updatePanAtIndex(2);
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
        testing::dragKnobUp(mixer.knobAt(1, c.knob).knob(), 20, true);
        EXPECT_EQ(notices.heard, (std::vector<HeardNotice>{{"slider_knob_did_touch", 6, c.number}}));
        testing::releaseKnob(mixer.knobAt(1, c.knob).knob());
        EXPECT_EQ(notices.heard, (std::vector<HeardNotice>{{"slider_knob_did_touch", 6, c.number},
                                                           {"slider_knob_did_release", 6, c.number}}));
        time_.advance(1);
    }
}

TEST_F(MixerViewTest, StripsStandInThePartsDisplayOrder) {
    swapPartsOneAndSix();
    MixerView mixer;
    mixer.setGeometry(293, 66, 712, 576);
    mixer.update();
    std::vector<int> xs;
    for (std::int64_t p = 0; p < 8; ++p) xs.push_back(mixer.knobAt(p, MixerKnob::Volume).x());
    // Part 6 is second from the left, part 1 second from the right.
    EXPECT_LT(xs[0], xs[6]);
    EXPECT_LT(xs[6], xs[2]);
    EXPECT_LT(xs[5], xs[1]);
    EXPECT_LT(xs[1], xs[7]);
}

}  // namespace
}  // namespace nw::panels
