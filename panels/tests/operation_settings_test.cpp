// How faders and knobs answer a finger is an app setting: after the
// matching update every fader of the part panel and the effect block page
// jumps to the touch or picks up (operationFader 0 or 1), and every knob of
// the mixer and the routing page turns circularly or linearly
// (operationKnob 0 or 1).
#include <gtest/gtest.h>

#include "app/controls/knobs/CustomKnob.h"
#include "app/controls/knobs/CustomSlider.h"
#include "model/AppModel.h"
#include "model/ModelManager.h"
#include "panels/EffectConnectView.h"
#include "panels/EffectVarChoRevView.h"
#include "panels/MixerView.h"
#include "panels/PartEditView.h"
#include "support/PanelTestSupport.h"

namespace nw::panels {
namespace {

class OperationSettingsTest : public testing::PanelTest {};

TEST_F(OperationSettingsTest, FadersAndKnobsFollowTheAppSettingAfterTheirUpdate) {
    model::AppModel& app = model::ModelManager::sharedManager().appModel();
    PartEditView part(false);
    EffectVarChoRevView block;
    MixerView mixer;
    EffectConnectView routing;
    for (std::int64_t setting : {1, 0, 1}) {
        SCOPED_TRACE(setting);
        app.setOperationFader(setting);
        app.setOperationKnob(setting);
        part.updateAllSliderSettings();
        block.updateAllSliderSettings();
        mixer.updateAllKnobSettings();
        routing.updateAllKnobSettings();
        for (std::int32_t s = 0; s < 15; ++s) EXPECT_EQ(part.sliderAt(s).slider().jumpable(), setting == 0) << s;
        for (std::int32_t s = 0; s < 16; ++s) EXPECT_EQ(block.parameterSlider(s).slider().jumpable(), setting == 0);
        for (std::int64_t p = 0; p < 8; ++p)
            for (MixerKnob k : {MixerKnob::Volume, MixerKnob::Pan, MixerKnob::VariationSend, MixerKnob::ChorusSend,
                                MixerKnob::ReverbSend})
                EXPECT_EQ(mixer.knobAt(p, k).knob().linear(), setting == 1);
        for (std::size_t k = 0; k < kRoutingKnobCount; ++k)
            EXPECT_EQ(routing.knobAt(static_cast<RoutingKnob>(k)).knob().linear(), setting == 1);
    }
}

}  // namespace
}  // namespace nw::panels
