// LoopRemix on a two-measure 4/4 phrase with a note at every step start
// (key 60 + step, gate 30 ticks) and a controller just before its end; and the
// expanded roll rows against their written form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <tuple>

#include "sequencer/LoopRemix.h"
#include "sequencer/SequenceTool.h"

namespace audio = nw::platform::audio;
using nw::sequencer::LoopRemix;
using nw::sequencer::LoopRemixInfo;
using nw::sequencer::SequenceTool;
namespace seq = nw::sequencer;

namespace {

using Note = std::tuple<std::uint32_t, int, int, int>;  // tick, key, velocity, gate

// The 32 notes and one controller make the 33 events that are counted later to show that the
// source is left alone. At 240 ticks a beat, a step of 0.25 beats is 60 ticks and a gate of 30
// ticks is 0.125 beats.
audio::MusicTrack fixture() {
    audio::MusicTrack t;
    for (int m = 0; m < 2; ++m)
        for (int s = 0; s < 16; ++s)
            t.add(m * 4.0 + s * 0.25, audio::MidiNoteMessage{0, static_cast<std::uint8_t>(60 + s), 100, 0, 30.0f / 240.0f});
    // The last note ends at beat 7.875, so this event stands alone behind the notes but still
    // inside the phrase length of 8 beats.
    t.add(7.998, audio::MidiChannelMessage{0xB0, 7, 90});
    t.setLength(8.0);
    return t;
}

// `others` starts with the events that the conversion left out, the track's count less the
// converted count, and grows by one for each converted event that is not a note. A result of 0
// therefore means that the track holds nothing but notes.
std::vector<Note> notesOf(const audio::MusicTrack& t, int* others) {
    std::vector<seq::SongEventRef> events;
    SequenceTool::songEventsFromMusicTrack(events, t);
    std::vector<Note> out;
    *others = static_cast<int>(t.eventCount()) - static_cast<int>(events.size());
    for (const auto& e : events) {
        if (e->eventType() != seq::kSongEventNoteOn) {
            ++*others;
            continue;
        }
        const auto& n = static_cast<const seq::SongEventNoteOn&>(*e);
        out.emplace_back(n.positionTick(), n.note(), n.velocity(), n.gateTimeTickLength());
    }
    // Sorted by tick, then key, velocity and gate, so the comparison does not depend on the order
    // in which events with equal ticks were added.
    std::sort(out.begin(), out.end());
    return out;
}

// Notes per measure from a rule on each step: nothing when the rule gives key < 0.
std::vector<Note> expected(const std::function<Note(int measure, int step)>& rule,
                           const std::vector<Note>& extra = {}) {
    // `extra` takes notes that no rule on steps can give, such as those of a roll. They are sorted
    // in with the others because the lists are compared element by element.
    std::vector<Note> out = extra;
    for (int m = 0; m < 2; ++m)
        for (int s = 0; s < 16; ++s) {
            Note n = rule(m, s);
            if (std::get<1>(n) >= 0) out.push_back(n);
        }
    std::sort(out.begin(), out.end());
    return out;
}

// For example, step 14 of measure 1 is 960 + 840 = 1800, where the second roll of variation 32
// begins.
std::uint32_t tickOf(int m, int s) { return static_cast<std::uint32_t>(m * 960 + s * 60); }
Note plain(int m, int s) { return {tickOf(m, s), 60 + s, 100, 30}; }

}  // namespace

TEST(LoopRemix, TypesVariationsAndSwitches) {
    std::array<bool, 16> all;
    all.fill(true);
    std::array<bool, 16> firstOnly = all;
    // The index is the measure. With entry 1 off, measure 1 keeps its source notes while measure 0
    // is still remixed.
    firstOnly[1] = false;
    struct Case {
        const char* what;
        int type, variation;
        std::array<bool, 16> positions;
        double length;
        std::vector<Note> notes;
    };
    // A rule gives the key of the step that is heard: 52 + s at step 10 is 62, the key of step 2.
    // A gate of 30 at 44 percent is 13.2 ticks, stored as 13. The roll begins at tick 840, the
    // start of step 14, and sounds key 72, that of step 12, every 30 ticks.
    const Case cases[] = {
        {"type 15 variation 0: every step plays step 0", 15, 0, all, 8.0,
         expected([](int m, int s) { return Note{tickOf(m, s), 60, 100, 30}; })},
        {"type 0 variation 1: steps 10-15 take steps 2-7", 0, 1, all, 8.0,
         expected([](int m, int s) { return s < 10 ? plain(m, s) : Note{tickOf(m, s), 52 + s, 100, 30}; })},
        {"type 0 variation 16: the last eighth is silent", 0, 16, all, 8.0,
         expected([](int m, int s) { return s < 14 ? plain(m, s) : Note{0, -1, 0, 0}; })},
        {"type 0 variation 31: every gate at 44 percent", 0, 31, all, 8.0,
         // (its source row moves steps 10-15 to 2-7 as well)
         expected([](int m, int s) { return Note{tickOf(m, s), s < 10 ? 60 + s : 52 + s, 100, 13}; })},
        {"type 0 variation 32: a roll of step 12 over the last eighth", 0, 32, all, 8.0,
         expected([](int m, int s) { return s < 14 ? plain(m, s) : Note{0, -1, 0, 0}; },
                  {{840, 72, 40, 30}, {870, 72, 50, 30}, {900, 72, 40, 30}, {930, 72, 50, 30},
                   {1800, 72, 40, 30}, {1830, 72, 50, 30}, {1860, 72, 40, 30}, {1890, 72, 50, 30}})},
        {"measure 1 switched off", 15, 0, firstOnly, 8.0,
         expected([](int m, int s) { return m == 1 ? plain(m, s) : Note{tickOf(m, s), 60, 100, 30}; })},
        {"a phrase shorter than a measure", 0, 0, all, 3.0, {}},
        {"no usable length", 0, 0, all, std::nan(""), {}},
    };
    const audio::MusicTrack source = fixture();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoopRemixInfo info;
        info.type = static_cast<std::int8_t>(c.type);
        info.variation = static_cast<std::int8_t>(c.variation);
        info.length = c.length;
        info.measureLength = 4.0;
        info.positions = c.positions;
        audio::MusicTrack dest;
        // An old event that has to go even when the result is empty. A phrase of 3 beats in
        // measures of 4 and a NaN length both answer 0 and leave the destination with no events.
        dest.add(0.0, audio::MidiChannelMessage{0xB0, 1, 1});
        ASSERT_EQ(LoopRemix::loopRemixWithInfo(info, source, dest), 0);
        int others = 0;
        EXPECT_EQ(notesOf(dest, &others), c.notes);
        EXPECT_EQ(others, 0);  // the controller at 7.998 and the old contents are gone
        EXPECT_EQ(source.eventCount(), 33u);
    }
}

TEST(LoopRemix, OutOfRangeTypeOrVariationLeavesTheDestination) {
    // The values lie next to the limits: type 15 is accepted in the test above, 16 is not. They
    // all fit in an int8, so the casts below do not change them.
    const std::pair<int, int> cases[] = {{16, 0}, {0, 96}, {0, -1}, {-1, 0}};
    const audio::MusicTrack source = fixture();
    for (auto [type, variation] : cases) {
        LoopRemixInfo info;
        info.type = static_cast<std::int8_t>(type);
        info.variation = static_cast<std::int8_t>(variation);
        info.length = 8.0;
        info.positions.fill(true);
        audio::MusicTrack dest;
        // This event must survive. A refused call may not clear the destination first, unlike a
        // remix that succeeds with an empty result.
        dest.add(1.0, audio::MidiChannelMessage{0xB0, 1, 1});
        EXPECT_EQ(LoopRemix::loopRemixWithInfo(info, source, dest), -10853) << type << " " << variation;
        ASSERT_EQ(dest.eventCount(), 1u);
        EXPECT_EQ(dest.events()[0].beat, 1.0);
    }
}

TEST(LoopRemix, RollRowsAsWritten) {
    namespace lr = nw::sequencer::loopremix;
    constexpr std::uint8_t C = lr::kRollContinues, N = lr::kRollNone;
    // A row divides the measure into 64 sub-steps, four to a step, so sub-step 56 is the start of
    // step 14. Each is 15 ticks long, which makes the runs of 2 in variation 32 the 30-tick notes
    // of the roll case above.
    struct Row {
        int variation;
        std::vector<std::tuple<int, std::uint8_t, std::uint8_t>> set;  // sub-step, source, velocity at run start
    };
    std::vector<Row> rows;
    // 32: 56-63 in runs of 2 from step 12, 40 50 40 50.
    rows.push_back({32, {{56, 12, 40}, {57, C, 0}, {58, 12, 50}, {59, C, 0}, {60, 12, 40}, {61, C, 0}, {62, 12, 50}, {63, C, 0}}});
    // 41: 32-39 from step 4 by ones (40..85); 40-61 from step 14 (25..63 by 2, 65, 70); 62-63 from step 14 at 85.
    {
        Row r{41, {}};
        const std::uint8_t first[] = {40, 45, 50, 55, 60, 65, 70, 85};
        for (int j = 0; j < 8; ++j) r.set.emplace_back(32 + j, 4, first[j]);
        // Covers sub-steps 40 to 59; the last velocity is 25 + 2 * 19 = 63.
        for (int j = 0; j < 20; ++j) r.set.emplace_back(40 + j, 14, static_cast<std::uint8_t>(25 + 2 * j));
        r.set.emplace_back(60, 14, 65);
        r.set.emplace_back(61, 14, 70);
        r.set.emplace_back(62, 14, 85);
        r.set.emplace_back(63, C, 0);
        rows.push_back(r);
    }
    // 45: runs of 1 at velocity 90 over eight ranges.
    {
        Row r{45, {}};
        // Each range starts at four times its step number, as 28 = 4 * 7, so these steps are each
        // split into four strokes of their own notes.
        const std::pair<int, int> ranges[] = {{8, 2}, {16, 4}, {28, 7}, {36, 9}, {44, 11}, {52, 13}, {56, 14}, {60, 15}};
        for (auto [from, step] : ranges)
            for (int j = 0; j < 4; ++j) r.set.emplace_back(from + j, static_cast<std::uint8_t>(step), 90);
        rows.push_back(r);
    }
    // 95: 56-59 from step 10 at 127, 60-63 from step 11 at 108.
    rows.push_back({95, {{56, 10, 127}, {57, C, 0}, {58, C, 0}, {59, C, 0}, {60, 11, 108}, {61, C, 0}, {62, C, 0}, {63, C, 0}}});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.variation);
        // Starting from "no roll" and velocity 0 makes the comparison cover all 64 sub-steps: a
        // stray entry outside the listed ones fails too.
        std::array<std::uint8_t, 64> source, velocity;
        source.fill(N);
        velocity.fill(0);
        for (auto [j, s, v] : row.set) {
            source[j] = s;
            velocity[j] = v;
        }
        const auto& got = lr::rollRows(row.variation);
        EXPECT_EQ(got.source, source);
        EXPECT_EQ(got.velocity, velocity);
    }
    // A variation with no runs has none.
    const auto& none = lr::rollRows(50);
    EXPECT_TRUE(std::all_of(none.source.begin(), none.source.end(), [](std::uint8_t s) { return s == 255; }));
}
