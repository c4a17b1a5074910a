// The finished track's notes that end in the tick they start: dropped when
// nothing else sounds the key, and an older note's end moved before the
// stroke that sounds its key again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Arrangio/styleconv/bouncer/StyleBounceCore.h"

using namespace Arrangio::styleconv;

namespace {

// One channel event with the channel packed into the low four bits of status, as in a MIDI stream.
// after() takes the byte apart because CEvnt keeps the two separately: 0x92 becomes status 0x90 on
// channel 2.
struct E {
    std::uint64_t tick;
    std::uint8_t status, key, velocity;
};

// "tick status key velocity" per surviving event, in track order.
std::vector<std::string> after(const std::vector<E>& events) {
    CTrk track;
    for (const E& x : events) {
        auto* e = new CEvnt;
        e->setStatus(std::uint8_t(x.status & 0xF0));
        e->setCh(std::uint8_t(x.status & 0x0F));
        e->setPost(x.key, x.velocity);
        e->setTime(x.tick);
        track.pushBackEvent(e);
    }
    // The result is a status code, not a count of dropped notes, so 0 is expected even when notes
    // were removed.
    EXPECT_EQ(removeZeroLengthNotes(&track), 0u);
    std::vector<std::string> out;
    for (const auto& e : track.getEvntList()) {
        char line[40];
        // Status and channel are joined again, so a line reads like its input row. The longest
        // line, with a 20-digit tick, takes 31 characters and fits the buffer.
        std::snprintf(line, sizeof line, "%llu %02X %u %u", static_cast<unsigned long long>(e->getTime()),
                      unsigned(e->getStatus() | e->getCh()), unsigned(e->post(0)), unsigned(e->post(1)));
        out.push_back(line);
    }
    return out;
}

using Lines = std::vector<std::string>;

}  // namespace

TEST(ZeroLengthNotes, DroppedOrReordered) {
    // Order within a tick matters. In the older-note row key 60 sounds from 0 and is struck again
    // at 4; the end at 4 closes the first note, so it moves ahead of that stroke, and the end at 8
    // closes the second. With nothing sounding before, the same stroke and end would both go.
    const struct {
        const char* name;
        std::vector<E> events;
        Lines expected;
    } cases[] = {
        {"a stroke ended in its tick goes, end and all",
         {{0, 0x90, 60, 100}, {0, 0x80, 60, 0}, {0, 0x90, 62, 100}, {5, 0x80, 62, 0}},
         {"0 90 62 100", "5 80 62 0"}},
        {"a note-on of velocity 0 is an end too",
         {{3, 0x92, 40, 90}, {3, 0x92, 40, 0}}, {}},
        {"an end before the stroke in one tick is a re-strike and stays",
         {{0, 0x90, 60, 100}, {4, 0x80, 60, 0}, {4, 0x90, 60, 100}, {8, 0x80, 60, 0}},
         {"0 90 60 100", "4 80 60 0", "4 90 60 100", "8 80 60 0"}},
        {"with an older note sounding the end is the older one's and goes first",
         {{0, 0x90, 60, 100}, {4, 0x90, 60, 90}, {4, 0x80, 60, 0}, {8, 0x80, 60, 0}},
         {"0 90 60 100", "4 80 60 0", "4 90 60 90", "8 80 60 0"}},
        {"other keys and channels in the same tick are left alone",
         {{0, 0x90, 60, 100}, {0, 0x91, 60, 100}, {0, 0x90, 61, 100}, {0, 0x80, 60, 0}, {6, 0x81, 60, 0},
          {6, 0x80, 61, 0}},
         {"0 91 60 100", "0 90 61 100", "6 81 60 0", "6 80 61 0"}},
        {"two strokes and one end in one tick: the latest stroke goes",
         {{2, 0x90, 50, 80}, {2, 0x90, 50, 90}, {2, 0x80, 50, 0}, {9, 0x80, 50, 0}},
         {"2 90 50 80", "9 80 50 0"}},
        {"a note one tick long stays, and a stray end stays",
         {{0, 0x90, 60, 100}, {1, 0x80, 60, 0}, {1, 0x80, 70, 0}},
         {"0 90 60 100", "1 80 60 0", "1 80 70 0"}},
    };
    for (const auto& c : cases) EXPECT_EQ(after(c.events), c.expected) << c.name;
    EXPECT_EQ(removeZeroLengthNotes(nullptr), 0x80000001u);
}
