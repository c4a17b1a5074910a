// A process that exits while a conversion on the framework's low-priority
// pool is still rendering: the render goes on using the bouncer's event list,
// the renderer holders and the tables it looks names up in while the
// exit-time destructors run, so all of them must outlive those destructors.
// Each round forks a child that starts a conversion and exits while it runs:
// either one long render, or a batch of many short ones (which keeps starting
// renders, and so reaching the render path's tables, during the exit). A
// sanitizer's report (a use after free, a race) or a crash ends the child
// with a failing code.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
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

// An exit handler that takes a while, as another library's may. Registered
// before the conversion starts, it runs after the destructors of everything
// the render first reached after that, so the render keeps going for its
// whole length with those objects gone: a table the render path builds on
// first use and destroys at exit is then read after it was freed in every
// round, not only when the exit happens to land between two renders.
void aSlowExitHandler() { std::this_thread::sleep_for(std::chrono::milliseconds(30)); }

// The child: converts `styles` copies of the style, each for `measures`
// measures of MainA, and exits 50 ms into the conversion.
[[noreturn]] void exitWhileARenderRuns(const Arrangio::Data& style, int styles, std::uint16_t measures) {
    // A sanitizer reporting on the render thread while the exit's leak check
    // holds the dynamic loader's lock waits for ever: the alarm ends such a child.
    ::alarm(30);
    std::atexit(aSlowExitHandler);
    gConverter = new Arrangio::StyleToSMFConverter;
    render_test::setCoreMap(*gConverter);
    gConverter->setSectionMeasureLength(0, measures);
    gConverter->readyForConvertCancellingPreviouseConvert(true);
    for (int i = 0; i < styles; ++i) gConverter->addStyle(style, "style" + std::to_string(i));
    gConverter->convertToSmfOutputUsingBlockAsynchronously([](Arrangio::DataDictionary) {});
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the render is under way
    std::exit(0);
}

TEST(BouncerExitDeathTest, AProcessExitingWhileAConversionRendersExitsCleanly) {
    NW_REQUIRE_PYTHON("mido");
    // Each child a fresh run of this test alone: nothing an earlier test in
    // this process built (the render path's tables) is already there before
    // the slow exit handler is registered.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    render_test::Rig rig;
    const auto style = Arrangio::makeData(rig.phraseStyle("P", 0x000101));
    struct Kind {
        const char* name;
        int styles;
        std::uint16_t measures;
    };
    // One render that outlasts the exit; a batch of short renders still going at the exit.
    for (const Kind kind : {Kind{"one long render", 1, 4000}, Kind{"a batch of short renders", 400, 1}}) {
        for (int round = 0; round < 8; ++round) {
            EXPECT_EXIT(exitWhileARenderRuns(style, kind.styles, kind.measures), ::testing::ExitedWithCode(0), "")
                << kind.name << ", round " << round;
        }
    }
}

}  // namespace
