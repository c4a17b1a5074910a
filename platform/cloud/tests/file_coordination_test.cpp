// Coordinated access: two processes updating one name through coordinate()
// and atomic writes lose no update and leave one whole file; two items are
// locked in one order whatever order the callers name them in.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/cloud/FileCoordination.h"
#include "platform/cloud/ItemMoves.h"
#include "platform/cloud/tests/support/CloudTestSupport.h"

namespace nw::cloud {
namespace {

using testing::CloudFolders;
using testing::fileText;

constexpr int kRounds = 150;
constexpr std::size_t kPadding = 64 * 1024;

// "<count>\n" and a padding of one writer's letter.
std::string record(int count, char writer) { return std::to_string(count) + "\n" + std::string(kPadding, writer); }

// kRounds read-increment-write rounds, each inside the coordination; false
// when one could not be done.
bool incrementRounds(const std::filesystem::path& item, char writer) {
    for (int i = 0; i < kRounds; ++i) {
        bool ran = false;
        bool ok = coordinate(item, [&] {
            auto text = readWholeFile(item);
            int count = text ? std::stoi(*text) : 0;
            std::this_thread::yield();
            ran = writeFileAtomically(item, record(count + 1, writer)).empty();
        });
        if (!ok || !ran) return false;
    }
    return true;
}

// The count and whether the padding is one writer's whole.
void expectWholeCount(const std::filesystem::path& item, int count) {
    std::string text = fileText(item);
    auto newline = text.find('\n');
    ASSERT_NE(newline, std::string::npos);
    EXPECT_EQ(std::stoi(text.substr(0, newline)), count);  // no update lost
    std::string padding = text.substr(newline + 1);
    ASSERT_EQ(padding.size(), kPadding);  // one whole file
    EXPECT_TRUE(padding == std::string(kPadding, 'a') || padding == std::string(kPadding, 'b'));
}

// Waits for a child, killing it after `seconds`; its exit code, or -1.
int waitForChild(pid_t child, double seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > until) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(FileCoordination, TwoProcessesWritingOneNameLoseNothingAndLeaveOneWholeFile) {
    CloudFolders f;
    auto item = f.documents / "Shared.nwv1";
    pid_t first = ::fork();
    ASSERT_GE(first, 0);
    if (first == 0) ::_exit(incrementRounds(item, 'a') ? 0 : 3);
    pid_t second = ::fork();
    ASSERT_GE(second, 0);
    if (second == 0) ::_exit(incrementRounds(item, 'b') ? 0 : 3);
    EXPECT_EQ(waitForChild(first, 120), 0);
    EXPECT_EQ(waitForChild(second, 120), 0);
    expectWholeCount(item, 2 * kRounds);
    EXPECT_TRUE(std::filesystem::exists(f.documents / ".coord" / "Shared.nwv1.lock"));
}

// The locks belong to the open file, not the process: two threads of one
// process exclude each other too.
TEST(FileCoordination, TwoThreadsOfOneProcessLoseNothing) {
    CloudFolders f;
    auto item = f.documents / "Shared.nwv2";
    bool okA = false, okB = false;
    std::thread a([&] { okA = incrementRounds(item, 'a'); });
    std::thread b([&] { okB = incrementRounds(item, 'b'); });
    a.join();
    b.join();
    EXPECT_TRUE(okA && okB);
    expectWholeCount(item, 2 * kRounds);
}

// Two threads take the same two items, named in opposite orders, many times;
// with the locks taken in the callers' order they would deadlock. Run in a
// child so that a deadlock ends as a failure, not a hung test.
TEST(FileCoordination, TwoItemsNamedInEitherOrderNeverDeadlock) {
    CloudFolders f;
    auto a = f.documents / "A.nwv2";
    auto b = f.documents / "B.nwv2";
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        bool failed = false;
        auto run = [&](const std::filesystem::path& x, const std::filesystem::path& y) {
            for (int i = 0; i < 300; ++i)
                if (!coordinate(x, y, [] { std::this_thread::yield(); })) failed = true;
        };
        std::thread one(run, a, b);
        std::thread two(run, b, a);
        one.join();
        two.join();
        ::_exit(failed ? 3 : 0);
    }
    EXPECT_EQ(waitForChild(child, 20), 0);
}

TEST(FileCoordination, ALockThatCannotBeTakenRunsNothing) {
    CloudFolders f;
    auto plain = f.documents / "plain";
    testing::writeWithPosix(plain, "x");
    auto item = plain / "Inside.nwv1";  // its lock folder would lie below a plain file
    bool ran = false;
    std::string error;
    EXPECT_FALSE(coordinate(item, [&] { ran = true; }, &error));
    EXPECT_FALSE(ran);
    EXPECT_NE(error, "");
    error.clear();
    EXPECT_FALSE(coordinate(f.documents / "Fine.nwv1", item, [&] { ran = true; }, &error));
    EXPECT_FALSE(ran);
    EXPECT_NE(error, "");
    EXPECT_TRUE(coordinate(f.documents / "Fine.nwv1", f.documents / "Fine.nwv1", [&] { ran = true; }));
    EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace nw::cloud
