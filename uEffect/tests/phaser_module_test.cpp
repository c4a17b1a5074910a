// The phaser on the recording host.
#include <gtest/gtest.h>

#include "support/ModuleChecks.h"
#include "uEffect/frame/up_modules.h"
#include "uEffect/testing/RecordingHost.h"

namespace keff::up {
namespace {

using testing::HostCall;
using testing::RecordingHost;

int16_t coef(const RecordingHost& h, int s) { return h.coefficients()[static_cast<std::size_t>(s)]; }

// The selected stage outputs (left, right) of the image.
std::pair<int, int> selected(const RecordingHost& h) {
    // Each side has ten select words, and a valid image has one nonzero word on each side. Any
    // total but two returns -1, -1, and two on the same side leave the other at -1; no case
    // expects either, so both fail.
    int left = -1, right = -1, count = 0;
    for (int i = 0; i < 10; ++i) {
        if (coef(h, 0x18 + i) != 0) left = i, ++count;
        if (coef(h, 0x22 + i) != 0) right = i, ++count;
    }
    return count == 2 ? std::pair{left, right} : std::pair{-1, -1};
}

// In variant 0 settings below 5 give the same pair as 4, and 23 the same as 22. Setting 13 has
// brought the left side down to stage 0 with the right still at 9; 14 moves the right to 0 and
// starts the left again at 8. The other variants tested have both sides on the same stage.
TEST(PhaserModule, StageSettingsOutsideTheRangeTakeTheEndRows) {
    struct Case {
        int variant;
        uint16_t stages;
        int left, right;
    } cases[] = {{0, 0, 9, 9},  {0, 4, 9, 9},  {0, 5, 8, 9},   {0, 13, 0, 9}, {0, 14, 8, 0}, {0, 22, 0, 0},
                 {0, 23, 0, 0}, {3, 40, 0, 0}, {1, 0, 8, 8},   {1, 3, 8, 8},  {1, 4, 7, 7},  {1, 11, 0, 0},
                 {2, 12, 0, 0}};
    for (const Case& c : cases) {
        RecordingHost host(PhaserModule, c.variant);
        host.start();
        host.set(10, c.stages);
        EXPECT_EQ(selected(host), (std::pair{c.left, c.right})) << c.variant << " " << c.stages;
    }
}

// With parameter 1 at 127, the first word grows by 258 for each step of parameter 2: 127 gives
// 32766 and 100 gives 25800. The stereo variant's second word takes 242 a step, so 100 gives
// 24200. Each has a partner that fills it up to 32767, which is why 32766 leaves 1.
TEST(PhaserModule, ManualAndDepth) {
    RecordingHost host(PhaserModule, 0);
    host.setStartParam(2, 127);
    host.setStartParam(1, 127);
    host.start();
    EXPECT_EQ(coef(host, 0x00), 32766);
    EXPECT_EQ(coef(host, 0x02), 1);
    host.set(2, 0);
    EXPECT_EQ(coef(host, 0x02), 32767);
    RecordingHost stereo(PhaserModule, 1);
    stereo.setStartParam(2, 100);
    stereo.setStartParam(1, 127);
    stereo.start();
    EXPECT_EQ(coef(stereo, 0x00), 25800);
    EXPECT_EQ(coef(stereo, 0x01), 24200);
    EXPECT_EQ(coef(stereo, 0x03), 32767 - 24200);
}

TEST(PhaserModule, MidGainZeroWritesNoMidWords) {
    for (int variant = 0; variant < 4; ++variant) {
        RecordingHost host(PhaserModule, variant);
        host.setStartExtra(3, 0);
        host.start();
        // Sending extras 2 to 4 again with their present values shows that none of the three
        // handlers writes the mid words while the gain is zero.
        for (int a = 2; a <= 4; ++a) host.setExtra(a, host.prm().extra[a]);
        // The log has not been cleared since start, so the writes of message 0 are searched too.
        for (const HostCall* c : test::callsOf(host, HostCall::Kind::Coefficients))
            for (const auto& [s, w] : c->pairs) EXPECT_FALSE(s >= 0x34 && s < 0x3E) << variant << " slot " << s;
        // A nonzero gain must write the words, which shows that the range searched above is the
        // right one.
        host.setExtra(3, 70);
        EXPECT_NE(coef(host, 0x34), 0);
    }
}

// Event 11 acts on variants 2 and 3 at any sync setting, without a restart. Event 12 restarts only
// with sync 1 and event 13 only with sync 2; with sync 0 neither does anything. Variants 0 and 1
// ignore all three.
TEST(PhaserModule, HostEventsActOnlyOnTheSyncedVariants) {
    for (int variant = 0; variant < 4; ++variant)
        for (uint16_t sync = 0; sync <= 2; ++sync)
            for (int event : {11, 12, 13}) {
                RecordingHost host(PhaserModule, variant);
                host.setStartParam(4, sync);
                host.start();
                // Start writes to the log as well, so it is emptied to leave only what the event
                // causes.
                host.clearLog();
                host.event(event);
                const bool synced = variant == 2 || variant == 3;
                const bool restart = synced && ((event == 12 && sync == 1) || (event == 13 && sync == 2));
                EXPECT_EQ(test::callsOf(host, HostCall::Kind::Restart).size(), restart ? 1u : 0u);
                const bool acts = synced && (event == 11 || restart);
                EXPECT_EQ(host.log().empty(), !acts) << variant << " " << sync << " " << event;
            }
}

TEST(PhaserModule, OutputPhaseInvertsTheLastWetWord) {
    RecordingHost host(PhaserModule, 0);
    host.setStartParam(11, 0);
    host.setStartParam(10, 8);
    host.start();
    const int16_t w = coef(host, 0x17);
    // The word has to be nonzero, or its negative would be the same word and the inversion could
    // not be seen.
    ASSERT_GT(w, 0);
    host.set(11, 1);
    EXPECT_EQ(coef(host, 0x17), -w);
    EXPECT_EQ(coef(host, 0x15), w);
    EXPECT_EQ(coef(host, 0x2E), 0x4000);  // 13 stages or fewer
    host.set(10, 20);
    EXPECT_EQ(coef(host, 0x30), 0x4000);
    // The 0x4000 word moves from one slot to the other with the stage count, and the old slot must
    // be cleared or both would stay selected.
    EXPECT_EQ(coef(host, 0x2E), 0);
}

}  // namespace
}  // namespace keff::up
