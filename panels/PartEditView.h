// The part sound panel: the fifteen sliders of a part's sound and mixer
// settings (filter, envelope, vibrato, volume, pan, dry level, the three
// effect sends, portamento time; order in PartSliders), the portamento and
// mono/poly switches and the pitch-bend range. Shows the part model it was
// given, writes it when a control moves, and posts the touch notices while a
// slider is held. The recording panel holds a variant of its own. Main thread
// only.
#pragma once

#include <QWidget>
#include <array>
#include <cstdint>

#include "panels/controls/PanelBase.h"
#include "panels/logic/PartSliders.h"

namespace nw::model {
class TrackModel;
}

namespace nw::panels {

class PartEditView : public PanelBase {
public:
    explicit PartEditView(bool forRecording, QWidget* parent = nullptr);

    void setTrackModel(model::TrackModel* track);
    void update();
    void updateSlider(std::int32_t slider /*0-14*/);
    void updatePortamentoButton();
    void updateMonoPolyButton();
    void updatePitchBendRange();
    void updateAllSliderSettings();
    void updateWithRecState(std::int32_t state);

    // Read back for tests.
    bool forRecording() const { return forRecording_; }
    model::TrackModel* trackModel() const { return track_; }
    std::int32_t recState() const { return recState_; }
    PanelSlider& sliderAt(std::int32_t slider) { return *sliders_[static_cast<std::size_t>(slider)]; }
    app::CustomButton& portamentoButton() { return *portamento_; }
    app::CustomButton& monoPolyButton() { return *monoPoly_; }
    PanelStepper& pitchBendRangeStepper() { return *pitchBendRange_; }

private:
    std::optional<TouchedControl> touchOf(std::int32_t slider) const;

    bool forRecording_;
    model::TrackModel* track_ = nullptr;
    std::int32_t recState_ = 0;
    std::array<PanelSlider*, kPartSliderCount> sliders_{};
    app::CustomButton* portamento_;
    app::CustomButton* monoPoly_;
    PanelStepper* pitchBendRange_;
    QLabel* recLamp_ = nullptr;
};

}  // namespace nw::panels
