// The lamps' view through the app's port: a received message shows the input
// lamp's image until the sixth tick, a sent one the output lamp's, each on its
// own time; the lamps' places on each device class; a screenshot with both lit.
#include <gtest/gtest.h>

#include <QWidget>

#include "app/controls/lamps/MidiIndicatorView.h"
#include "app/shell/BundleImage.h"
#include "app/shell/testing/WidgetTestApp.h"
#include "midi/NoteweaveMidiPort.h"
#include "model/AppUtility.h"
#include "platform/coremidi/VirtualMidi.h"

namespace nw::app {
namespace {

using testing::ManualMainClock;

// The clock moves when a test advances it, so the lamps' timer can be stepped tick by tick without
// waiting in real time.
class MidiIndicatorViewTest : public testing::WidgetTest {
protected:
    void TearDown() override {
        // The device class is global state, so a test that switches to a phone must not leave it
        // set for the next one.
        model::setDeviceClass(model::DeviceClass::Tablet);
        WidgetTest::TearDown();
    }
    // One 0.05 s tick of the lamps' timer (a hair past it, despite rounding).
    void tick() { time.advance(controls::kLampTickInterval + 1e-6); }
    ManualMainClock time;
};

// Ticks are counted from the moment the input lamp lights. The output lamp lights after tick 2, so
// the input lamp goes dark at tick 6 and the output lamp at tick 8, which is its own sixth.
TEST_F(MidiIndicatorViewTest, AMessageShowsItsLampUntilTheSixthTickAndTheLampsTimeOutApart) {
    auto& midi = coremidi::VirtualMidi::install();
    coremidi::DeviceSpec d{"Keys", std::string("Acme"), 0, {{"Keys", {{"in", std::string("Keys In"), false, -1}},
                                                         {{"out", std::string("Keys Out"), false, -1}}}}};
    const auto keys = midi.addDevice(d);
    midi::NoteweaveMidiPort port;
    QWidget bar;
    auto* view = new MidiIndicatorView(&bar);
    port.setMidiIndicatorView(&view->lamps());
    // isHidden() is used rather than isVisible() because the bar is not shown here: a child of an
    // unshown parent is never visible, even when its own setVisible(true) has been called.
    EXPECT_TRUE(view->inputLEDView()->isHidden());
    EXPECT_TRUE(view->outputLEDView()->isHidden());

    // A note-on for note 60 at velocity 100 arrives from the virtual source. The lamp is checked
    // after the drain, since lighting it is work handed to the main thread.
    midi.inject(midi.source(keys), {0x90, 0x3C, 0x64});
    time.drain();
    EXPECT_FALSE(view->inputLEDView()->isHidden());
    EXPECT_TRUE(view->outputLEDView()->isHidden());
    tick();
    tick();
    // The output lamp lights two ticks later and so outlives the input lamp.
    const std::uint8_t cc[] = {0xB0, 0x07, 0x64};
    port.sendMidiMessage(cc, 3);
    time.drain();
    EXPECT_FALSE(view->outputLEDView()->isHidden());
    for (int t = 3; t <= 5; ++t) {
        tick();
        EXPECT_FALSE(view->inputLEDView()->isHidden()) << "tick " << t;
    }
    tick();
    EXPECT_TRUE(view->inputLEDView()->isHidden()) << "dark at the sixth tick";
    EXPECT_FALSE(view->outputLEDView()->isHidden());
    // Tick 7 is the output lamp's fifth, so it is still lit; the next one puts it out.
    tick();
    EXPECT_FALSE(view->outputLEDView()->isHidden());
    tick();
    EXPECT_TRUE(view->outputLEDView()->isHidden()) << "its own sixth tick";
    // Locals die in reverse order, so the bar and the view in it go before the port. Detaching
    // first leaves the port without a pointer to lamps that are gone.
    port.setMidiIndicatorView(nullptr);
}

TEST_F(MidiIndicatorViewTest, LampsSitAtTheLeftTheOutputLampBelowTheTopByDevice) {
    struct Case {
        model::DeviceClass device;
        int outputTop;
    };
    for (const Case c : {Case{model::DeviceClass::Tablet, 16}, Case{model::DeviceClass::Phone, 12},
                         Case{model::DeviceClass::ShortPhone, 12}}) {
        // The class must be set before the view is built, because the constructor reads it once to
        // place the output lamp.
        model::setDeviceClass(c.device);
        MidiIndicatorView view;
        const QImage in = BundleImage::named("nw_ledin_on.png");
        ASSERT_FALSE(in.isNull());
        EXPECT_EQ(view.inputLEDView()->geometry(), QRect(QPoint(0, 0), in.size()));
        EXPECT_EQ(view.outputLEDView()->geometry().topLeft(), QPoint(0, c.outputTop)) << int(c.device);
        EXPECT_EQ(view.outputLEDView()->size(), BundleImage::named("nw_ledout_on.png").size());
        EXPECT_TRUE(view.testAttribute(Qt::WA_TransparentForMouseEvents));
    }
}

TEST_F(MidiIndicatorViewTest, ScreenshotWithBothLampsLit) {
    for (auto [device, suffix] : {std::pair{model::DeviceClass::Tablet, "tablet"},
                                  std::pair{model::DeviceClass::Phone, "phone"}}) {
        model::setDeviceClass(device);
        QWidget bar;
        bar.setStyleSheet("background: #20232a");
        bar.resize(model::isPhone() ? 40 : 60, model::isPhone() ? 30 : 40);
        auto* view = new MidiIndicatorView(&bar);
        // The view does not size itself to its lamps, and children are clipped to their parent, so
        // it is given room by hand.
        view->move(6, 6);
        view->resize(40, 30);
        // No tick passes between lighting the lamps and grabbing the picture, so neither can time
        // out before it is saved.
        view->lamps().turnOnInputLED();
        view->lamps().turnOnOutputLED();
        const auto path = testing::screenshotPath(std::string("lamps-lit-") + suffix + ".png");
        ASSERT_TRUE(bar.grab().save(QString::fromStdString(path.string()))) << path;
    }
}

}  // namespace
}  // namespace nw::app
