// The facade against the simulated instrument's TCP side on 127.0.0.1: the
// instrument parses every request with struct and logs "bad …" for any
// deviation, so these runs check the wire as an independent reader sees it.
#include <gtest/gtest.h>

#include <future>

#include "instrument/kfp/KfpModuleIf.h"
#include "platform/clock/Clock.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/testing/Bytes.h"
#include "platform/testing/InteractiveProcess.h"
#include "platform/testing/Process.h"
#include "platform/testing/TestHome.h"

namespace nw::instrument::kfp {
namespace {

using nw::testing::Bytes;

// Each test gets its own drive folder, manual clock and facade. start() is a separate call, not
// SetUp(), because each test passes its own faults. Members are destroyed in reverse order, so the
// facade and its controller go while the instrument process and the clock still exist.
struct SimKfpTest : ::testing::Test {
    nw::testing::TestHome home;
    std::filesystem::path drives = home.root() / "drives";
    std::unique_ptr<nw::testing::InteractiveProcess> sim;
    nw::platform::ManualClock clock;
    nw::platform::ScopedClock scoped{clock};
    KfpModuleCtrl ctrl;
    KfpModuleIf facade{ctrl};

    // Must come before run(): it launches the instrument and points the facade at it. Port 0 is
    // passed, so the real number is known only from a line the instrument prints.
    void start(std::vector<std::string> faults = {}) {
        std::vector<std::string> argv{nw::testing::systemPython(), NW_SIM_INSTRUMENT, "--drive", drives.string(),
                                      "--media", "3", "--kfp-port", "0"};
        for (const auto& f : faults) {
            argv.push_back("--fault");
            argv.push_back(f);
        }
        sim = std::make_unique<nw::testing::InteractiveProcess>(argv, 60.0);
        std::string port;
        ASSERT_TRUE(sim->waitForErrorLine(
            [&](const std::string& l) {
                // The prefix must start the line and is 9 characters long, so "kfp-port 40123"
                // gives "40123".
                if (l.rfind("kfp-port ", 0) != 0) return false;
                port = l.substr(9);
                return true;
            },
            20));
        nw::dispatch::markMainThread();
        facade.setIpAdr("127.0.0.1");
        facade.setPortNo(port);
    }
    // Runs a facade call on a worker while this (main) thread drains the main
    // queue, moving the clock on by the supervising timer's ticks.
    int run(const std::function<int()>& call) {
        // launch::async forces a real thread: a deferred call would never report ready, and the
        // loop would use up its ticks.
        auto f = std::async(std::launch::async, call);
        for (int tick = 0; tick < 40; ++tick) {
            if (nw::dispatch::runMainQueueUntil(
                    [&] { return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 0.3))
                return f.get();
            // Reached only when a round ends with the call still pending, so a call that finishes
            // in the first round sees no clock movement. 40 rounds of 10.0 add up to 400 at most.
            clock.advance(10.0);
        }
        ADD_FAILURE() << "the call did not end";
        return f.get();
    }
    std::vector<std::string> bad() {
        std::vector<std::string> out;
        for (const auto& l : sim->errorLines())
            if (l.rfind("bad", 0) == 0) out.push_back(l);
        return out;
    }
    std::uint64_t client() {
        std::uint64_t c = 0, k = 0;
        facade.getLastErr(c, k);
        return c;
    }
    std::uint64_t kfp() {
        std::uint64_t c = 0, k = 0;
        facade.getLastErr(c, k);
        return k;
    }
};

// The bytes run 7, 38, 69 and so on modulo 256: index 8 gives 255, index 9 wraps to 30. As 31 is
// odd, no value repeats within 256 bytes, so a lost or swapped byte shows in a comparison.
Bytes pattern(std::size_t n) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 31 + 7);
    return b;
}

TEST_F(SimKfpTest, PutFetchAndDatesRoundTrip) {
    NW_REQUIRE_PYTHON("mido");
    start();
    const Bytes data = pattern(50000);
    EXPECT_EQ(run([&] { return facade.sendFilDt(data, "C:\\SONG\\A.mid"); }), 1);
    // Read from disk without the facade, so that a put and a fetch with matching errors cannot
    // hide each other.
    EXPECT_EQ(nw::testing::readFile(drives / "2" / "SONG" / "A.mid"), data);
    std::optional<Bytes> got;
    EXPECT_EQ(run([&] { return facade.rcvFilDt("C:\\SONG\\A.mid", got); }), 1);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, data);
    // 29 February exists only in leap years, so a date path that drops or shifts that day would
    // not return the same string.
    EXPECT_EQ(run([&] { return facade.setFilDate("C:\\SONG\\A.mid", std::string("20240229123456")); }), 1);
    std::string date;
    EXPECT_EQ(run([&] { return facade.getFilDate("C:\\SONG\\A.mid", date); }), 1);
    EXPECT_EQ(date, "20240229123456");
    // A missing file: the instrument's error travels up.
    EXPECT_EQ(run([&] { return facade.rcvFilDt("C:\\SONG\\none.mid", got); }), -1);
    EXPECT_EQ(client(), 16u);
    EXPECT_EQ(kfp(), 0x41u);
    // Checked last, to cover the requests of the whole test.
    EXPECT_EQ(bad(), std::vector<std::string>{});
}

TEST_F(SimKfpTest, FaultsOfTheInstrument) {
    NW_REQUIRE_PYTHON("mido");
    // The number after @ counts puts and gets separately from 0, so the order of calls below
    // matters. Puts: B.mid is refused, B.mid again is closed, C.mid and D.mid go through. Gets:
    // C.mid is cut, D.mid trickles, C.mid has a negative size, then C.mid runs long. An added
    // transfer would shift the faults after it.
    start({"kfp-put:result=6@0", "kfp-put:close-before-reply@1", "kfp-get:close-after=30@0", "kfp-get:trickle@1",
           "kfp-get:negative-size@2", "kfp-get:long=40@3"});
    const Bytes big = pattern(1 << 20);
    // An error answer while a megabyte goes: sending stops, the result is kept, nothing stored.
    EXPECT_EQ(run([&] { return facade.sendFilDt(big, "C:\\SONG\\B.mid"); }), -1);
    EXPECT_EQ(client(), 16u);
    EXPECT_EQ(kfp(), 6u);
    EXPECT_FALSE(std::filesystem::exists(drives / "2" / "SONG" / "B.mid"));
    // A close before any reply byte.
    EXPECT_EQ(run([&] { return facade.sendFilDt(pattern(10), "C:\\SONG\\B.mid"); }), -1);
    EXPECT_EQ(client(), 10u);
    // Now a file to fetch.
    EXPECT_EQ(run([&] { return facade.sendFilDt(pattern(3000), "C:\\SONG\\C.mid"); }), 1);
    std::optional<Bytes> got;
    EXPECT_EQ(run([&] { return facade.rcvFilDt("C:\\SONG\\C.mid", got); }), -1) << "closed mid-get";
    EXPECT_EQ(kfp(), 8u);
    // A fetch that is cut short hands out no partial data and leaves no temporary file.
    EXPECT_FALSE(got.has_value());
    EXPECT_FALSE(std::filesystem::exists(facade.getTempFlPath()));
    EXPECT_EQ(run([&] { return facade.sendFilDt(pattern(30), "C:\\SONG\\D.mid"); }), 1);
    EXPECT_EQ(run([&] { return facade.rcvFilDt("C:\\SONG\\D.mid", got); }), 1) << "a byte at a time";
    // An empty optional compares unequal to a vector, so has_value() needs no check of its own.
    EXPECT_EQ(got, pattern(30));
    EXPECT_EQ(run([&] { return facade.rcvFilDt("C:\\SONG\\C.mid", got); }), -1) << "negative size";
    EXPECT_EQ(kfp(), 8u);
    EXPECT_EQ(run([&] { return facade.rcvFilDt("C:\\SONG\\C.mid", got); }), 1) << "more than announced " << client() << " " << kfp();
    // Surplus bytes must not reach the caller: the result is exactly the 3000 bytes stored.
    EXPECT_EQ(got, pattern(3000));
    EXPECT_EQ(bad(), std::vector<std::string>{});
}

}  // namespace
}  // namespace nw::instrument::kfp
