// What the panel tests share: a fixture over the live model (reset after each
// test), a recorder of the touch notices, and the presses and drags that
// move the shell's controls the way a finger does. Main thread only.
#pragma once

#include <QPoint>
#include <QWidget>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "app/shell/testing/WidgetTestApp.h"

namespace nw::app {
class CustomButton;
class CustomKnob;
class CustomSlider;
class ParameterIncDecView;
}  // namespace nw::app

namespace nw::panels::testing {

struct HeardNotice {
    std::string name;
    std::int64_t channel = -99;
    std::int64_t number = -99;
    bool operator==(const HeardNotice&) const = default;
};
void PrintTo(const HeardNotice& notice, std::ostream* out);

// Records "slider_knob_did_touch", "slider_knob_did_release" and any other
// names given, for its lifetime.
class NoticeRecorder {
public:
    explicit NoticeRecorder(std::vector<std::string> extraNames = {});
    ~NoticeRecorder();
    NoticeRecorder(const NoticeRecorder&) = delete;
    NoticeRecorder& operator=(const NoticeRecorder&) = delete;

    std::vector<HeardNotice> heard;

private:
    std::vector<int> tokens_;
};

// The live model reset to a new project's values before and after each test,
// the tablet device class, the fader jumping to the touch.
class PanelTest : public app::testing::WidgetTest {
protected:
    void SetUp() override;
    void TearDown() override;
    app::testing::ManualMainClock time_;
};

// Presses a vertical slider at `position` (0 bottom .. 1 top of its travel),
// and releases it there unless `hold`.
void pressSlider(app::CustomSlider& slider, double position, bool hold = false);
void releaseSlider(app::CustomSlider& slider);
// Drags a knob linearly up by `points` (the knob taken as linear).
void dragKnobUp(app::CustomKnob& knob, int points, bool hold = false);
void releaseKnob(app::CustomKnob& knob);
void click(QWidget& widget);
// One tap on a stepper's right (up) or left (down) third.
void stepUp(app::ParameterIncDecView& stepper);
void stepDown(app::ParameterIncDecView& stepper);

}  // namespace nw::panels::testing
