// The effect block page: the type and the sixteen parameters of the block
// the effect sub-menu chose (variation, chorus or reverb page), each
// parameter a slider over the type's range with the type's name and value
// text. Shows the effect model, writes it when a control moves. Main thread
// only.
#pragma once

#include <QWidget>
#include <array>
#include <cstdint>

#include "panels/controls/PanelBase.h"

namespace nw::panels {

class EffectVarChoRevView : public PanelBase {
public:
    explicit EffectVarChoRevView(QWidget* parent = nullptr);

    void update();
    void updateType();
    void updateParameterAtIndex(std::int32_t parameter /*0-15*/);
    void updateAllSliderSettings();

    // Read back for tests.
    std::int64_t shownBlock() const { return block_; }
    PanelStepper& typeStepper() { return *type_; }
    PanelSlider& parameterSlider(std::int32_t parameter) { return *params_[static_cast<std::size_t>(parameter)]; }

private:
    std::int64_t block_ = 2;
    PanelStepper* type_;
    std::array<PanelSlider*, 16> params_{};
};

}  // namespace nw::panels
