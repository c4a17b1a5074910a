// The thin-out of repeated controller, program, pitch-bend and RPN values.
#include <gtest/gtest.h>

#include "Arrangio/styleconv/ThinOut.h"

using namespace Arrangio::styleconv;

namespace {

struct E {
    std::uint8_t status, ch, d1, d2;
};

// Builds a track (one event per tick), thins it and returns the surviving
// events' ticks.
std::vector<std::uint64_t> survivors(const std::vector<E>& events, bool initialSetup, bool allCC = true) {
    CTrk track;
    std::uint64_t t = 0;
    for (const E& x : events) {
        auto* e = new CEvnt;
        e->setStatus(x.status);
        e->setCh(x.ch);
        e->setPost(x.d1, x.d2);
        e->setTime(t++);
        if (x.status == 0xFF) e->setMetaType(0x06);
        track.pushBackEvent(e);
    }
    ThinOutTables tables;
    EXPECT_EQ(tables.thinoutSameEvent(&track, initialSetup, allCC), 0u);
    std::vector<std::uint64_t> kept;
    for (const auto& e : track.getEvntList()) kept.push_back(e->getTime());
    return kept;
}

using Ticks = std::vector<std::uint64_t>;

}  // namespace

TEST(ThinOut, WithoutInitialSetupOnlyRepeatsGo) {
    EXPECT_EQ(survivors({{0xB0, 0, 7, 100}, {0xB0, 0, 7, 100}, {0xB0, 1, 7, 100}, {0xFF, 0, 0, 0}, {0xB0, 0, 7, 100},
                         {0xB0, 0, 7, 90}, {0x90, 0, 60, 100}, {0x90, 0, 60, 100}},
                        false),
              (Ticks{0, 2, 3, 5, 6, 7}));
    // The first program and bend of a channel stay; repeats go.
    EXPECT_EQ(survivors({{0xC0, 0, 0, 0}, {0xC0, 0, 0, 0}, {0xE0, 0, 0, 64}, {0xE0, 0, 0, 64}, {0xE0, 0, 1, 64}}, false),
              (Ticks{0, 2, 4}));
}

TEST(ThinOut, WithInitialSetupTheSetupValuesAreInForce) {
    EXPECT_EQ(survivors({{0xB0, 0, 7, 100}, {0xB0, 0, 7, 90}, {0xB0, 0, 10, 64}, {0xB0, 9, 0, 127}, {0xB0, 0, 0, 127}},
                        true),
              (Ticks{1, 4})) << "volume 100, pan 64 and the drum channel's bank 127 are in force";
    EXPECT_EQ(survivors({{0xE0, 0, 0, 64}, {0xC0, 0, 0, 0}, {0xE0, 0, 1, 64}}, true), (Ticks{2}));
    // A bank change makes the same program stay.
    EXPECT_EQ(survivors({{0xB0, 0, 0, 1}, {0xC0, 0, 0, 0}, {0xC0, 0, 0, 0}}, true), (Ticks{0, 1}));
}

TEST(ThinOut, RpnDataEntriesAgainstTheValuesInForce) {
    // RPN 0/0 (bend range) is 0x0200 in force: data entry 2 goes, 12 stays, a
    // second 12 goes. Selectors stay only before an effective data entry.
    EXPECT_EQ(survivors({{0xB0, 0, 101, 0}, {0xB0, 0, 100, 0}, {0xB0, 0, 6, 2}}, true), (Ticks{}));
    EXPECT_EQ(survivors({{0xB0, 0, 101, 0}, {0xB0, 0, 100, 0}, {0xB0, 0, 6, 12}, {0xB0, 0, 6, 12}}, true),
              (Ticks{0, 1, 2}));
    // A selector pair followed by another pair before any data entry goes.
    EXPECT_EQ(survivors({{0xB0, 0, 101, 0}, {0xB0, 0, 100, 1}, {0xB0, 0, 101, 0}, {0xB0, 0, 100, 0}, {0xB0, 0, 6, 12}},
                        true),
              (Ticks{2, 3, 4}));
    // A selector of 127 (the null parameter) is in force already.
    EXPECT_EQ(survivors({{0xB0, 0, 101, 127}, {0xB0, 0, 100, 127}, {0xB0, 0, 6, 12}}, true), (Ticks{}));
    // Data entry LSB counts only with all-controller output on.
    const std::vector<E> lsb = {{0xB0, 0, 101, 0}, {0xB0, 0, 100, 0}, {0xB0, 0, 38, 5}};
    EXPECT_EQ(survivors(lsb, true, true), (Ticks{0, 1, 2}));
    EXPECT_EQ(survivors(lsb, true, false), (Ticks{}));
    // NRPN: without the initial setup every first data entry is new.
    EXPECT_EQ(survivors({{0xB0, 0, 99, 1}, {0xB0, 0, 98, 8}, {0xB0, 0, 6, 64}, {0xB0, 0, 6, 64}}, false),
              (Ticks{0, 1, 2}));
}

TEST(ThinOut, BadBendEndsThePass) {
    EXPECT_EQ(survivors({{0xB0, 0, 7, 1}, {0xE0, 0, 0x80, 0}, {0xB0, 0, 7, 1}}, false), (Ticks{0, 1, 2}));
    ThinOutTables tables;
    EXPECT_EQ(tables.thinoutSameEvent(nullptr, false, false), 0x80000001u);
}
