// From a new project to one that plays and exports, as the README shows:
// nw-project new, nw-project put-phrase with a file python3-mido writes,
// nw-seq play and nw-seq export, the export read back by mido.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/testing/Process.h"
#include "platform/testing/TestHome.h"
#include "support/MidoReading.h"

namespace nw::sequencer {
namespace {

// Writes a C major scale, one note a beat, half a beat long, at 480 per
// quarter: LAYOUT "0" one format-0 track; "1" one format-1 track (mido's
// default file); "1+" a conductor track and two music tracks, the odd notes
// on the second channel.
const char* kWriteScale = R"(
import sys, mido
layout, path = sys.argv[1], sys.argv[2]
keys = [60, 62, 64, 65, 67, 69, 71, 72]
def notes(indices, channel):
    t, now = mido.MidiTrack(), 0
    for i in indices:
        t.append(mido.Message('note_on', channel=channel, note=keys[i], velocity=100, time=i * 480 - now))
        t.append(mido.Message('note_off', channel=channel, note=keys[i], velocity=0, time=240))
        now = i * 480 + 240
    return t
f = mido.MidiFile(type=0 if layout == '0' else 1, ticks_per_beat=480)
if layout == '1+':
    f.tracks.append(mido.MidiTrack([mido.MetaMessage('set_tempo', tempo=500000)]))
    f.tracks.append(notes(range(0, 8, 2), 0))
    f.tracks.append(notes(range(1, 8, 2), 1))
else:
    f.tracks.append(notes(range(8), 0))
f.save(path)
)";

nw::testing::ProcessResult run(std::vector<std::string> argv) { return nw::testing::runProcess(argv); }

TEST(NwSeqNewProject, APutPhrasePlaysAndExportsItsNotesWhateverTheFilesLayout) {
    NW_REQUIRE_PYTHON("mido");
    for (const char* layout : {"0", "1", "1+"}) {
        SCOPED_TRACE(layout);
        nw::testing::TestHome home;
        const auto project = (home.tmp() / "song.nwv1").string(), mid = (home.tmp() / "scale.mid").string(),
                   out = (home.tmp() / "out.mid").string();
        const auto wrote = nw::testing::runPython(kWriteScale, {layout, mid});
        ASSERT_EQ(wrote.exitCode, 0) << wrote.err;
        ASSERT_EQ(run({NW_PROJECT_BIN, "new", project}).exitCode, 0);
        const auto put = run({NW_PROJECT_BIN, "put-phrase", project, "0", "0", mid});
        ASSERT_EQ(put.exitCode, 0) << put.err;

        // Played: part 0's channel gets the scale, one note a beat.
        const auto played = run({NW_SEQ_BIN, "play", project, "--seconds", "4", "--at", "0", "section=0", "--at", "0",
                                 "start"});
        ASSERT_EQ(played.exitCode, 0) << played.err;
        std::vector<int> keys;
        std::vector<long> cycles;
        std::istringstream lines(played.out);
        for (std::string line; std::getline(lines, line);) {
            std::istringstream l(line);
            long cycle = 0;
            std::string where;
            unsigned status = 0, key = 0, velocity = 0;
            if (!(l >> cycle >> where >> std::hex >> status >> key >> velocity) || where != "tg") continue;
            if (status != 0x90 || velocity == 0) continue;
            keys.push_back(static_cast<int>(key));
            cycles.push_back(cycle);
        }
        EXPECT_EQ(keys, (std::vector<int>{60, 62, 64, 65, 67, 69, 71, 72}));
        // A beat at 120 bpm is 0.5 s: 86.1 cycles of 256 frames at 44.1 kHz.
        for (std::size_t i = 1; i < cycles.size(); ++i) EXPECT_NEAR(cycles[i] - cycles[i - 1], 86.1, 1.0) << i;

        // Exported for device 0: the same notes at 480 per quarter.
        const auto exported = run({NW_SEQ_BIN, "export", project, "pattern", "0", out});
        ASSERT_EQ(exported.exitCode, 0) << exported.err;
        std::vector<std::string> notes;
        for (const std::string& l : test::midoChannelLines(out))
            if (l.rfind("0 note ", 0) == 0) notes.push_back(l.substr(7));
        ASSERT_GE(notes.size(), 8u);
        const std::vector<std::string> scale = {"60 0",    "62 480",  "64 960",  "65 1440",
                                                "67 1920", "69 2400", "71 2880", "72 3360"};
        EXPECT_EQ(std::vector<std::string>(notes.begin(), notes.begin() + 8), scale);
    }
}

}  // namespace
}  // namespace nw::sequencer
