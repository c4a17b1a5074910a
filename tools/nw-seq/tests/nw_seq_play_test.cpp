// nw-seq play, run as a program on a project built through the models and
// saved by the archiver: pattern sections switching on measures, song
// blocks with a loop, chain play, clock out, and phrase data that does not
// read, reported and kept.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <sstream>

#include "model/ModelArchive.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/testing/Process.h"
#include "platform/testing/TestHome.h"

namespace nw::model {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Appends the value most significant byte first, the order MIDI file chunk lengths use: 1000
// becomes 00 00 03 E8, whatever the host's own byte order.
void be32(Bytes& b, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<std::uint8_t>(v >> s));
}

// Writes a MIDI variable-length quantity. The seven-bit groups come out of the value lowest first,
// so they are collected in tmp and then emitted backwards; every byte but the last one sent
// carries 0x80. 240 is stored in tmp as 70, 81 and sent as 81 70. Five bytes hold any 32-bit
// value, and zero still gives one byte.
void varLen(Bytes& b, std::uint32_t v) {
    std::uint8_t tmp[5];
    int n = 0;
    tmp[n++] = v & 0x7F;
    while ((v >>= 7) != 0) tmp[n++] = static_cast<std::uint8_t>(0x80 | (v & 0x7F));
    while (n > 0) b.push_back(tmp[--n]);
}

// A format-0 file at 480 per quarter: one note per beat from `first`, each a
// quarter of a beat long (120 ticks at 240 per quarter).
Bytes oneNotePerBeat(std::uint8_t first, int count, std::uint8_t channel = 0) {
    Bytes track;
    const auto on = static_cast<std::uint8_t>(0x90 | channel), off = static_cast<std::uint8_t>(0x80 | channel);
    for (int i = 0; i < count; ++i) {
        // Delta times count from the previous event, so 240 ticks of rest plus 240 ticks of sound
        // put the note-ons 480 apart, which is one beat. The first note has no rest before it and
        // starts at tick 0.
        varLen(track, i == 0 ? 0 : 240);
        track.insert(track.end(), {on, static_cast<std::uint8_t>(first + i), 100});
        varLen(track, 240);
        track.insert(track.end(), {off, static_cast<std::uint8_t>(first + i), 0});
    }
    varLen(track, 0);
    track.insert(track.end(), {0xFF, 0x2F, 0x00});
    // The header states six bytes of content: format 0, one track, and 0x01E0, which is 480 ticks
    // per quarter. The track's length must follow its "MTrk" tag, so the track is built first and
    // measured here.
    Bytes smf = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k'};
    be32(smf, static_cast<std::uint32_t>(track.size()));
    smf.insert(smf.end(), track.begin(), track.end());
    return smf;
}

// A header and a track chunk that claims more bytes than the file holds.
const Bytes kTruncated = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0,
                          'M', 'T', 'r', 'k', 0, 0, 0x03, 0xE8, 0x00, 0x90, 60, 100};

// One sounding note as the program printed it; the channel counts from 0.
struct Note {
    long cycle;
    int channel, key;
};

// The output of one run, sorted by destination. The vectors keep the order of the printed lines,
// which the comparison between tone generator and port relies on.
struct Capture {
    std::vector<Note> notes;                        // tone generator note-ons
    std::vector<std::pair<long, Bytes>> tg, port;   // every message
    std::vector<std::string> failures;
};

// Turns printed lines into a Capture. A line is either a failure, kept whole so that tests can
// match its prefix, or a cycle number, a destination and the message bytes in hex. Any destination
// other than "tg" is filed under port. A line of another shape makes std::stol throw, which fails
// the test.
Capture parse(const std::string& out) {
    Capture c;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        std::istringstream l(line);
        std::string first, where;
        l >> first;
        if (first == "fail") {
            c.failures.push_back(line);
            continue;
        }
        l >> where;
        Bytes m;
        for (std::string hex; l >> hex;) m.push_back(static_cast<std::uint8_t>(std::stoul(hex, nullptr, 16)));
        const long cycle = std::stol(first);
        (where == "tg" ? c.tg : c.port).emplace_back(cycle, m);
        // A note-on with velocity 0 ends a note, so it is left out of notes but stays in tg, where
        // the test of note lengths looks for it.
        if (where == "tg" && m.size() == 3 && (m[0] & 0xF0) == 0x90 && m[2] > 0)
            c.notes.push_back({cycle, m[0] & 0x0F, m[1]});
    }
    return c;
}

std::vector<Note> onChannel(const Capture& c, int channel) {
    std::vector<Note> out;
    for (const Note& n : c.notes)
        if (n.channel == channel) out.push_back(n);
    return out;
}

// Cycles per tick at 120 bpm, 240 per quarter, 256-frame cycles at 44.1 kHz.
constexpr double kCyclesPerTick = 91.875 / 256.0;

// A 4/4 project at 120 bpm, 32 beats long, whose sections 0 and 1 are 16
// beats long over C major.
std::shared_ptr<Project> fourFourProject() {
    // Gives each test its own project with no phrases added, so a test can set slots without
    // touching another's data. The two sections alone get a length and a chord here.
    auto project = std::make_shared<Project>();
    project->defaultSetting();
    CommonModel& common = *project->commonModel();
    common.setTempo(120);
    common.setCommonTimeSig(17);  // 4/4
    common.setSongLength(32);
    for (int s : {0, 1}) {
        SectionModel& section = *project->section(static_cast<std::size_t>(s));
        section.setSectionLength(16);
        // Starts from the default chord list and replaces only its first entry, a valid chord at
        // time 0, so the list keeps its default size and the section has one harmony from its
        // beginning.
        plist::Array chords = SectionModel::defaultSectionChords();
        plist::Dictionary c = defaultSectionChord(0);
        c["isValid"] = plist::Value(1);
        c["root"] = plist::Value(0);
        c["type"] = plist::Value(0);
        c["time"] = plist::Value(0.0);
        chords[0] = plist::Value(c);
        section.setSectionChords(chords);
    }
    return project;
}

// Fills one pattern slot and marks it valid. The length is 16 beats whatever the data holds,
// matching the section length, so a 16-note phrase fills the section exactly. Slot 0 is heard as
// part 0 of section 0 and slot 8 as part 0 of section 1.
void setPhrase(Project& project, int slot, const Bytes& data) {
    PhraseModel& p = *project.phrase(static_cast<std::size_t>(slot));
    p.setIsValid(true);
    p.setPhraseLength(16);
    p.setSmfData(plist::Data(data.begin(), data.end()));
}

// Returns void because the fatal ASSERT macros need it. They leave this function only, so a caller
// goes on after a failed save, though the test is already marked failed.
void saveProject(const std::shared_ptr<Project>& project, const std::string& path) {
    foundation::ArchiveError error = foundation::ArchiveError::None;
    const auto bytes = archivedModelData(std::shared_ptr<const Project>(project), &error);
    ASSERT_TRUE(bytes);
    std::string why;
    ASSERT_TRUE(foundation::writeFileAtomically(path, *bytes, &why)) << why;
}

// Builds one project file for the whole suite and runs the program on it. The tests write under
// other names in the same home, so the shared file stays as it was set up and the tests do not
// depend on their order.
class NwSeqPlay : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        home = new nw::testing::TestHome;
        registerModelArchiveClasses();
        auto project = fourFourProject();
        auto phrase = [&](int slot, const Bytes& data) { setPhrase(*project, slot, data); };
        phrase(0, oneNotePerBeat(60, 16));
        phrase(8, oneNotePerBeat(80, 16));
        phrase(1, kTruncated);
        // Fills one song block. Start and length are in beats, as is the song length of 32, while
        // the data itself stays in MIDI ticks.
        auto block = [&](int b, std::int64_t part, double start, double length, bool loop, const Bytes& data) {
            SongPhraseModel& m = *project->songPhrase(static_cast<std::size_t>(b));
            m.setIsValid(true);
            m.setTrackNumber(part);
            m.setStartPosition(start);
            m.setSongPhLength(length);
            m.setLoopSwitch(loop);
            m.setSmfData(plist::Data(data.begin(), data.end()));
        };
        // Blocks 0 and 1 lie end to end on part 2, over beats 0 to 8 and 8 to 16. Block 2 loops
        // four beats on part 3 from beat 4. Block 3 holds the truncated data on part 4, so that a
        // song phrase fails to read as well as the pattern phrase in slot 1.
        block(0, 2, 0, 8, false, oneNotePerBeat(40, 8));
        block(1, 2, 8, 8, false, oneNotePerBeat(50, 8));
        block(2, 3, 4, 4, true, oneNotePerBeat(30, 4));
        block(3, 4, 0, 8, false, kTruncated);
        saveProject(project, file());
    }
    static void TearDownTestSuite() {
        delete home;
        home = nullptr;
    }
    static std::string file() { return (home->tmp() / "song.nwv1").string(); }
    // Puts the options common to most runs before the test's own. The source render is chosen
    // because the expected keys are written as they stand in the files.
    static nw::testing::ProcessResult play(std::vector<std::string> args) {
        std::vector<std::string> argv{NW_SEQ_BIN, "play", file(), "--render", "source"};
        argv.insert(argv.end(), args.begin(), args.end());
        return nw::testing::runProcess(argv);
    }
    // Static because GoogleTest makes a new fixture object for each test, while this home must
    // last from suite set-up to tear-down.
    static inline nw::testing::TestHome* home = nullptr;
};

// The notes' keys and, relative to the first, their ticks as the cycles show them.
void expectNotes(const std::vector<Note>& got, const std::vector<std::pair<int, long>>& keyAndTick, const char* name) {
    // Accepts extra notes after the expected ones; a test that wants an exact count compares the
    // sizes itself. The assertion also keeps the indexing below in range.
    ASSERT_GE(got.size(), keyAndTick.size()) << name;
    for (std::size_t i = 0; i < keyAndTick.size(); ++i) {
        EXPECT_EQ(got[i].key, keyAndTick[i].first) << name << " note " << i;
        // Measuring from the first note removes any delay before playback starts, and rounding
        // does not add up from note to note. A beat of 240 ticks is 86.13 cycles, so a whole cycle
        // number can only match within the tolerance of one.
        const double want = static_cast<double>(keyAndTick[i].second - keyAndTick[0].second) * kCyclesPerTick;
        EXPECT_LE(std::fabs(static_cast<double>(got[i].cycle - got[0].cycle) - want), 1.0) << name << " note " << i;
    }
}

TEST_F(NwSeqPlay, SectionsSwitchOnTheNextMeasureAndThePortGetsTheSameMessages) {
    const auto r = play({"--seconds", "12", "--at", "0", "section=0", "--at", "0", "start", "--at", "1440", "section=1"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Capture c = parse(r.out);
    // The request at tick 1440 falls inside the second measure, 960 to 1920, so it takes effect at
    // 1920, which is beat 8. Section 1 joins at the same beat of its loop and starts with key 88,
    // not 80. At tick 3840 the 16 beats are over and it begins again at 80. Twelve seconds hold 24
    // beats, hence 24 notes.
    std::vector<std::pair<int, long>> want;
    for (int i = 0; i < 8; ++i) want.emplace_back(60 + i, i * 240);
    for (int i = 8; i < 16; ++i) want.emplace_back(80 + i, i * 240);
    for (int i = 0; i < 8; ++i) want.emplace_back(80 + i, 3840 + i * 240);
    const std::vector<Note> ch0 = onChannel(c, 0);
    expectNotes(ch0, want, "channel 0");
    EXPECT_EQ(ch0.size(), want.size());
    // Nothing on the parts without a phrase in the section.
    for (int ch = 1; ch < 16; ++ch) EXPECT_TRUE(onChannel(c, ch).empty()) << ch;
    // Each note ends as 90 kk 00, 120 ticks later.
    for (const Note& n : ch0) {
        // Takes the first matching note end after the note-on. 120 ticks are 43.07 cycles, and the
        // result is checked against end() before it is read.
        const auto off = std::find_if(c.tg.begin(), c.tg.end(), [&](const auto& m) {
            return m.first > n.cycle && m.second == Bytes{0x90, static_cast<std::uint8_t>(n.key), 0};
        });
        ASSERT_NE(off, c.tg.end()) << n.key;
        EXPECT_LE(std::fabs(static_cast<double>(off->first - n.cycle) - 120 * kCyclesPerTick), 1.0) << n.key;
    }
    // The port gets the same channel messages, in order.
    std::vector<Bytes> tgChannel, portChannel;
    // Status bytes from 0xF0 up are system messages. The port also carries clock and active
    // sensing, so both lists keep channel messages only, and the comparison is of bytes and order,
    // not of cycles.
    for (const auto& [cycle, m] : c.tg)
        if (!m.empty() && m[0] < 0xF0) tgChannel.push_back(m);
    for (const auto& [cycle, m] : c.port)
        if (!m.empty() && m[0] < 0xF0) portChannel.push_back(m);
    EXPECT_EQ(portChannel, tgChannel);
}

// Part 0 has a phrase in sections 0 (keys 60..75, one a beat) and 1 (keys
// 80..95). A requested section takes over at the next bar line; until then the
// playing phrase keeps sounding, however often the request changes. So the
// note of beat b is the phrase of the last request made before b's measure
// began, at b's place in the 16-beat loop.
TEST_F(NwSeqPlay, SectionRequestsWithinAMeasureLeaveTheOldPhraseSoundingToTheBarLine) {
    struct Request {
        // In sequencer ticks, 240 per quarter, as the --at option takes them; a 4/4 measure is
        // 960.
        long tick;
        int section;
    };
    struct Case {
        const char* name;
        std::vector<Request> requests;  // after section 0 at tick 0
    };
    std::vector<Case> cases = {
        {"away and back", {{168, 1}, {305, 0}}},
        {"twice away within a measure", {{168, 1}, {305, 1}, {1100, 0}}},
        {"away and back twice within a measure", {{100, 1}, {300, 0}, {500, 1}, {700, 0}}},
        {"twice away, then back", {{200, 1}, {1100, 1}, {1300, 0}, {1500, 1}, {1700, 0}}},
        {"away, back, away across bars", {{100, 1}, {500, 0}, {1000, 1}, {2100, 0}, {2500, 1}, {2700, 0}}},
    };
    // Thirty at random, none near a bar line (a request on the line itself
    // takes effect at once, and the cycles cannot place it that finely).
    std::mt19937 random(39);
    // The seed is fixed and the generator's raw output is used with %, not a library distribution,
    // whose results may differ between implementations. So the same thirty requests are made on
    // every platform.
    Case thirty{"thirty at random", {}};
    long tick = 0;
    for (int i = 0; i < 30; ++i) {
        tick += 40 + static_cast<long>(random() % 400);
        // Moves a request away from a bar line. 970 is 10 past the line and becomes 1000; 1900 is
        // 940 into its measure and becomes 1960, 40 into the next. Ticks only grow, so the
        // requests stay in time order, and each ends 30 to 930 ticks into a measure.
        if (tick % 960 < 30) tick += 30;
        if (tick % 960 > 930) tick += 60;
        thirty.requests.push_back({tick, static_cast<int>(random() % 2)});
    }
    cases.push_back(thirty);
    for (const Case& k : cases) {
        // Covers the measure of the last request and the one after it, where that request must be
        // heard. A last tick of 1100 gives 1 + 2 measures, or 12 beats. These take 6 seconds at
        // two beats a second, and one more second leaves room for the final note.
        const long lastTick = k.requests.back().tick;
        const int beats = static_cast<int>(lastTick / 960 + 2) * 4;
        // With chain play off, a section repeats when its 16 beats are over instead of passing to
        // the next, which the b % 16 below depends on.
        std::vector<std::string> args{"--seconds", std::to_string(beats / 2 + 1), "--at", "0", "chain=off",
                                      "--at", "0", "section=0", "--at", "0", "start"};
        for (const Request& q : k.requests) {
            args.insert(args.end(), {"--at", std::to_string(q.tick), "section=" + std::to_string(q.section)});
        }
        const auto r = play(args);
        ASSERT_EQ(r.exitCode, 0) << k.name << ": " << r.err;
        std::vector<std::pair<int, long>> want;
        // The division b / 4 drops the beat within the measure, so (b / 4) * 960 is the tick of
        // its bar line, and the last request before that line wins. With requests {168, 1}, {305,
        // 1}, {1100, 0}, beats 4 to 7 give keys 84 to 87 from section 1, and beat 8, whose measure
        // starts at 1920, is back at 68.
        for (int b = 0; b < beats; ++b) {
            int section = 0;
            for (const Request& q : k.requests)
                if (q.tick < (b / 4) * 960) section = q.section;
            want.emplace_back((section == 0 ? 60 : 80) + b % 16, b * 240);
        }
        const std::vector<Note> ch0 = onChannel(parse(r.out), 0);
        expectNotes(ch0, want, k.name);
    }
}

// Under the harmonised render a phrase is its part's, whatever channel its
// file used: on channels 1, 2 and 16 it sounds alike, on the part's channel.
// The source render drops what the harmonised one drops, so it must agree.
TEST_F(NwSeqPlay, APhraseOnAnyChannelSoundsOnItsPartsChannel) {
    for (const bool source : {false, true}) {
        std::vector<std::vector<int>> keys;
        for (const std::uint8_t channel : {0, 1, 15}) {
            // Needs its own project file for each channel, and a run without the source option, so
            // it uses neither the shared file nor the play helper.
            auto project = fourFourProject();
            setPhrase(*project, 0, oneNotePerBeat(60, 16, channel));
            const std::string path = (home->tmp() / ("channel" + std::to_string(channel) + ".nwv1")).string();
            saveProject(project, path);
            std::vector<std::string> argv{NW_SEQ_BIN, "play", path, "--seconds", "8"};
            if (source) argv.insert(argv.end(), {"--render", "source"});
            argv.insert(argv.end(), {"--at", "0", "section=0", "--at", "0", "start"});
            const auto r = nw::testing::runProcess(argv);
            ASSERT_EQ(r.exitCode, 0) << r.err;
            const Capture c = parse(r.out);
            std::vector<int> got;
            for (const Note& n : onChannel(c, 0)) got.push_back(n.key);
            // Equal counts mean that no note sounded on any channel but 0.
            EXPECT_EQ(c.notes.size(), got.size()) << "channel " << int{channel} << (source ? " source" : "");
            keys.push_back(got);
        }
        // Without this check, three silent runs would compare as equal and pass. Eight seconds at
        // 120 bpm are the phrase's 16 beats.
        EXPECT_GE(keys[0].size(), 16u) << (source ? "source" : "harmonised");
        EXPECT_EQ(keys[1], keys[0]) << (source ? "source" : "harmonised");
        EXPECT_EQ(keys[2], keys[0]) << (source ? "source" : "harmonised");
    }
}

TEST_F(NwSeqPlay, SongBlocksPlayTheirPartsAndALoopRunsToTheSongsEnd) {
    // Seventeen seconds are 34 beats, two more than the song, so a loop that ran on past beat 32
    // would show up as extra notes.
    const auto r = play({"--seconds", "17", "--at", "0", "song=2,3", "--at", "0", "start"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Capture c = parse(r.out);
    std::vector<std::pair<int, long>> two, three;
    for (int i = 0; i < 8; ++i) two.emplace_back(40 + i, i * 240);
    for (int i = 0; i < 8; ++i) two.emplace_back(50 + i, (8 + i) * 240);
    // The four-beat loop runs from beat 4 to the song's end, giving 28 notes whose keys go round
    // 30 to 33.
    for (int beat = 4; beat < 32; ++beat) three.emplace_back(30 + (beat - 4) % 4, beat * 240);
    const auto ch2 = onChannel(c, 2), ch3 = onChannel(c, 3);
    expectNotes(ch2, two, "channel 2");
    EXPECT_EQ(ch2.size(), two.size());
    expectNotes(ch3, three, "channel 3");
    EXPECT_EQ(ch3.size(), three.size());  // nothing from beat 32
    // A fatal failure inside expectNotes does not end this test, so the lists are checked again
    // before their first elements are used.
    ASSERT_FALSE(ch2.empty());
    ASSERT_FALSE(ch3.empty());
    // The checks above are relative within one channel. This one ties the two parts together: part
    // 3 enters four beats, or 344.5 cycles, after part 2.
    EXPECT_LE(std::fabs(static_cast<double>(ch3[0].cycle - ch2[0].cycle) - 960 * kCyclesPerTick), 1.0);
    EXPECT_TRUE(onChannel(c, 0).empty());
}

TEST_F(NwSeqPlay, ChainPlayMovesToTheNextSectionAtItsEndAndStopsAfterTheLast) {
    // The two sections last 32 beats, 7680 ticks or 16 seconds. The extra second shows whether
    // anything sounds after the last one.
    const auto r = play({"--seconds", "17", "--at", "0", "chain=on", "--at", "0", "section=0", "--at", "0", "start"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Capture c = parse(r.out);
    std::vector<std::pair<int, long>> want;
    for (int i = 0; i < 16; ++i) want.emplace_back(60 + i, i * 240);
    for (int i = 0; i < 16; ++i) want.emplace_back(80 + i, 3840 + i * 240);
    const auto ch0 = onChannel(c, 0);
    expectNotes(ch0, want, "chain");
    EXPECT_EQ(ch0.size(), want.size());  // silence from 7680
}

TEST_F(NwSeqPlay, ClockOutSendsOneClockPerTenTicksAndActiveSensingEvery32Cycles) {
    struct Case {
        const char* clock;
        bool expectClock;
    };
    for (const Case k : {Case{"clock=on", true}, Case{"clock=off", false}}) {
        const auto r = play({"--seconds", "3", "--at", "0", k.clock, "--at", "0", "section=0", "--at", "0", "start"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const Capture c = parse(r.out);
        std::vector<long> clocks, sensing;
        for (const auto& [cycle, m] : c.port) {
            if (m == Bytes{0xF8}) clocks.push_back(cycle);
            if (m == Bytes{0xFE}) sensing.push_back(cycle);
        }
        // Three seconds are 516 whole cycles, about 1438 ticks, so some 144 clocks are expected.
        const long cycles = static_cast<long>(3.0 / (256.0 / 44100.0));
        if (k.expectClock) {
            // The song ran the whole time: its ticks are the cycles' ticks.
            const double ticks = static_cast<double>(cycles) / kCyclesPerTick;
            EXPECT_NEAR(static_cast<double>(clocks.size()), ticks / 10, 1.5) << k.clock;
        } else {
            EXPECT_TRUE(clocks.empty()) << k.clock;
        }
        // Makes sure there are intervals to compare, since the loop below would pass on an empty
        // list. About 16 messages fit in the run.
        ASSERT_GE(sensing.size(), 10u) << k.clock;
        for (std::size_t i = 1; i < sensing.size(); ++i) EXPECT_EQ(sensing[i] - sensing[i - 1], 32) << k.clock;
    }
}

TEST_F(NwSeqPlay, PhraseDataThatDoesNotReadIsReportedNotPlayedAndKept) {
    const std::string saved = (home->tmp() / "after.nwv1").string();
    const auto r = play({"--seconds", "1", "--save", saved, "--at", "0", "section=0", "--at", "0", "start"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Capture c = parse(r.out);
    ASSERT_EQ(c.failures.size(), 2u) << r.out.substr(0, 400);
    // The two numbers tell a pattern slot (0) from a song block (1) and give its index. The
    // trailing space keeps index 1 from matching 10.
    EXPECT_EQ(c.failures[0].rfind("fail 0 1 ", 0), 0u) << c.failures[0];
    EXPECT_EQ(c.failures[1].rfind("fail 1 3 ", 0), 0u) << c.failures[1];
    EXPECT_TRUE(onChannel(c, 1).empty());
    EXPECT_TRUE(onChannel(c, 4).empty());
    std::ifstream in(saved, std::ios::binary);
    // The extra parentheses around the first iterator stop this from being parsed as a function
    // declaration.
    const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    foundation::ArchiveError error = foundation::ArchiveError::None;
    const auto project = unarchiveModelData<Project>(bytes, &error);
    ASSERT_TRUE(project);
    // Loading and saving must return unreadable data byte for byte, so a phrase that cannot be
    // played is not lost. The readable phrase in slot 0 is compared in the same way.
    const plist::Data truncated(kTruncated.begin(), kTruncated.end());
    ASSERT_TRUE(project->phrase(1)->smfData());
    EXPECT_EQ(*project->phrase(1)->smfData(), truncated);
    ASSERT_TRUE(project->songPhrase(3)->smfData());
    EXPECT_EQ(*project->songPhrase(3)->smfData(), truncated);
    ASSERT_TRUE(project->phrase(0)->smfData());
    const Bytes slot0 = oneNotePerBeat(60, 16);
    EXPECT_EQ(*project->phrase(0)->smfData(), plist::Data(slot0.begin(), slot0.end()));
}

TEST_F(NwSeqPlay, AFileThatDoesNotDecodeFailsWithOneLine) {
    const std::string bad = (home->tmp() / "bad.nwv1").string();
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // program opens the file.
    std::ofstream(bad) << "not a project";
    const auto r = nw::testing::runProcess({NW_SEQ_BIN, "play", bad});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.empty());
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find("bad.nwv1"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace nw::model
