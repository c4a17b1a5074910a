// The chord-assist stand-ins on real widgets: the screen sizes itself to the
// device class's screen, records its calls and draws what it was last told;
// the analyser records its delegate.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/shell/testing/WidgetTestApp.h"
#include "chordassist/AudioChordAssistView.h"
#include "chordassist/Standins.h"
#include "model/AppUtility.h"

namespace nw::chordassist::standin {
namespace {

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
        const std::size_t before = view.calls().size();
        c.call();
        ASSERT_EQ(view.calls().size(), before + 1);
        EXPECT_EQ(view.calls().back(), c.recorded);
    }
    const QImage after = view.grab().toImage();
    EXPECT_NE(before, after);
    view.updateChordInfoAtMeasureBeat(13, 3);
    EXPECT_NE(view.grab().toImage(), after);
}

TEST_F(ChordAssistStandinTest, TheAnalyserRecordsItsDelegate) {
    auto& analyzer = AudioChordAnalyzer::sharedAnalyzer();
    analyzer.calls.clear();
    AudioChordAssistView view;
    analyzer.setDelegate(&view);
    EXPECT_EQ(analyzer.delegate(), &view);
    analyzer.setDelegate(nullptr);
    EXPECT_EQ(analyzer.delegate(), nullptr);
    EXPECT_EQ(analyzer.calls, (std::vector<std::string>{"setDelegate", "setDelegate:nil"}));
}

}  // namespace
}  // namespace nw::chordassist::standin
