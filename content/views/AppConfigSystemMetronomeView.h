// The metronome page of the app settings: the click volume and the count-in
// measures (steppers), the note value between clicks (a menu of note-value
// icons) and whether the click sounds while recording and while playing
// (toggles). Every control writes one AppModel property at once; the page
// keeps no state and is redrawn only by its two update operations, which the
// main screen calls when one of those properties changes. Main thread only.
#pragma once

#include <QRect>
#include <QWidget>
#include <cstdint>

#include "app/controls/menus/PulldownMenu.h"

namespace nw::app {
class CustomButton;
class ParameterIncDecView;
}  // namespace nw::app

namespace nw::content::views {

class AppConfigSystemMetronomeView : public QWidget, private app::PulldownMenuDelegate {
public:
    static constexpr int kVolumeTag = 4550, kBeatTag = 4551, kPrecountTag = 4552;
    static constexpr int kClickRecordingTag = 4553, kClickPlayTag = 4554;
    static constexpr std::int64_t kBeatItemCount = 5;

    AppConfigSystemMetronomeView(const QRect& frame, QWidget* parent = nullptr);
    ~AppConfigSystemMetronomeView() override;

    // Both update operations below.
    void update();
    // The steppers to metroVolume and metroCount (plain numbers), the menu to item metroBeat.
    void updateMetronomeSettings();
    // 4554 selected as metroPlySw, 4553 as metroRecSw.
    void updateMetronomeSyncButtons();

    app::ParameterIncDecView& volumeStepper() const { return *volume_; }
    app::ParameterIncDecView& precountStepper() const { return *precount_; }
    app::NoteweavePulldownMenu& beatMenu() const { return *beat_; }
    app::CustomButton& clickRecordingButton() const { return *clickRec_; }
    app::CustomButton& clickPlayButton() const { return *clickPlay_; }

private:
    std::int64_t numberOfItemsOnPulldownMenu(app::PulldownMenu& menu) override;
    app::PulldownItem itemAtIndex(app::PulldownMenu& menu, std::int64_t index) override;
    QImage valueImageAtIndex(app::PulldownMenu& menu, std::int64_t index) override;
    std::optional<QString> voiceOverTextAtIndex(app::PulldownMenu& menu, std::int64_t index) override;
    void didSelectItemAtIndex(app::PulldownMenu& menu, std::int64_t index) override;
    void pulldownMenuListWillAppear(app::PulldownMenu& menu) override;
    void pulldownMenuListWillDisappear(app::PulldownMenu& menu) override;

    app::ParameterIncDecView* volume_ = nullptr;
    app::ParameterIncDecView* precount_ = nullptr;
    app::NoteweavePulldownMenu* beat_ = nullptr;
    app::CustomButton* clickRec_ = nullptr;
    app::CustomButton* clickPlay_ = nullptr;
};

}  // namespace nw::content::views
