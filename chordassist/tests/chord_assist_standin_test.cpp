// The chord-assist screen's stand-in on real widgets: it sizes itself to the
// device class's screen, records its calls and draws what it was last told.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/shell/testing/WidgetTestApp.h"
#include "chordassist/AudioChordAssistView.h"
#include "model/AppUtility.h"

namespace nw::chordassist::standin {
namespace {

// Drives a directly built view and judges it by three outward signs: its geometry, the log
// returned by calls() and grabbed images. The device class is process-wide state that the sizing
// test changes, so the teardown puts Tablet back for whatever runs next.
class ChordAssistStandinTest : public app::testing::WidgetTest {
protected:
    void TearDown() override {
        model::setDeviceClass(model::DeviceClass::Tablet);
        WidgetTest::TearDown();
    }
};

TEST_F(ChordAssistStandinTest, SizesItselfToTheScreen) {
    struct Case {
        model::DeviceClass device;
        QRect frame;
    } const cases[] = {
        {model::DeviceClass::Tablet, {0, 0, 1024, 768}},
        {model::DeviceClass::Phone, {0, 0, 568, 320}},
        {model::DeviceClass::ShortPhone, {0, 0, 480, 320}},
    };
    for (const Case& c : cases) {
        model::setDeviceClass(c.device);
        // Built only after the device class is set, since the geometry is read straight after
        // construction with no show or layout between.
        AudioChordAssistView view;
        EXPECT_EQ(view.geometry(), c.frame);
    }
}

TEST_F(ChordAssistStandinTest, CallsAreRecordedAndTheLastPositionIsDrawn) {
    AudioChordAssistView view;
    const QImage before = view.grab().toImage();
    struct Case {
        std::function<void()> call;
        std::string recorded;
    } const cases[] = {
        {[&] { view.update(); }, "update"},
        {[&] { view.updateLocator(); }, "updateLocator"},
        {[&] { view.updateProjectTempoInConfig(); }, "updateProjectTempoInConfig"},
        {[&] { view.updateAudioVolume(); }, "updateAudioVolume"},
        {[&] { view.updateChordInfoAtMeasureBeat(12, 3); }, "updateChordInfoAtMeasureBeat:12:3"},
    };
    for (const Case& c : cases) {
        // One view serves all cases, so the count is taken afresh; a call that logged nested calls
        // as well would fail here.
        const std::size_t before = view.calls().size();
        c.call();
        ASSERT_EQ(view.calls().size(), before + 1);
        EXPECT_EQ(view.calls().back(), c.recorded);
    }
    const QImage after = view.grab().toImage();
    EXPECT_NE(before, after);
    // Only the measure moves, from 12 to 13, so a changed image shows that the measure itself is
    // drawn.
    view.updateChordInfoAtMeasureBeat(13, 3);
    EXPECT_NE(view.grab().toImage(), after);
}

}  // namespace
}  // namespace nw::chordassist::standin
