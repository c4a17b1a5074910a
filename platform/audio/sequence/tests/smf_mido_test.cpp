// Standard MIDI Files against python3-mido: files mido writes read into the
// notes, controls, metas and SysEx mido sees (notes paired first in first
// out), and our writer's output of them reads in mido as the same events at
// 480 ticks per quarter, chunk 0 the tempo track.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "platform/audio/sequence/MusicSequence.h"
#include "platform/testing/Bytes.h"
#include "platform/testing/Process.h"
#include "platform/testing/TestHome.h"

namespace audio = nw::platform::audio;

namespace {

// The script is run in two ways: "make" writes a file and prints what it holds, and "describe"
// prints the same kind of text for a file that is already there.
const std::string kOracle = std::string(NW_TEST_SOURCE_DIR) + "/support/smf_oracle.py";

// Two lowercase digits per byte. The buffer's third place is for the null that snprintf adds.
std::string hex(const std::vector<std::uint8_t>& data) {
    std::string s;
    char b[3];
    for (std::uint8_t v : data) {
        std::snprintf(b, sizeof b, "%02x", v);
        s += b;
    }
    return s;
}

// Six decimals always put a point in the text, and that point is what makes expectSameEvents
// compare the word as a number.
std::string beats(double b) {
    char s[32];
    std::snprintf(s, sizeof s, "%.6f", b);
    return s;
}

// The same description the oracle prints, from our sequence (the header line aside).
std::vector<std::string> describe(const audio::MusicSequence& seq) {
    // Tempo lines carry no track number and give microseconds per quarter: 120 bpm is 60000000 /
    // 120, written as 500000.
    std::vector<std::string> out;
    for (const audio::MusicEvent& e : seq.tempoTrack().events())
        if (const auto* t = e.tempo()) out.push_back("tempo " + beats(e.beat) + " " + std::to_string(std::lround(60e6 / t->bpm)));
    for (std::size_t k = 0; k < seq.trackCount(); ++k) {
        const std::string K = std::to_string(k);
        for (const audio::MusicEvent& e : seq.trackAtIndex(k)->events()) {
            if (const auto* n = e.note()) {
                out.push_back(K + " note " + std::to_string(n->channel) + " " + std::to_string(n->note) + " " +
                              std::to_string(n->velocity) + " " + beats(e.beat) + " " + beats(n->duration));
            } else if (const auto* c = e.channelMessage()) {
                // Statuses 0xC0 and 0xD0 carry one data byte, so the second is printed as 0
                // whatever data2 holds.
                const bool one = (c->status & 0xF0) == 0xC0 || (c->status & 0xF0) == 0xD0;
                out.push_back(K + " control " + std::to_string(c->status) + " " + std::to_string(c->data1) + " " +
                              std::to_string(one ? 0 : c->data2) + " " + beats(e.beat));
            } else if (const auto* m = std::get_if<audio::MetaEvent>(&e.payload); m && m->metaType == 0x06) {
                // Of the metas, type 0x06 alone gets a line; a track's other metas print nothing
                // here.
                out.push_back(K + " meta 06 " + hex(m->data) + " " + beats(e.beat));
            } else if (const auto* x = std::get_if<audio::SysexEvent>(&e.payload)) {
                // mido gives SysEx data without the closing F7, so it is taken off a copy. Data
                // that does not end in F7 stays whole.
                auto data = x->data;
                if (!data.empty() && data.back() == 0xF7) data.pop_back();
                out.push_back(K + " sysex " + hex(data) + " " + beats(e.beat));
            }
        }
    }
    return out;
}

// Empty lines are dropped, so the newline at the end of the output adds no event.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        if (!l.empty()) out.push_back(l);
    return out;
}

// Both sorted; numbers with a decimal point compare within 1e-5 beats (our
// durations are single precision).
void expectSameEvents(std::vector<std::string> ours, std::vector<std::string> theirs) {
    // Sorting takes the order of events out of the comparison, so two events on one beat may come
    // in either order. It sorts as text, with 10.000000 before 2.000000, which serves because both
    // lists are sorted alike.
    std::sort(ours.begin(), ours.end());
    std::sort(theirs.begin(), theirs.end());
    // Equal sizes are needed before the loop, which indexes both lists with one counter. A failed
    // ASSERT leaves this helper only; the calling test goes on.
    ASSERT_EQ(ours.size(), theirs.size()) << ::testing::PrintToString(ours) << "\nvs\n" << ::testing::PrintToString(theirs);
    for (std::size_t i = 0; i < ours.size(); ++i) {
        std::istringstream a(ours[i]), b(theirs[i]);
        std::string x, y;
        while (a >> x) {
            ASSERT_TRUE(static_cast<bool>(b >> y)) << ours[i] << " vs " << theirs[i];
            // Both words need a point to be compared as numbers. Track, channel, key and status
            // numbers have none and must match exactly.
            if (x.find('.') != std::string::npos && y.find('.') != std::string::npos)
                EXPECT_NEAR(std::stod(x), std::stod(y), 1e-5) << ours[i] << " vs " << theirs[i];
            else
                EXPECT_EQ(x, y) << ours[i] << " vs " << theirs[i];
        }
        // The loop ends with our words, so this catches a line of theirs that has more.
        EXPECT_FALSE(static_cast<bool>(b >> y)) << ours[i] << " vs " << theirs[i];
    }
}

// The third member changes the argument given to the script, not the format: Case{1, 480, true}
// passes "1s", yet its header must still say format 1.
struct Case {
    int format;
    int division;
    bool oneTrack = false;  // format 1 with one track chunk, mido's default
    std::string formatArgument() const { return oneTrack ? "1s" : std::to_string(format); }
};

class SmfMido : public ::testing::TestWithParam<Case> {};

}  // namespace

TEST_P(SmfMido, FilesMidoWritesReadAndOurOutputReadsBackInMido) {
    NW_REQUIRE_PYTHON("mido");
    nw::testing::TestHome home;
    const Case c = GetParam();
    const auto in = home.tmp() / "mido.mid", out = home.tmp() / "ours.mid";
    const auto made = nw::testing::runProcess(
        {nw::testing::systemPython(), kOracle, "make", c.formatArgument(), std::to_string(c.division), in.string()});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    auto expected = lines(made.out);
    // The header is checked here and then removed, since describe() makes no such line and the
    // sizes would differ by one.
    ASSERT_EQ(expected.front(), "header " + std::to_string(c.format) + " " + std::to_string(c.division));
    expected.erase(expected.begin());
    // The fixture's variety must be there, or the comparison proves little.
    ASSERT_GE(std::count_if(expected.begin(), expected.end(), [](const std::string& l) { return l.find(" note ") != std::string::npos; }), 8);

    audio::MusicSequence seq;
    ASSERT_EQ(seq.loadSmfData(nw::testing::readFile(in)), audio::kSequenceNoErr);
    // A lone track of a format-1 file is the music, with its tempo.
    ASSERT_EQ(seq.trackCount(), c.format == 0 || c.oneTrack ? 1u : 2u);
    std::vector<std::string> theirs;
    // describe() prints no "tempochannel" line, so these are left out here. Comparing rfind(...,
    // 0) with 0 tests for a prefix.
    std::copy_if(expected.begin(), expected.end(), std::back_inserter(theirs),
                 [](const std::string& l) { return l.rfind("tempochannel", 0) != 0; });
    expectSameEvents(describe(seq), theirs);

    std::vector<std::uint8_t> written;
    // No division is passed, so the default of 480 applies even to files made at 96. Each tick of
    // 96 is exactly 5 of 480 (tick 7 becomes tick 35), so rounding in the writer loses nothing.
    ASSERT_EQ(seq.smfData(written), audio::kSequenceNoErr);
    nw::testing::writeFile(out, written);
    const auto back = nw::testing::runProcess({nw::testing::systemPython(), kOracle, "describe", out.string()});
    ASSERT_EQ(back.exitCode, 0) << back.err;
    auto got = lines(back.out);
    ASSERT_FALSE(got.empty());
    // The writer puts out format 1 whatever was loaded, so this holds for the format-0 cases too.
    EXPECT_EQ(got.front(), "header 1 480");
    got.erase(got.begin());
    EXPECT_NE(std::find(got.begin(), got.end(), "tempochannel 0"), got.end());
    std::erase_if(got, [](const std::string& l) { return l.rfind("tempochannel", 0) == 0; });
    // The file read back is held against what mido first made, not against describe(seq), so the
    // whole round trip is judged by mido alone.
    expectSameEvents(got, theirs);
}

INSTANTIATE_TEST_SUITE_P(FormatsAndDivisions, SmfMido,
                         ::testing::Values(Case{0, 96}, Case{0, 480}, Case{1, 96}, Case{1, 480},
                                           Case{1, 480, true}),
                         [](const auto& info) {
                             // Test names must be unique: without the "_oneTrack" ending, the two
                             // format-1 cases at 480 would both be called format1_division480.
                             return "format" + std::to_string(info.param.format) + "_division" +
                                    std::to_string(info.param.division) + (info.param.oneTrack ? "_oneTrack" : "");
                         });
