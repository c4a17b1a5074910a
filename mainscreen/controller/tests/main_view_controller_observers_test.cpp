// The model observer's changes through the controller onto its real place
// widgets: a part's sound settings reach the shown part panel and mixer, a
// hidden place gets nothing (and is brought up to date when shown again),
// a changed current part hands the part panel its model, and a new part
// order moves the mixer's rows.
#include <gtest/gtest.h>

#include "ControllerOnHub.h"
#include "model/AppUtility.h"
#include "model/CommonModel.h"
#include "panels/MixerView.h"
#include "panels/PartEditView.h"
#include "panels/controls/PanelBase.h"
#include "panels/logic/MixerStrips.h"

namespace nw::mainscreen {
namespace {

using testing::ControllerOnHub;

class MainViewControllerObservers : public app::testing::WidgetTest {
protected:
    static void SetUpTestSuite() {
        WidgetTest::SetUpTestSuite();
        model::setDeviceClass(model::DeviceClass::Tablet);
    }
};

constexpr std::int32_t kVolumeSlider = 8;

TEST_F(MainViewControllerObservers, APartsSettingsReachTheShownPanelsOnly) {
    ControllerOnHub f;
    MainViewController& c = *f.controller;
    f.mm.appModel().setCrTrack(0);
    c.setViewAtIndex(kMainViewPartEdit, true);
    auto* part = f.widget<panels::PartEditView>(kMainViewPartEdit, true);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->trackModel(), f.mm.trackModelAtIndex(0));
    f.mm.trackModelAtIndex(0)->setVolume(77);
    EXPECT_EQ(part->sliderAt(kVolumeSlider).shownValue(), 77);

    // The mixer replaces the part panel.
    c.setViewAtIndex(kMainViewPartEdit, false);
    c.setViewAtIndex(kMainViewMixer, true);
    auto* mixer = f.widget<panels::MixerView>(kMainViewMixer, true);
    ASSERT_NE(mixer, nullptr);
    f.mm.trackModelAtIndex(3)->setPan(20);
    f.mm.trackModelAtIndex(0)->setVolume(50);
    EXPECT_EQ(mixer->knobAt(3, panels::MixerKnob::Pan).shownValue(), 20);
    EXPECT_EQ(mixer->knobAt(0, panels::MixerKnob::Volume).shownValue(), 50);
    EXPECT_EQ(part->sliderAt(kVolumeSlider).shownValue(), 77);  // hidden: told nothing

    // Shown again it shows the model as it is; a new current part is handed over.
    c.setViewAtIndex(kMainViewMixer, false);
    c.setViewAtIndex(kMainViewPartEdit, true);
    EXPECT_EQ(part->sliderAt(kVolumeSlider).shownValue(), 50);
    f.mm.trackModelAtIndex(5)->setVolume(33);
    f.mm.appModel().setCrTrack(5);
    EXPECT_EQ(part->trackModel(), f.mm.trackModelAtIndex(5));
    EXPECT_EQ(part->sliderAt(kVolumeSlider).shownValue(), 33);
}

TEST_F(MainViewControllerObservers, TheMixersRowsFollowANewPartOrderBesideThePartColumn) {
    ControllerOnHub f;
    MainViewController& c = *f.controller;
    c.setViewAtIndex(kMainViewTrack, true);
    c.setViewAtIndex(kMainViewMixer, true);
    auto* mixer = f.widget<panels::MixerView>(kMainViewMixer, true);
    ASSERT_NE(mixer, nullptr);
    // Parts 0 and 3 trade rows.
    plist::Array rows;
    for (int p = 0; p < 8; ++p) rows.push_back(plist::Value(p == 0 ? 3 : p == 3 ? 0 : p));
    f.mm.commonModel().setTrackPositions(rows);
    for (const auto& [part, row] : {std::pair{0, 3}, std::pair{3, 0}, std::pair{5, 5}}) {
        const QRect band(0, row * panels::MixerView::rowPitch(), mixer->width(), panels::MixerView::rowPitch());
        EXPECT_TRUE(band.contains(mixer->knobAt(part, panels::MixerKnob::Volume).geometry())) << part;
    }
}

}  // namespace
}  // namespace nw::mainscreen
