// libArrangio.so as the app sees it: exactly its public interface is
// exported, and its sleep binds only the calls of programs that ask for it.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <set>
#include <sstream>

#include "Arrangio/Arrangio.h"
#include "platform/testing/Process.h"

extern "C" unsigned int nw_test_libc_sleep(unsigned int seconds);

namespace {

double secondsOf(const std::function<void()>& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

TEST(ArrangioLibrary, ExportsExactlyThePublicInterface) {
    const auto r = nw::testing::runProcess({"nm", "-D", "-C", "--defined-only", NW_LIBARRANGIO});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::set<std::string> flat = {"SB_Init", "SB_Init_ext", "SB_ExecuteMap", "SB_ExecuteKF", "SB_Term",
                                        "__wrap_sleep"};
    auto isPublic = [&](const std::string& name) {
        if (flat.count(name)) return true;
        if (name.find("Arrangio::styleconv::") != std::string::npos) return false;
        return name.rfind("Arrangio::", 0) == 0 || name.rfind("StyleBouncer::", 0) == 0;
    };
    std::istringstream lines(r.out);
    std::string line;
    std::set<std::string> names;
    while (std::getline(lines, line)) {
        // "<address> <type> <name>"; absolute symbols (version nodes) have type A.
        std::istringstream f(line);
        std::string address, type, name;
        f >> address >> type;
        std::getline(f >> std::ws, name);
        if (type == "A" || name.empty()) continue;
        EXPECT_TRUE(isPublic(name)) << "exported but not public: " << name;
        names.insert(name);
    }
    for (const char* needed : {"SB_Init", "SB_Init_ext", "SB_ExecuteMap", "SB_ExecuteKF", "SB_Term", "__wrap_sleep",
                               "Arrangio::sleep(unsigned int)", "Arrangio::Canceller::cancel()",
                               "Arrangio::StyleToSMFConverter::sharedInstance()",
                               "Arrangio::SMFToStyleConverter::convertToStyle() const"})
        EXPECT_TRUE(names.count(needed)) << "missing export: " << needed;
    EXPECT_FALSE(names.count("sleep")) << "a global sleep would stop every library's sleep from waiting";
}

TEST(ArrangioLibrary, FrameworkSleepReturnsAtOnceWhileOtherLibrariesStillWait) {
    // This program links with --wrap=sleep, so its own sleep() is the framework's.
    // A real sleep of 5 s would take 5 s: well past the 1 s allowed here, and
    // well inside the test's own time limit, so a sleep that waits fails here.
    const double wrapped = secondsOf([] { EXPECT_EQ(sleep(5), 0u); });
    EXPECT_LT(wrapped, 1.0) << "sleep(5) waited";
    const double framework = secondsOf([] { EXPECT_EQ(Arrangio::sleep(5), 0u); });
    EXPECT_LT(framework, 1.0) << "Arrangio::sleep(5) waited";
    // The helper library's sleep() is the C library's, with libArrangio.so loaded.
    EXPECT_GE(secondsOf([] { nw_test_libc_sleep(1); }), 1.0);
}

TEST(ArrangioLibrary, ConvertsAPhraseThroughTheSharedLibrary) {
    // Header plus one track of a single note: the image grows by the fixed parts.
    const Arrangio::Bytes smf = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0,
                                 'M', 'T', 'r', 'k', 0, 0, 0, 8, 0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0};
    Arrangio::SMFToStyleConverter converter;
    ASSERT_TRUE(converter.setSourcePatternSMFData(Arrangio::makeData(smf), 0));
    const auto image = converter.convertToStyle();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), 14u + 8 + 54 + 8 + 4 + 95);
    EXPECT_EQ(SB_ExecuteMap(nullptr, 0, nullptr, 0, nullptr, nullptr, nullptr), std::int32_t(0x80000003));
}
