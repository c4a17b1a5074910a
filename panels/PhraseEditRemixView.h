// The phrase remix panel: the current phrase's two loop-remix slots (the
// variation each plays, its type and the measures it switches on), the
// phrase's playing or waiting state and the frame on the playing measure.
// Shows the model, writes it when a control moves. Main thread only.
#pragma once

#include <QWidget>
#include <cstdint>

#include "panels/controls/PanelBase.h"

namespace nw::panels {

class PhraseEditRemixView : public PanelBase {
public:
    explicit PhraseEditRemixView(QWidget* parent = nullptr);
    ~PhraseEditRemixView() override;

    void update();
    void updatePlaybackStateWithTrackState(std::int32_t state);
    void updateCurrentFramePositionWithMeasureIndex(std::int64_t measure);
    void updateRemixButtonsSelection();
    void updateMeasureSwitch();
    void updateType();

    // Read back for tests (slot 0 the first remix, 1 the second).
    std::int32_t playbackState() const { return playbackState_; }
    std::int64_t framedMeasure() const { return framedMeasure_; }
    bool frameShown() const;
    QString stateText() const;
    PanelStepper& typeStepper(std::int32_t slot);
    PanelStepper& variationStepper(std::int32_t slot);
    app::CustomButton& measureSwitch(std::int32_t slot, std::int32_t measure);

private:
    struct Controls;
    Controls* c_;
    std::int32_t playbackState_ = 0;
    std::int64_t framedMeasure_ = -1;
};

}  // namespace nw::panels
