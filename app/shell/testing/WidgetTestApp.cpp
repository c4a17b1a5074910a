#include "app/shell/testing/WidgetTestApp.h"

#include <QFont>
#include <QFontDatabase>
#include <QTest>
#include <cmath>
#include <set>
#include <vector>

#include "app/shell/Accessibility.h"
#include "app/shell/BundleImage.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Paths.h"

// What lives to the end of the process inside libraries no caller can free:
// the font library's configuration cache, and the page-render threads and
// flick-gesture recognisers Qt 6.4's PDF view makes and never deletes (what
// hangs off them goes with them). The leak checker is told so, and reports
// every other leak of the program. It sits beside widgetTestApp() so that
// every program using the helper links it.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:QPdfView::QPdfView\n"
           "leak:QPdfPageRenderer\n"
           "leak:QScroller::grabGesture\n";
}

namespace nw::app::testing {

namespace {

struct ImageLookups {
    std::vector<std::string> names;  // asked of the build's bundle, not yet checked
    std::set<std::string> allowed;
};
ImageLookups& lookups() {
    static ImageLookups l;
    return l;
}

// Only the build's own bundle is checked: tests that point the bundle at a
// folder of their own ask for what that folder holds.
void collectLookup(const std::string& fileName) {
    if (foundation::resourceDirectory() == std::filesystem::path(NW_BUILD_RESOURCE_DIR))
        lookups().names.push_back(fileName);
}

// The last check, for tests that did not run under WidgetTest.
class ImageCheckAtExit : public ::testing::Environment {
public:
    void TearDown() override { expectLookedUpImagesExist(); }
};
[[maybe_unused]] ::testing::Environment* const kImageCheck = ::testing::AddGlobalTestEnvironment(new ImageCheckAtExit);

}  // namespace

void expectLookedUpImagesExist() {
    auto& l = lookups();
    std::set<std::string> reported;
    for (const auto& name : l.names) {
        if (l.allowed.count(name) || !reported.insert(name).second) continue;
        std::error_code ec;
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(NW_BUILD_RESOURCE_DIR) / "images" / name, ec))
            << "the bundle has no image " << name << " (add it to resources/art/manifest.json)";
    }
    l.names.clear();
    l.allowed.clear();
}

void allowMissingImage(const std::string& fileName) { lookups().allowed.insert(fileName); }

QApplication& widgetTestApp() {
    static QApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        // Points are pixels in every grab: no scaling from the environment.
        qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
        qunsetenv("QT_SCALE_FACTOR");
        qunsetenv("QT_SCREEN_SCALE_FACTORS");
        static int argc = 1;
        static char name[] = "widget_test";
        static char* argv[] = {name, nullptr};
        auto* made = new QApplication(argc, argv);
        QFont font("DejaVu Sans");
        font.setStyleHint(QFont::SansSerif);
        QApplication::setFont(font);
        dispatch::markMainThread();
        BundleImage::setLookupHook(collectLookup);
        Accessibility::installAdjustableActions();
        return made;
    }();
    return *app;
}

QPointingDevice* testTouchScreen() {
    widgetTestApp();
    static QPointingDevice* const device = QTest::createTouchDevice(QInputDevice::DeviceType::TouchScreen);
    return device;
}

std::filesystem::path screenshotPath(const std::string& name) { return std::filesystem::path(NW_SCREENSHOT_DIR) / name; }

ManualMainClock::ManualMainClock(double start) : clock_(start), scope_(clock_) {}

std::size_t ManualMainClock::advance(double seconds, double step) {
    const double from = clock_.now();
    const auto steps = static_cast<long>(std::ceil(seconds / step - 1e-9));
    std::size_t ran = 0;
    for (long i = 1; i <= steps; ++i) {
        // From the start each time, so the steps add no rounding drift.
        clock_.set(i == steps ? from + seconds : from + seconds * static_cast<double>(i) / static_cast<double>(steps));
        ran += dispatch::drainMainQueue();
    }
    return ran;
}

std::size_t ManualMainClock::drain() { return dispatch::drainMainQueue(); }

}  // namespace nw::app::testing
