// Stand-in for the voice browser of a phrase or a part, until the content
// screens land: draws its name and target and records its calls. Main
// thread only.
#pragma once

#include <cstdint>

#include "content/views/RecordingView.h"

namespace nw::content::views::standin {

class VoiceSelectView : public RecordingView {
public:
    // target: 0 the phrase's voice, 1 the part's voice.
    VoiceSelectView(std::int32_t target, QWidget* parent = nullptr);

    std::int32_t target() const { return target_; }

    void update();
    void updateList();
    void updateSelectedVoice();
    void updateHardwareButton();
    void updateTitleLabels();
    void updateInstrumentAppButton();

private:
    std::int32_t target_;
};

}  // namespace nw::content::views::standin
