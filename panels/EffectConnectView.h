// The effect routing page: the type of each of the three effect blocks
// (variation, chorus, reverb), their return levels and pans, and the sends
// between them (variation to chorus and to reverb, chorus to reverb), as
// knobs and type steppers. Shows the effect model, writes it when a control
// moves. Main thread only.
#pragma once

#include <QWidget>
#include <array>

#include "panels/controls/PanelBase.h"
#include "panels/logic/EffectRouting.h"

namespace nw::panels {

class EffectConnectView : public PanelBase {
public:
    explicit EffectConnectView(QWidget* parent = nullptr);

    void update();
    void updateReturnVariation();
    void updateReturnChorus();
    void updateReturnReverb();
    void updateVariationPan();
    void updateChorusPan();
    void updateReverbPan();
    void updateVariationToChorus();
    void updateVariationToReverb();
    void updateChorusToReverb();
    void updateVariationType();
    void updateChorusType();
    void updateReverbType();
    void updateAllKnobSettings();

    // Read back for tests.
    PanelKnob& knobAt(RoutingKnob which) { return *knobs_[static_cast<std::size_t>(which)]; }
    PanelStepper& typeStepperAt(std::int64_t block) { return *types_[static_cast<std::size_t>(block)]; }

private:
    void updateKnob(RoutingKnob which);
    void updateTypeOfBlock(std::int64_t block);

    std::array<PanelKnob*, kRoutingKnobCount> knobs_{};
    std::array<PanelStepper*, 3> types_{};  // by block: 0 reverb, 1 chorus, 2 variation
};

}  // namespace nw::panels
