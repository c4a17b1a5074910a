// What every widget test stands on: the process's one offscreen QApplication,
// the build's screenshot folder and a hand-driven clock for main-queue timers.
//
// A widget test calls widgetTestApp() in its SetUpTestSuite (or derives its
// fixture from WidgetTest) and brings no test main of its own. Its timers and
// delayed performs run on the main queue on the injectable clock, so it never
// sleeps: it installs a ManualMainClock for the test's scope and steps it,
//
//     nw::app::testing::ManualMainClock time;   // installed until the scope ends
//     ... press a control ...
//     time.advance(0.45);                       // steps of 10 ms, each drained
//
// and the main queue's due work runs at each step, in order.
//
// Every image a widget asks the bundle for is collected; a name the build's
// bundle lacks fails the test (WidgetTest checks after each test, and the
// program checks once more at its end). A test that asks for a missing image
// on purpose says so with allowMissingImage. Main thread only.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointingDevice>
#include <cstddef>
#include <filesystem>
#include <string>

#include "platform/clock/Clock.h"

namespace nw::app::testing {

// The one QApplication of the test process, made on the first call: the
// offscreen platform unless QT_QPA_PLATFORM names another, DejaVu Sans as the
// application font, a device pixel ratio of 1, this thread marked as the
// main queue's, and the accessibility actions of adjustable controls
// installed. It lives to the end of the process.
QApplication& widgetTestApp();

// The touch screen widget tests touch with several fingers through
// QTest::touchEvent(widget, testTouchScreen()).press(0, p)...; made once.
// Touches travel through the window system, so the widget's window must be
// shown (on the offscreen platform that shows nothing); mouse and key events
// sent with QTest reach unshown widgets too.
QPointingDevice* testTouchScreen();

// <build>/screenshots/<name> (the build makes the folder; under SANITIZE=1
// that is build-asan/screenshots/).
std::filesystem::path screenshotPath(const std::string& name);

// A manual clock installed as the process's clock for its lifetime.
class ManualMainClock {
public:
    explicit ManualMainClock(double start = 1000.0);
    ManualMainClock(const ManualMainClock&) = delete;
    ManualMainClock& operator=(const ManualMainClock&) = delete;

    double now() const { return clock_.now(); }
    // Moves time on by `seconds` in steps of at most `step` seconds, draining
    // the main queue after each step (so a repeating timer fires once per
    // interval, as it would live); answers how many blocks ran.
    std::size_t advance(double seconds, double step = 0.01);
    // Drains the main queue once without moving time.
    std::size_t drain();

private:
    platform::ManualClock clock_;
    platform::ScopedClock scope_;
};

// Fails the running test for each image file asked for (since the last
// check) that the build's bundle lacks, and forgets the names.
void expectLookedUpImagesExist();
// A file name the current test asks for although the bundle lacks it.
void allowMissingImage(const std::string& fileName);

// A fixture base that makes the application before the suite runs and
// checks the images asked for after each test.
class WidgetTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { widgetTestApp(); }
    void TearDown() override { expectLookedUpImagesExist(); }
};

}  // namespace nw::app::testing
