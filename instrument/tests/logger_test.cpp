// The instrument log files in Documents and the absent debug console.
#include <gtest/gtest.h>

#include "instrument/KLInformationLogger.h"
#include "instrument/LinkConsole.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Paths.h"
#include "platform/testing/Bytes.h"
#include "platform/testing/TestHome.h"

namespace nw::instrument {
namespace {

// Text is appended, not replaced, so a line delivered when it should not be would still show in a
// later comparison.
struct Recorder final : LinkConsole {
    std::string text;
    void write(const std::string& t) override { text += t; }
};

// A write is queued and reaches the console when the main queue is drained, so each check of the
// text follows a drain. With no console registered nothing is queued at all, and the drain reports
// 0.
TEST(LinkConsoleTest, WritesReachOnlyARegisteredConsole) {
    nw::dispatch::markMainThread();
    ASSERT_EQ(LinkConsole::shared(), nullptr);
    LinkConsole::writeOnMainThread("nobody hears this\n");
    EXPECT_EQ(nw::dispatch::drainMainQueue(), 0u);
    Recorder r;
    // The shared pointer refers to a local object, so it must be cleared before r goes out of
    // scope.
    LinkConsole::setShared(&r);
    LinkConsole::writeOnMainThread("error code = 16777224\n");
    nw::dispatch::drainMainQueue();
    EXPECT_EQ(r.text, "error code = 16777224\n");
    // Queued while r is registered but drained after it is gone: the text stays unchanged, so the
    // console has to be looked up at delivery and not captured when the line is queued.
    LinkConsole::writeOnMainThread("late\n");
    LinkConsole::setShared(nullptr);  // the view went before the line arrived
    nw::dispatch::drainMainQueue();
    EXPECT_EQ(r.text, "error code = 16777224\n");
}

TEST(KLInformationLoggerTest, LogFilesInDocuments) {
    nw::testing::TestHome home;
    const auto docs = nw::foundation::documentsDirectory();
    std::filesystem::create_directories(docs);
    auto& logger = KLInformationLogger::sharedInstance();
    ASSERT_TRUE(logger.iniLogFileEnvironment());
    EXPECT_EQ(nw::testing::readFile(docs / "KLLog_CommunicationInfo.txt"),
              nw::testing::hexBytes("0A E3 83 AD E3 82 B0 E5 8F 8E E9 9B 86 E9 96 8B E5 A7 8B 0A"));

    // The numbers are padded to four digits in the file name but written plainly inside the file.
    ASSERT_TRUE(logger.setModelName("PSR-90", 1, 2));
    EXPECT_EQ(nw::testing::readFile(docs / "KLLog_PSR-90_0001_0002.txt"),
              nw::testing::textBytes("ModelName\tPSR-90\nDeviceFamily\t1\nDeviceNumber\t2\n"));
    // A name with a separator or a tab, or one made of dots, is replaced whole by "xxxx" instead
    // of being stripped of the bad characters.
    for (const char* bad : {"../x", "a/b", "a\\b", "..", ".", "tab\tname"}) {
        SCOPED_TRACE(bad);
        ASSERT_TRUE(logger.setModelName(bad, 1, 2));
        EXPECT_EQ(logger.instrumentLogPath(), docs / "KLLog_xxxx_0001_0002.txt");
    }
    EXPECT_FALSE(std::filesystem::exists(home.home() / "x"));
    EXPECT_FALSE(std::filesystem::exists(docs.parent_path() / "KLLog_..x_0001_0002.txt"));
    // The logger is a shared instance that outlives this test's home, so its file is closed while
    // the home still exists.
    logger.closeLogFile();
}

}  // namespace
}  // namespace nw::instrument
