// The part sound panel on the live model: each of its fifteen sliders writes
// its own part value and nothing else, shows a model value after an update,
// and while held names its controller to the main screen on the part's
// channel; the switches and the pitch-bend range write theirs.
#include <gtest/gtest.h>

#include <QTest>

#include "app/controls/knobs/CustomButton.h"
#include "app/controls/knobs/CustomSlider.h"
#include "app/controls/steppers/ParameterIncDecView.h"
#include "model/CommonModel.h"
#include "model/ModelManager.h"
#include "model/TrackModel.h"
#include "panels/PartEditView.h"
#include "support/PanelTestSupport.h"

namespace nw::panels {
namespace {

using testing::HeardNotice;
using testing::NoticeRecorder;

// Slider, the part model value it stands for, the control number its touch
// names (-1: none).
struct SliderCase {
    std::int32_t slider;
    const std::int64_t& (model::TrackModel::*value)() const;
    std::int64_t number;
};

// Rows stand in slider order, row n for slider n, because the write test uses the slider number as
// an index into the list allValues builds from this table. A row moved or left out would shift the
// expected 127 onto the wrong value.
const SliderCase kSliders[] = {
    {0, &model::TrackModel::filterCutoff, 74},  {1, &model::TrackModel::filterReso, 71},
    {2, &model::TrackModel::aegAttack, 73},     {3, &model::TrackModel::aegDecay, 75},
    {4, &model::TrackModel::aegRelease, 72},    {5, &model::TrackModel::vibratoRate, 76},
    {6, &model::TrackModel::vibratoDepth, 77},  {7, &model::TrackModel::vibratoDelay, 78},
    {8, &model::TrackModel::volume, 7},         {9, &model::TrackModel::pan, 10},
    {10, &model::TrackModel::varDry, -1},       {11, &model::TrackModel::varSend, 94},
    {12, &model::TrackModel::choSend, 93},      {13, &model::TrackModel::revSend, 91},
    {14, &model::TrackModel::portamentTime, 5},
};

// Copies the values out of the getters' references, so a list taken before a press keeps the old
// numbers when the model changes.
std::vector<std::int64_t> allValues(const model::TrackModel& t) {
    std::vector<std::int64_t> out;
    for (const SliderCase& c : kSliders) out.push_back((t.*c.value)());
    return out;
}

class PartEditViewTest : public testing::PanelTest {
protected:
    // p must name one of the eight parts, 0 to 7, as the manager's pointer is dereferenced at
    // once.
    model::TrackModel& part(std::int32_t p) { return *model::ModelManager::sharedManager().trackModelAtIndex(p); }
};

TEST_F(PartEditViewTest, EachSliderWritesItsOwnPartValueOnly) {
    PartEditView panel(false);
    panel.setGeometry(282, 62, 730, 580);
    panel.setTrackModel(&part(3));
    panel.update();
    for (const SliderCase& c : kSliders) {
        SCOPED_TRACE(c.slider);
        // Taken anew in each round, since the round before has left its own slider's value at 0.
        // For slider 8 the list is the present one with entry 8 set to 127, so a stray write to
        // one of the other fourteen fails the comparison.
        std::vector<std::int64_t> expected = allValues(part(3));
        expected[static_cast<std::size_t>(c.slider)] = 127;
        const std::vector<std::int64_t> otherPart = allValues(part(2));
        testing::pressSlider(panel.sliderAt(c.slider).slider(), 1.0);
        EXPECT_EQ(allValues(part(3)), expected);
        EXPECT_EQ(allValues(part(2)), otherPart) << "another part's model was written";
        time_.advance(1);
        testing::pressSlider(panel.sliderAt(c.slider).slider(), 0.0);
        EXPECT_EQ((part(3).*c.value)(), 0);
        time_.advance(1);
    }
}

TEST_F(PartEditViewTest, AnUpdateShowsTheModelValues) {
    PartEditView panel(false);
    panel.setGeometry(282, 62, 730, 580);
    panel.setTrackModel(&part(1));
    // Each slider a value of its own, so a slider showing another's is seen.
    for (std::size_t i = 0; i < partSliders().size(); ++i)
        partSliders()[i].write(part(1), static_cast<std::int64_t>(10 + 7 * i));
    part(1).setPortamentSwitch(true);
    part(1).setMonoPoly(false);
    part(1).setPitchBendRange(-12);
    panel.update();
    for (const SliderCase& c : kSliders) {
        SCOPED_TRACE(c.slider);
        // The same formula as in the writes above: 10 for slider 0, 73 for slider 9 and 108 for
        // slider 14, all within 0 to 127.
        const std::int64_t v = 10 + 7 * c.slider;
        EXPECT_EQ(panel.sliderAt(c.slider).shownValue(), v);
        // The slider itself runs from 0 to 1, so pan 73 puts it at 73 / 127, about 0.575.
        EXPECT_NEAR(panel.sliderAt(c.slider).slider().value(), v / 127.0, 1e-9);
    }
    EXPECT_EQ(panel.sliderAt(9).shownText(), QStringLiteral("R9")) << "pan 73 is 9 right of the centre";
    EXPECT_TRUE(panel.portamentoButton().isSelected());
    EXPECT_EQ(panel.monoPolyButton().text(), QStringLiteral("MONO"));
    EXPECT_EQ(panel.pitchBendRangeStepper().shownValue(), -12);
    EXPECT_EQ(panel.pitchBendRangeStepper().shownText(), QStringLiteral("-12"));

    // One slider updated alone takes the new value; the others keep theirs.
    part(1).setVolume(99);
    // Both values change before either slider is updated, so the pan slider still showing 73
    // proves that updateSlider(8) left it alone.
    part(1).setPan(64);
    panel.updateSlider(8);
    EXPECT_EQ(panel.sliderAt(8).shownValue(), 99);
    EXPECT_EQ(panel.sliderAt(9).shownValue(), 10 + 7 * 9) << "pan was not asked to update";
    panel.updateSlider(9);
    EXPECT_EQ(panel.sliderAt(9).shownText(), QStringLiteral("C"));
}

TEST_F(PartEditViewTest, AHeldSliderNamesItsControllerOnThePartsChannel) {
    // Part 2 sits on display row 5, so its channel is 5.
    plist::Array rows{plist::Value(0), plist::Value(1), plist::Value(5), plist::Value(3), plist::Value(4),
                      plist::Value(2), plist::Value(6), plist::Value(7)};
    // The list is indexed by part and holds rows: entry 2 is 5 and entry 5 is 2, so each row still
    // occurs once. Part and row differ for the tested part, so a notice sent with the part number
    // 2 fails.
    model::ModelManager::sharedManager().commonModel().setTrackPositions(rows);
    PartEditView panel(false);
    panel.setGeometry(282, 62, 730, 580);
    panel.setTrackModel(&part(2));
    panel.update();
    for (const SliderCase& c : kSliders) {
        SCOPED_TRACE(c.slider);
        // A new recorder each round, so that the lists below hold just this slider's notices.
        NoticeRecorder notices;
        testing::pressSlider(panel.sliderAt(c.slider).slider(), 0.5, true);
        if (c.number < 0) {
            EXPECT_TRUE(notices.heard.empty()) << "the dry level is no controller";
        } else {
            EXPECT_EQ(notices.heard, (std::vector<HeardNotice>{{"slider_knob_did_touch", 5, c.number}}));
        }
        testing::releaseSlider(panel.sliderAt(c.slider).slider());
        if (c.number >= 0) {
            EXPECT_EQ(notices.heard, (std::vector<HeardNotice>{{"slider_knob_did_touch", 5, c.number},
                                                               {"slider_knob_did_release", 5, c.number}}));
        }
        time_.advance(1);
    }
}

TEST_F(PartEditViewTest, SwitchesAndPitchBendRangeWriteThePart) {
    PartEditView panel(false);
    panel.setGeometry(282, 62, 730, 580);
    panel.setTrackModel(&part(0));
    panel.update();
    // The start states come from the cleared model; if they differed, the click below would prove
    // nothing, so the test stops here.
    ASSERT_FALSE(part(0).portamentSwitch());
    testing::click(panel.portamentoButton());
    EXPECT_TRUE(part(0).portamentSwitch());
    ASSERT_TRUE(part(0).monoPoly());
    testing::click(panel.monoPolyButton());
    EXPECT_FALSE(part(0).monoPoly());
    // The stepper's right third steps up.
    app::ParameterIncDecView& pb = panel.pitchBendRangeStepper().stepper();
    // Four pixels in from the right edge at half height, measured from the stepper's present
    // width, which is why the panel gets its geometry first.
    const QPoint right(pb.width() - 4, pb.height() / 2);
    QTest::mousePress(&pb, Qt::LeftButton, {}, right);
    QTest::mouseRelease(&pb, Qt::LeftButton, {}, right);
    time_.advance(1);
    EXPECT_EQ(part(0).pitchBendRange(), 3);
    // With no part given, a moved control writes nothing.
    PartEditView empty(false);
    empty.setGeometry(282, 62, 730, 580);
    testing::pressSlider(empty.sliderAt(8).slider(), 1.0);
    // Part 0 keeps the volume of a cleared part; a write from the full-travel press would have
    // left 127.
    EXPECT_EQ(part(0).volume(), 100);
}

}  // namespace
}  // namespace nw::panels
