// The mixer: a scroll view beside the part column with one row per part,
// placed by the part's display row at the column's row pitch, each row the
// part's name and knobs for its volume, pan and the variation, chorus and
// reverb sends. Shows the part models, writes them when a knob turns, and
// posts the touch notices while a knob is held; a knob's drag never scrolls
// the rows. It opens at the part column's remembered offset, and the main
// screen keeps its vertical offset in step with the column. Main thread only.
#pragma once

#include <QWidget>
#include <array>
#include <cstdint>

#include "app/controls/gestures/ScrollView.h"
#include "panels/controls/PanelBase.h"
#include "panels/logic/MixerStrips.h"

class QResizeEvent;

namespace nw::panels {

class MixerView : public app::ScrollView {
public:
    explicit MixerView(QWidget* parent = nullptr);

    void update();
    void updateVolumeAtIndex(std::int64_t part);
    void updatePanAtIndex(std::int64_t part);
    void updateVariationSendAtIndex(std::int64_t part);
    void updateChorusSendAtIndex(std::int64_t part);
    void updateReverbSendAtIndex(std::int64_t part);
    void updateAllKnobSettings();

    // Read back for tests: the knob of one part's row, and its name.
    PanelKnob& knobAt(std::int64_t part, MixerKnob which);
    QLabel& nameAt(std::int64_t part);

    // The row pitch and content height of this device class: the part
    // column's.
    static int rowPitch();
    static int contentHeight();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateKnob(std::int64_t part, MixerKnob which);
    void layoutRows();
    int layoutWidth() const;

    QWidget* stripes_;
    std::array<std::array<PanelKnob*, kMixerKnobCount>, kMixerPartCount> knobs_{};
    std::array<QLabel*, kMixerPartCount> names_{};
};

}  // namespace nw::panels
