// A process that exits while a conversion on the framework's low-priority
// pool is still rendering: the render goes on filling the bouncer's event
// list while the exit-time destructors run, so the list must outlive them.
// Each round forks a child that starts one long render and exits while it
// runs; a sanitizer's report (a use after free, a race) or a crash ends the
// child with a failing code.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include <unistd.h>

#include "Arrangio/StyleToSMFConverter.h"
#include "RenderRig.h"
#include "platform/testing/Process.h"

namespace {

// The child's converter: reachable from here, so a leak check at exit does
// not count it, and never destroyed, so exit does not wait for its render.
Arrangio::StyleToSMFConverter* gConverter = nullptr;

[[noreturn]] void exitWhileARenderRuns(const Arrangio::Data& style) {
    // A sanitizer reporting on the render thread while the exit's leak check
    // holds the dynamic loader's lock waits for ever: the alarm ends such a child.
    ::alarm(30);
    gConverter = new Arrangio::StyleToSMFConverter;
    render_test::setCoreMap(*gConverter);
    gConverter->setSectionMeasureLength(0, 4000);  // MainA for 4000 measures: one render outlasts the exit
    gConverter->readyForConvertCancellingPreviouseConvert(true);
    gConverter->addStyle(style, "long");
    gConverter->convertToSmfOutputUsingBlockAsynchronously([](Arrangio::DataDictionary) {});
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the render is under way
    std::exit(0);
}

TEST(BouncerExitDeathTest, AProcessExitingWhileAConversionRendersExitsCleanly) {
    NW_REQUIRE_PYTHON("mido");
    render_test::Rig rig;
    const auto style = Arrangio::makeData(rig.phraseStyle("P", 0x000101));
    for (int round = 0; round < 8; ++round) {
        EXPECT_EXIT(exitWhileARenderRuns(style), ::testing::ExitedWithCode(0), "") << "round " << round;
    }
}

}  // namespace
