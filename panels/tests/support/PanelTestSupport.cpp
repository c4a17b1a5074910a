/*
 * Drives the panels for the tests as a user would and listens to what they post. The fixture
 * clears the shared model before and after each test, so tests may write to it freely. The press,
 * drag and step functions work out a point from the control's present size or track and send mouse
 * events there, so a control must be laid out first. A held press has to be ended by the matching
 * release function. The recorder gathers posted notices in order for as long as it lives.
 */
#include "support/PanelTestSupport.h"

#include <QTest>
#include <cmath>

#include "app/controls/knobs/CustomKnob.h"
#include "app/controls/knobs/CustomSlider.h"
#include "app/controls/steppers/ParameterIncDecView.h"
#include "model/AppUtility.h"
#include "model/ModelManager.h"
#include "platform/foundation/NotificationCenter.h"

namespace nw::panels::testing {

namespace {

// The 208 phrases are 26 sections of 8 parts. The models are shared by the whole test program, so
// a value left uncleared here would reach the next test.
void resetModel() {
    auto& models = model::ModelManager::sharedManager();
    for (std::int32_t part = 0; part < 8; ++part) models.trackModelAtIndex(part)->clear();
    for (std::int32_t section = 0; section < 26; ++section) models.sectionModelAtIndex(section)->clear();
    for (std::int32_t phrase = 0; phrase < 208; ++phrase) models.phraseModelAtIndex(phrase)->clear();
    models.commonModel().clear();
    models.effectModel().clear();
    models.appModel().clear();
}

}  // namespace

void PrintTo(const HeardNotice& notice, std::ostream* out) {
    *out << notice.name << " channnel " << notice.channel << " number " << notice.number;
}

NoticeRecorder::NoticeRecorder(std::vector<std::string> extraNames) {
    extraNames.push_back("slider_knob_did_touch");
    extraNames.push_back("slider_knob_did_release");
    auto& centre = foundation::NotificationCenter::defaultCenter();
    for (const std::string& name : extraNames) {
        // The callback keeps this, so the recorder must stay where it was built, and the
        // destructor must remove each token.
        tokens_.push_back(centre.addObserver(name, [this](const foundation::Notification& n) {
            HeardNotice h{n.name};
            if (const plist::Value* c = plist::Value(n.userInfo).find("channnel")) h.channel = c->integerValue().value_or(-98);
            if (const plist::Value* c = plist::Value(n.userInfo).find("number")) h.number = c->integerValue().value_or(-98);
            heard.push_back(h);
        }));
    }
}

NoticeRecorder::~NoticeRecorder() {
    for (int token : tokens_) foundation::NotificationCenter::defaultCenter().removeObserver(token);
}

void PanelTest::SetUp() {
    model::setDeviceClass(model::DeviceClass::Tablet);
    resetModel();
}

void PanelTest::TearDown() {
    resetModel();
    model::setDeviceClass(model::DeviceClass::Tablet);
    WidgetTest::TearDown();
}

namespace {

QPoint pointOnTrack(app::CustomSlider& slider, double position) {
    const app::SliderTrack& t = slider.track();
    // On a vertical track y grows downwards, so position 1.0 lies at validPointMin. With points 20
    // to 220, position 0.25 gives 170 vertically and 70 horizontally.
    const double along = t.vertical ? t.validPointMax - position * (t.validPointMax - t.validPointMin)
                                    : t.validPointMin + position * (t.validPointMax - t.validPointMin);
    return t.vertical ? QPoint(slider.width() / 2, static_cast<int>(std::lround(along)))
                      : QPoint(static_cast<int>(std::lround(along)), slider.height() / 2);
}

}  // namespace

void pressSlider(app::CustomSlider& slider, double position, bool hold) {
    const QPoint at = pointOnTrack(slider, position);
    QTest::mousePress(&slider, Qt::LeftButton, {}, at);
    QTest::mouseMove(&slider, at);
    if (!hold) QTest::mouseRelease(&slider, Qt::LeftButton, {}, at);
}

void releaseSlider(app::CustomSlider& slider) {
    // Let go at the knob's present place, so the release itself does not ask for a new value.
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, slider.knobFrame().center().toPoint());
}

void dragKnobUp(app::CustomKnob& knob, int points, bool hold) {
    knob.setLinear(true);
    const QPoint from(knob.width() / 2, knob.height() / 2);
    QTest::mousePress(&knob, Qt::LeftButton, {}, from);
    // In steps, as a finger moves.
    for (int moved = 5; moved <= points; moved += 5) QTest::mouseMove(&knob, from - QPoint(0, moved));
    // Lands on the exact distance: for 12 points the loop moves to 5 and 10 and this goes to 12;
    // below 5 it is the sole move.
    QTest::mouseMove(&knob, from - QPoint(0, points));
    if (!hold) QTest::mouseRelease(&knob, Qt::LeftButton, {}, from - QPoint(0, points));
}

void releaseKnob(app::CustomKnob& knob) {
    QTest::mouseRelease(&knob, Qt::LeftButton, {}, QPoint(knob.width() / 2, knob.height() / 2));
}

void stepUp(app::ParameterIncDecView& stepper) {
    const QPoint right(stepper.width() - 4, stepper.height() / 2);
    QTest::mousePress(&stepper, Qt::LeftButton, {}, right);
    QTest::mouseRelease(&stepper, Qt::LeftButton, {}, right);
}

void stepDown(app::ParameterIncDecView& stepper) {
    const QPoint left(4, stepper.height() / 2);
    QTest::mousePress(&stepper, Qt::LeftButton, {}, left);
    QTest::mouseRelease(&stepper, Qt::LeftButton, {}, left);
}

void click(QWidget& widget) {
    QTest::mouseClick(&widget, Qt::LeftButton, {}, widget.rect().center());
}

}  // namespace nw::panels::testing
