// A vendor session's RTCP reports as tshark reads them: every packet passes
// its length check, the CNAME is 12 lower-case hex digits, "@", an address,
// and a sender report's NTP timestamp is the installed wall clock's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <regex>
#include <sstream>

#include "midi/rtpmidi/RtpCore.h"
#include "platform/clock/WallClock.h"
#include "platform/testing/Process.h"
#include "platform/testing/TestHome.h"
#include "support/Pcap.h"
#include "support/StackFixture.h"

namespace nw::rtpmidi {
namespace {

using namespace testing;

using RtcpWire = StackFixture;

// The loopback-peers list with a hardware address that has letters in it.
std::int32_t lettersInterfaces(StackInterface* out, std::int32_t capacity) {
    const std::int32_t n = loopbackPeersInterfaces(out, capacity);
    const std::uint8_t hw[6] = {0x0A, 0xBC, 0xDE, 0xF0, 0x12, 0x34};
    for (std::int32_t i = 0; i < n; ++i) std::memcpy(out[i].hardware, hw, 6);
    return n;
}

TEST_F(RtcpWire, VendorSessionReportsPassTshark) {
    const bool haveTshark = std::system("tshark --version > /dev/null 2>&1") == 0;
    if (!haveTshark) {
        if (std::getenv("CI") != nullptr) FAIL() << "tshark is not installed";
        GTEST_SKIP() << "tshark is not installed";
    }
    stackSetInterfaceSource(lettersInterfaces);
    // Never destroyed: the stack's threads may read it until the fixture stops them.
    static auto* wall = new platform::ManualWallClock(1706969109.25);
    platform::ScopedWallClock wallScope(*wall);
    control.sendTo(stackPort(), kiPacket("KI", 10));
    ASSERT_TRUE(control.receive());  // "KO"
    ASSERT_TRUE(eventually([] { return appleMidiState(0) == 2; }));
    // Our RTP packets make the reports sender reports with a block about us.
    std::vector<CapturedDatagram> captured;
    for (std::uint16_t seq = 10; seq < 16; ++seq) {
        std::uint32_t now = 0;
        rtpNow(appleMidiHandle(0), &now);
        data.sendTo(stackPort() + 1, rtpPacket(seq, now, 0x0BADCAFE, {0x24, 0x00, 0x90, 0x3C, 0x64}));
        clock.advance(0.1);
        while (auto d = control.receive(200)) {
            if (d->size() >= 8 && ((*d)[1] == 200 || (*d)[1] == 201)) captured.push_back({stackPort(), peerPort(), *d});
        }
    }
    ASSERT_GE(captured.size(), 4u);
    nw::testing::TestHome home;
    const std::string pcap = (home.root() / "rtcp.pcap").string();
    ASSERT_TRUE(writePcap(pcap, captured));
    const auto run = [&](const std::vector<std::string>& extra) {
        std::vector<std::string> argv{"tshark", "-r", pcap, "-d", "udp.port==" + std::to_string(peerPort()) + ",rtcp"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        return nw::testing::runProcess(argv).out;
    };
    EXPECT_EQ(run({"-Y", "_ws.malformed || rtcp.length_check.bad || _ws.expert.severity >= warning"}), "");
    std::istringstream checks(run({"-T", "fields", "-e", "rtcp.length_check", "-e", "rtcp.sdes.text"}));
    std::string line;
    int lines = 0;
    const std::regex cname("[0-9a-f]{12}@192\\.168\\.1\\.20");
    while (std::getline(checks, line)) {
        ++lines;
        const auto tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos) << line;
        EXPECT_EQ(line.substr(0, tab).find("False"), std::string::npos) << line;
        EXPECT_TRUE(std::regex_match(line.substr(tab + 1), cname)) << line;
        EXPECT_EQ(line.substr(tab + 1), "0abcdef01234@192.168.1.20");
    }
    EXPECT_EQ(lines, static_cast<int>(captured.size()));
    EXPECT_NE(run({"-Y", "rtcp.pt == 200"}), "");  // sender reports once our packets left
    // 1706969109 s after 1970 is 3915957909 s after 1900; a quarter second is 2^30 / 2^32.
    std::istringstream ntp(run({"-Y", "rtcp.pt == 200", "-T", "fields", "-e", "rtcp.timestamp.ntp.msw", "-e",
                                "rtcp.timestamp.ntp.lsw"}));
    int reports = 0;
    while (std::getline(ntp, line)) {
        ++reports;
        EXPECT_EQ(line, "3915957909\t1073741824");
    }
    EXPECT_GT(reports, 0);
}

}  // namespace
}  // namespace nw::rtpmidi
