// Stand-in for the voice browser of a phrase or a part, until the content
// screens land: draws its name and target and records its calls. Its one
// live control is the instrument-app button (bottom right), whose tap goes
// to the handler its owner sets. It also has the hardware button (bottom
// left), which shows its one hardware voice-list screen (a real one, made
// with the panel and kept). Main thread only.
#pragma once

#include <QPointer>
#include <QRect>
#include <cstdint>
#include <functional>

#include "content/views/RecordingView.h"

namespace nw::content::views {
class HardwareView;
}

namespace nw::content::views::standin {

class VoiceSelectView : public RecordingView {
public:
    // target: 0 the phrase's voice, 1 the part's voice.
    VoiceSelectView(std::int32_t target, QWidget* parent = nullptr);
    ~VoiceSelectView() override;

    std::int32_t target() const { return target_; }

    void update();
    void updateList();
    void updateSelectedVoice();
    void updateHardwareButton();
    void updateTitleLabels();
    void updateInstrumentAppButton();

    // The instrument-app button: where it is, and what a tap on it does
    // (nothing until set).
    QRect instrumentAppButtonRect() const;
    void setInstrumentAppButtonHandler(std::function<void()> handler) { instrumentAppTapped_ = std::move(handler); }
    void instrumentAppButtonDidTap();

    // The hardware button shows the hardware screen (nothing without an
    // external instrument).
    QRect hardwareButtonRect() const;
    void hardwareButtonDidTap();
    HardwareView* hardwareView() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::int32_t target_;
    std::function<void()> instrumentAppTapped_;
    // Ours, but the root it is shown on owns it while it is up.
    QPointer<HardwareView> hardwareView_;
};

}  // namespace nw::content::views::standin
