// The desktop's reachability check against an independent reading of the
// same facts: the interface flags through python's ioctl and the addresses
// through iproute2's JSON listing.
#include <gtest/gtest.h>

#include <net/if.h>
#include <sys/socket.h>

#include "audiolib/soundcloud/Reachability.h"
#include "platform/testing/Process.h"

namespace nw::audiolib::soundcloud {
namespace {

// Checks the reachability rule first on hand-made interface entries, then on the machine's real
// interfaces. The first test feeds anyReachableInterface() pairs of address family and flags. The
// second compares InterfaceReachability and defaultReachability() with a script's own answer, so
// it expects no particular network state.
TEST(Reachability, TheRuleWantsAnAddressOnAnUpRunningInterfaceThatIsNotTheLoopback) {
    const unsigned live = IFF_UP | IFF_RUNNING;
    struct Case {
        const char* name;
        std::vector<InterfaceEntry> entries;
        bool reachable;
    };
    // One qualifying entry is enough: the IPv4 row is reachable although a loopback entry stands
    // beside it. A live AF_PACKET entry does not count, as it carries no IPv4 or IPv6 address.
    const Case cases[] = {
        {"nothing", {}, false},
        {"loopback only", {{AF_INET, live | IFF_LOOPBACK}, {AF_INET6, live | IFF_LOOPBACK}}, false},
        {"up, not running", {{AF_INET, IFF_UP}}, false},
        {"running, not up", {{AF_INET, IFF_RUNNING}}, false},
        {"link without an address", {{AF_PACKET, live}, {0, live}}, false},
        {"IPv4", {{AF_INET, IFF_LOOPBACK | live}, {AF_INET, live}}, true},
        {"IPv6 only", {{AF_PACKET, live}, {AF_INET6, live | IFF_BROADCAST}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(anyReachableInterface(c.entries), c.reachable);
    }
}

TEST(Reachability, AnUpRunningInterfaceOtherThanTheLoopbackWithAnAddressCounts) {
    NW_REQUIRE_AVAILABLE(nw::testing::missingProgram("ip", "iproute2"));
    const auto r = nw::testing::runPython(R"(
import fcntl, json, socket, struct, subprocess
IFF_UP, IFF_LOOPBACK, IFF_RUNNING, SIOCGIFFLAGS = 0x1, 0x8, 0x40, 0x8913
listing = json.loads(subprocess.run(["ip", "-j", "addr"], capture_output=True, text=True, check=True).stdout)
addressed = {i["ifname"] for i in listing if any(a.get("family") in ("inet", "inet6") for a in i.get("addr_info", []))}
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
found = False
for _, name in socket.if_nameindex():
    flags = struct.unpack("16sH", fcntl.ioctl(s.fileno(), SIOCGIFFLAGS, struct.pack("16sH", name.encode(), 0)))[1]
    if flags & IFF_UP and flags & IFF_RUNNING and not flags & IFF_LOOPBACK and name in addressed:
        found = True
print("yes" if found else "no")
)");
    // Checked before the answer is compared, so that a script that broke shows its own error text
    // and not a false mismatch.
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Python's print ends the line, hence the newline in both expected words.
    EXPECT_EQ(InterfaceReachability().isReachable() ? "yes\n" : "no\n", r.out);
    EXPECT_EQ(defaultReachability()->isReachable(), InterfaceReachability().isReachable());
}

}  // namespace
}  // namespace nw::audiolib::soundcloud
