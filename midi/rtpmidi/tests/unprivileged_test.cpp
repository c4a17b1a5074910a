// Without the right to real-time scheduling (an ordinary user) the stack
// still starts, says once that its threads run with normal scheduling, and a
// session carries a note: two nw-rtpmidi processes, the invited one running
// as uid 65534.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/testing/ChildProcess.h"
#include "support/UdpPortPair.h"

namespace nw::rtpmidi {
namespace {

using namespace std::chrono_literals;
using nw::testing::ChildProcess;

TEST(Unprivileged, StackRunsWithNormalSchedulingAndSaysSoOnce) {
    std::string why;
    if (::geteuid() != 0) why = "switching to uid 65534 needs root";
    if (why.empty() && std::system("setpriv --version > /dev/null 2>&1") != 0) why = "setpriv is not installed";
    if (why.empty()) {
        ChildProcess probe({"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", NW_RTPMIDI_BIN, "--help"});
        if (probe.wait(5000ms) != 0) why = "nw-rtpmidi cannot run as uid 65534: " + probe.standardError();
    }
    if (!why.empty()) {
        if (std::getenv("CI") != nullptr) FAIL() << why;
        GTEST_SKIP() << why;
    }
    // Both on free pairs, each tried again on another when its pair was taken before it bound.
    auto start = [](const std::vector<std::string>& argv, std::uint16_t& port, bool& listening) {
        std::unique_ptr<ChildProcess> child;
        listening = false;
        port = testing::onFreeUdpPortPair([&](std::uint16_t p) {
            std::vector<std::string> args = argv;
            args.insert(args.end(), {"--port", std::to_string(p)});
            child = std::make_unique<ChildProcess>(args, 20000ms);
            return listening = child->waitForLine("listening", 10000ms).has_value();
        }, 5);
        return child;
    };
    std::uint16_t userPort = 0, inviterPort = 0;
    bool listening = false;
    const auto user = start({"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", NW_RTPMIDI_BIN,
                             "--loopback-peers"},
                            userPort, listening);
    ASSERT_TRUE(listening) << (user ? user->standardError() : "no free pair");
    const auto inviter = start({NW_RTPMIDI_BIN, "--invite", "127.0.0.1:" + std::to_string(userPort), "--loopback-peers"},
                               inviterPort, listening);
    ASSERT_TRUE(listening) << (inviter ? inviter->standardError() : "no free pair");
    ASSERT_TRUE(user->waitForLine("connected", 5000ms)) << user->standardError();
    ASSERT_TRUE(inviter->waitForLine("connected", 5000ms)) << inviter->standardError();
    inviter->writeLine("90 3C 64");
    EXPECT_TRUE(user->waitForLine("90 3C 64", 3000ms));
    inviter->closeInput();
    EXPECT_EQ(inviter->wait(5000ms), 0);
    user->closeInput();
    EXPECT_EQ(user->wait(5000ms), 0);
    std::istringstream err(user->standardError());
    int mentions = 0;
    for (std::string line; std::getline(err, line);) {
        if (line.find("real-time scheduling refused") != std::string::npos &&
            line.find("normal scheduling") != std::string::npos)
            ++mentions;
    }
    EXPECT_EQ(mentions, 1);
}

}  // namespace
}  // namespace nw::rtpmidi
