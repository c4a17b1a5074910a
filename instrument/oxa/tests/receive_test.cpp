// The blocking receive on the manual clock: time-outs as counts of empty
// checks, the instrument's abort, arrivals that start the check at once, and
// a receive path that does not allocate.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "instrument/oxa/MidiModuleCtrl.h"
#include "instrument/oxa/OxaModuleBridge.h"
#include "instrument/oxa/OxaModuleState.h"
#include "instrument/oxa/OxaResult.h"
#include "instrument/oxa/OxaTransaction.h"
#include "platform/testing/Bytes.h"
#include "instrument/oxa/testing/OxaHub.h"
#include "instrument/oxa/testing/WaitDriver.h"

namespace {
thread_local bool tCounting = false;
std::atomic<int> gAllocations{0};
}  // namespace

// Counts allocations on threads that ask; malloc and free underneath, so the
// pairs match whatever the compiler can see.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    if (tCounting) ++gAllocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace nw::instrument::oxa {
namespace {

using nw::testing::Bytes;
using nw::testing::hexBytes;
using testing::makeDevice;
using testing::runWait;

class ReceiveTest : public testing::OxaHubTest {
protected:
    ReceiveTest() {
        device = midi.addDevice(makeDevice("Instrument", 1, 1));
        hub.resetupMidiPorts();
        MidiModuleCtrl::instance();
        OxaModuleBridge::instance().clearMidiRcvData();
        OxaModuleBridge::instance().clearMidiRcvCancel();
    }
    void in(const Bytes& b) { midi.inject(midi.source(device), b); }
    coremidi::MIDIDeviceRef device = 0;
};

TEST_F(ReceiveTest, AWaitWithNoMessageTimesOutByCountingChecks) {
    struct Case {
        std::uint32_t timeout;
        double endsAt, step;
    };
    for (Case c : {Case{1000, 1.0, 0.0625}, Case{0, 0.5, 0.0625}, Case{1200, 1.5, 0.0625}, Case{70000, 70.0, 0.5}}) {
        const auto out = runWait(clock, c.timeout, c.endsAt + 5, {}, c.step);
        EXPECT_EQ(out.status, static_cast<std::int32_t>(kOxaNoReply)) << c.timeout;
        EXPECT_DOUBLE_EQ(out.endedAfter, c.endsAt) << c.timeout;
    }
}

TEST_F(ReceiveTest, AnArrivalIsHandedOverAtOnceAndADroppedOneCountsAsACheck) {
    const Bytes reply = hexBytes("F0 43 50 00 05 7F 01 00 F7");
    auto out = runWait(clock, 5000, 10, [&](double t) {
        if (t > 0.18 && t < 0.19) in(reply);  // at 3/16 s
    });
    EXPECT_EQ(out.status, 1);
    EXPECT_EQ(out.message, reply);
    EXPECT_DOUBLE_EQ(out.endedAfter, 0.1875);
    // A mode reply class is dropped, and its arrival is an empty check: with
    // time-out 1000 the wait ends at the first tick.
    out = runWait(clock, 1000, 10, [&](double t) {
        if (t > 0.12 && t < 0.13) in(hexBytes("F0 43 50 00 00 03 02 F7"));
    });
    EXPECT_EQ(out.status, static_cast<std::int32_t>(kOxaNoReply));
    EXPECT_DOUBLE_EQ(out.endedAfter, 0.5);
}

TEST_F(ReceiveTest, TheInstrumentsAbortEndsTheNextWaitWithCancelled) {
    in(hexBytes("F0 43 51 00 00 04 02 F7"));
    EXPECT_TRUE(OxaModuleBridge::instance().isMidiRcvCancel());
    auto out = runWait(clock, 5000, 10);
    EXPECT_EQ(out.status, static_cast<std::int32_t>(kOxaCancelled));
    EXPECT_DOUBLE_EQ(out.endedAfter, 0.5);
    // Foreign manufacturers and the dropped classes are not stored; an
    // identity reply nobody claimed is.
    OxaModuleBridge::instance().clearMidiRcvCancel();
    for (const char* hex : {"F0 41 10 42 12 40 00 7F 00 41 F7", "F0 43 50 00 00 03 02 F7", "F0 43 50 04 00 00 42 F7",
                            "F0 43 50 04 00 05 7F F7"}) {
        in(hexBytes(hex));
    }
    EXPECT_FALSE(OxaModuleBridge::instance().isMidiRcvDt());
    in(hexBytes("F0 7E 7F 06 02 43 00 00 00 00 F7"));
    std::uint32_t n = 0;
    const std::uint8_t* p = OxaModuleBridge::instance().getMidiRcvData(&n);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Bytes(p, p + n), hexBytes("F0 7E 7F 06 02 43 00 00 00 00 F7"));
}

TEST_F(ReceiveTest, AnAnnouncedReplyTimeOutIsStoredWithinSixteenBits) {
    // Support information with a reply time-out of 70 000 ms (7 bits a byte).
    std::uint8_t payload[43] = {};
    payload[4] = 0;  // no four-byte groups: P = 5
    const std::uint32_t t = 70000;
    payload[5 + 29] = (t >> 21) & 0x7F;
    payload[5 + 30] = (t >> 14) & 0x7F;
    payload[5 + 31] = (t >> 7) & 0x7F;
    payload[5 + 32] = t & 0x7F;
    ASSERT_TRUE(oxaParseSupportInfo(payload, sizeof payload));
    EXPECT_EQ(oxaTransaction().replyTimeout, 65535u);
}

TEST_F(ReceiveTest, AWaitAskedOnTheMainThreadEndsAtOnce) {
    std::int32_t status = 0;
    std::uint32_t size = 7;
    in(hexBytes("F0 43 50 00 05 7F 01 00 F7"));
    EXPECT_EQ(MidiModuleCtrl::instance().reqMidiRcv(1000, &status, &size), nullptr);
    EXPECT_EQ(status, static_cast<std::int32_t>(kOxaNoReply));
    EXPECT_EQ(size, 0u);
    EXPECT_TRUE(OxaModuleBridge::instance().isMidiRcvDt());  // the reply stays for a worker
}

TEST_F(ReceiveTest, StoringAndTakingDoNotAllocate) {
    const Bytes msg(250, 0x33);
    Bytes m = msg;
    m[0] = 0xF0;
    m[1] = 0x43;
    MidiModuleCtrl& ctrl = MidiModuleCtrl::instance();
    OxaModuleBridge& bridge = OxaModuleBridge::instance();
    gAllocations = 0;
    tCounting = true;
    for (int i = 0; i < 100; ++i) {
        ctrl.notificationMidiRcvOxaDt(m.data(), static_cast<std::uint16_t>(m.size()));
        std::uint32_t n = 0;
        const std::uint8_t* p = bridge.getMidiRcvData(&n);
        if (p == nullptr || n != m.size()) ADD_FAILURE() << "lost message " << i;
    }
    tCounting = false;
    EXPECT_EQ(gAllocations.load(), 0);
}

}  // namespace
}  // namespace nw::instrument::oxa
