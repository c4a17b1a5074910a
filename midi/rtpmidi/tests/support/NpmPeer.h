// Whether the npm RTP-MIDI peer (tools/nw-rtpmidi-peer) can run, and the rule
// for a missing test tool: under CI the test fails, otherwise it is skipped
// with the reason.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace nw::rtpmidi::testing {

// Empty when the tool can run; otherwise why not.
inline std::string npmPeerMissing(const std::string& dir) {
    if (std::system("node --version > /dev/null 2>&1") != 0) return "node is not installed";
    std::ifstream failed(dir + "/install-failed.txt");
    if (failed) {
        std::stringstream s;
        s << failed.rdbuf();
        return "the npm peer could not be installed: " + s.str();
    }
    if (::access((dir + "/node_modules/rtpmidi").c_str(), R_OK) != 0)
        return "the npm peer is not installed (run the nw_rtpmidi_peer_install test first)";
    return {};
}

#define NW_REQUIRE_TOOL(reason)                                              \
    do {                                                                     \
        const std::string why = (reason);                                    \
        if (!why.empty()) {                                                  \
            if (std::getenv("CI") != nullptr) FAIL() << why;                 \
            GTEST_SKIP() << why;                                             \
        }                                                                    \
    } while (0)

}  // namespace nw::rtpmidi::testing
