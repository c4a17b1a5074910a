// The phrase remix panel: the current phrase's two loop-remix slots (the
// variation each plays, its type and the measures it switches on), the
// phrase's playing or waiting state and the frame on the playing measure.
// Shows the model, writes it when a control moves. Main thread only.
#pragma once

#include <QWidget>
#include <cstdint>

#include "panels/PanelBase.h"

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

    // Read back for tests.
    std::int32_t playbackState() const { return playbackState_; }
    std::int64_t framedMeasure() const { return framedMeasure_; }

private:
    struct Controls;
    Controls* c_;
    std::int32_t playbackState_ = 0;
    std::int64_t framedMeasure_ = -1;
};

}  // namespace nw::panels
