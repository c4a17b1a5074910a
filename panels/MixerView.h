// The mixer: for each of the eight parts, in display order, knobs for its
// volume, pan and the variation, chorus and reverb sends. Shows the part
// models, writes them when a knob turns, and posts the touch notices while a
// knob is held. Main thread only.
#pragma once

#include <QWidget>
#include <array>
#include <cstdint>

#include "panels/controls/PanelBase.h"
#include "panels/logic/MixerStrips.h"

namespace nw::panels {

class MixerView : public PanelBase {
public:
    explicit MixerView(QWidget* parent = nullptr);

    void update();
    void updateVolumeAtIndex(std::int64_t part);
    void updatePanAtIndex(std::int64_t part);
    void updateVariationSendAtIndex(std::int64_t part);
    void updateChorusSendAtIndex(std::int64_t part);
    void updateReverbSendAtIndex(std::int64_t part);
    void updateAllKnobSettings();

    // Read back for tests: the knob of one part's strip.
    PanelKnob& knobAt(std::int64_t part, MixerKnob which);

private:
    void updateKnob(std::int64_t part, MixerKnob which);
    void layoutStrips();

    std::array<std::array<PanelKnob*, kMixerKnobCount>, kMixerPartCount> knobs_{};
    std::array<QLabel*, kMixerPartCount> names_{};
};

}  // namespace nw::panels
