// The analysis bridge: refused sample rates keep the earlier analysis, the
// tempo of a tatum table, refused set-ups and what type 3 keeps, and a
// 150 s song at 120 bpm fed in whole hops across the first segment cut.
#include "analysis/bridge/HarvaIOSWrapper.h"
#include "analysis/tests/support/ModelFolder.h"
#include "analysis/tests/support/Signals.h"
#include "analysis/tests/support/Songs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

using namespace nw::analysis::testing;

namespace {

// The last argument overwrites a value that is already set. The variable belongs to the whole
// process and outlives the test that sets it.
void useBuiltModel() { ::setenv("NOTEWEAVE_RESOURCES", NW_RESOURCE_DIR, 1); }

// Records what the bridge reports, in order of arrival within each kind. The common call counter
// makes it possible to assert that nothing at all was reported.
struct Blocks {
    std::vector<std::pair<int, int>> beats, bars;
    std::vector<int> chords;
    std::vector<std::pair<double, int>> finished;
    int calls = 0;
};

// The callbacks hold a reference to the recorder, so it must exist for as long as the bridge can
// still report. Installing a second recorder replaces the callbacks of the first.
void install(HarvaIOSWrapper& bridge, Blocks& b) {
    bridge.setBeatUpdate([&b](int beat, int tatum, double, HarvaIOSWrapper&) {
        b.beats.emplace_back(beat, tatum);
        ++b.calls;
    });
    bridge.setBarlineUpdate([&b](int beat, int bar, double, HarvaIOSWrapper&) {
        b.bars.emplace_back(beat, bar);
        ++b.calls;
    });
    bridge.setChordUpdate([&b](int beat, int, int, int, int, double, HarvaIOSWrapper&) {
        b.chords.push_back(beat);
        ++b.calls;
    });
    bridge.setDidFinishAnalysis([&b](double tempo, int status, HarvaIOSWrapper&) {
        b.finished.emplace_back(tempo, status);
        ++b.calls;
    });
}

}  // namespace

TEST(AnalysisBridge, TempoOfATatumTable) {
    const struct {
        std::vector<int> tatums;
        double tempo;
    } cases[] = {
        {{0, 22050, 44100, 66150, 88200}, 120.0},
        {{}, 0.0},
        {{5000}, 0.0},
        {{-300, -100, 0, 22050, 44100}, 120.0},
        {{-300, -100}, 0.0},
        {{1000, 1000}, 0.0},
    };
    // Gaps of 22050 samples are 0.5 s, hence 120. Negative positions are left out first, so the
    // fourth table gives the same tempo and the fifth has nothing left. Fewer than two usable
    // tatums, or two at the same position, give 0 instead of a division by zero.
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(HarvaIOSWrapper::tempoOfTatums(c.tatums, 44100.0), c.tempo);
    EXPECT_EQ(HarvaIOSWrapper::timeOfSample(22050, 44100.0), 0.5);
    // Times before the start of the recording are raised to zero.
    EXPECT_EQ(HarvaIOSWrapper::timeOfSample(-22050, 44100.0), 0.0);
}

TEST(AnalysisBridge, RefusedRatesKeepTheAnalysisAndRefusedModelsCallNoBlock) {
    useBuiltModel();
    HarvaIOSWrapper bridge;
    Blocks blocks;
    install(bridge, blocks);
    EXPECT_EQ(bridge.samplingFrequency(), 0.0);
    ASSERT_TRUE(bridge.setUpAnalysisWithSampleFreq(44100, 2, 0, 0, 15));
    const std::vector<float> clicks = clickTrack(12.0, 120.0);
    ASSERT_TRUE(bridge.addData(clicks.data(), static_cast<unsigned>(clicks.size())));
    ASSERT_TRUE(bridge.endOfData());
    ASSERT_EQ(blocks.finished.size(), 1u);
    EXPECT_NEAR(blocks.finished[0].first, 120.0, 1.0);
    // This is a copy, taken so that the table can be compared after each refused set-up.
    const std::vector<int> table = bridge.tatumArray();
    ASSERT_GE(table.size(), 20u);
    EXPECT_DOUBLE_EQ(bridge.timeFromTatum(3), table[3] / 44100.0);
    EXPECT_EQ(bridge.beatFromTatum(7), 7);

    // A refused rate is turned down before anything is replaced: the table, the 44100 Hz rate and
    // an engine that accepts data all remain, even though the data had already been ended.
    for (std::uint16_t rate : {48000, 8000}) {
        EXPECT_FALSE(bridge.setUpAnalysisWithSampleFreq(rate, 2, 0, 0, 15)) << rate;
        EXPECT_EQ(bridge.tatumArray(), table) << rate;
        EXPECT_EQ(bridge.samplingFrequency(), 44100.0);
        EXPECT_TRUE(bridge.addData(clicks.data(), 180)) << "the engine is kept";
    }

    ModelFiles files = ModelFiles::make(2);
    // Taking one table out of an otherwise full set makes the model impossible to load at a rate
    // that is itself accepted.
    files.files.erase(tableName(1, 2));
    ModelFolder folder(files);
    Blocks none;
    install(bridge, none);
    // Unlike a refused rate, this failure does not keep the earlier analysis: the tatum table is
    // empty afterwards and data is no longer accepted. Clearing still succeeds in that state.
    EXPECT_FALSE(bridge.setUpAnalysisWithSampleFreq(44100, 2, 0, 0, 15));
    EXPECT_FALSE(bridge.addData(clicks.data(), static_cast<unsigned>(clicks.size())));
    EXPECT_FALSE(bridge.endOfData());
    EXPECT_EQ(none.calls, 0);
    EXPECT_TRUE(bridge.tatumArray().empty());
    EXPECT_TRUE(bridge.clearAnalysis());
}

TEST(AnalysisBridge, TypeThreeKeepsTheDefaultSegmentLength) {
    useBuiltModel();
    // A budget of 2 MB would cut after 3000 blocks (12.2 s); type 3 keeps
    // 22050 blocks (90 s), type 2 applies it.
    const std::vector<float> clicks = clickTrack(20.0, 120.0);
    // The 20 s track is 4900 blocks of 180 samples, past 3000 and well below 22050. Type 2
    // therefore reports its first segment while data is being fed, and type 3 reports nothing
    // before the end of the data.
    for (const auto& [type, reportsWhileFeeding] : {std::pair<int, bool>{3, false}, {2, true}}) {
        HarvaIOSWrapper bridge;
        Blocks blocks;
        install(bridge, blocks);
        ASSERT_TRUE(bridge.setUpAnalysisWithSampleFreq(44100, type, 0, 0, 2));
        ASSERT_TRUE(bridge.addData(clicks.data(), static_cast<unsigned>(clicks.size())));
        EXPECT_EQ(!blocks.beats.empty(), reportsWhileFeeding) << "type " << type;
        ASSERT_TRUE(bridge.endOfData());
        // However many segments were cut, the end of the analysis is reported once.
        EXPECT_EQ(blocks.finished.size(), 1u);
    }
}

TEST(AnalysisBridge, ASongAcrossTheFirstSegmentCut) {
    NW_REQUIRE_ORACLES(songPrograms(), songModules(), songFiles());
    useBuiltModel();
    TempDir dir;
    SongSpec spec;
    spec.bpm = 120;
    spec.bars = 75;  // 150 s
    // One chord per bar, as root and chord code: C major, A minor, F major and G seventh.
    spec.progression = {{{0, 0}}, {{9, 8}}, {{5, 0}}, {{7, 19}}};
    spec.programs = {0, 48};
    const std::string wav = dir.path("song.wav");
    ASSERT_EQ(renderSong(spec, wav, nullptr), "");
    int rate = 0;
    const std::vector<float> samples = readMono(wav, &rate);
    ASSERT_EQ(rate, 44100);
    ASSERT_GT(samples.size(), 150u * 44100u);

    HarvaIOSWrapper bridge;
    Blocks blocks;
    install(bridge, blocks);
    ASSERT_TRUE(bridge.setUpAnalysisWithSampleFreq(44100, 2, 0, 0, 15));
    int firstReportBlock = 0;
    // The division drops a remainder of fewer than 180 samples, so each call delivers exactly one
    // block and the count of calls is the count of blocks.
    const std::size_t hops = samples.size() / 180;
    for (std::size_t h = 0; h < hops; ++h) {
        ASSERT_TRUE(bridge.addData(samples.data() + h * 180, 180));
        // Zero means that nothing has been reported yet, so the block number is stored as h + 1
        // and only the first report sets it.
        if (!firstReportBlock && blocks.calls > 0) firstReportBlock = static_cast<int>(h + 1);
    }
    // 28256 is not a multiple of 3 and 28257 is, so the cut waits one more block. That is about
    // 115.3 s into the song.
    EXPECT_EQ(firstReportBlock, 28257) << "the bound of 28255 blocks is passed at 28256, cut at the next third";
    const std::size_t firstSegmentBeats = blocks.beats.size();
    // At two beats per second the first segment holds about 230 beats and the remaining 35 s about
    // 70. The two bounds leave room for beats missing at the ends.
    EXPECT_GT(firstSegmentBeats, 200u);
    ASSERT_TRUE(bridge.endOfData());
    ASSERT_GT(blocks.beats.size(), firstSegmentBeats + 50);

    const std::vector<int>& tatums = bridge.tatumArray();
    ASSERT_EQ(tatums.size(), blocks.beats.size());
    for (std::size_t i = 0; i < blocks.beats.size(); ++i) {
        // Beat and tatum numbers run on from 0 over the cut; a second segment that started
        // counting again would fail here.
        EXPECT_EQ(blocks.beats[i], std::make_pair(static_cast<int>(i), static_cast<int>(i)));
        if (i > 0) {
            const double gap = (tatums[i] - tatums[i - 1]) / 44100.0;
            // The expected gap is 0.5 s. A beat lost at the cut would leave about 1 s, and one
            // reported by both segments a gap near zero.
            EXPECT_TRUE(gap >= 0.45 && gap <= 0.55) << "beat " << i << " gap " << gap << " (cut after beat "
                                                    << firstSegmentBeats << ")";
        }
    }
    ASSERT_GE(blocks.bars.size(), 30u);
    for (std::size_t i = 1; i < blocks.bars.size(); ++i) {
        // Bar lines must stay four beats apart over the cut as well, which needs the position in
        // the bar to be carried on and not just the beat number.
        EXPECT_EQ(blocks.bars[i].first - blocks.bars[i - 1].first, 4) << "bar " << i;
        EXPECT_EQ(blocks.bars[i].second, static_cast<int>(i));
    }
    ASSERT_EQ(blocks.finished.size(), 1u);
    EXPECT_NEAR(blocks.finished[0].first, 120.0, 1.0);
    EXPECT_EQ(blocks.finished[0].second, 0);
}

TEST(AnalysisBridge, OnlineBarLinesFollowTheFinishedBlock) {
    useBuiltModel();
    HarvaIOSWrapper bridge;
    Blocks blocks;
    std::vector<char> order;  // 'f' finished, 'b' bar line
    install(bridge, blocks);
    // These two replace the callbacks just installed and also note the order in which they arrive,
    // which the separate lists of the recorder cannot show.
    bridge.setBarlineUpdate([&](int beat, int bar, double, HarvaIOSWrapper&) {
        blocks.bars.emplace_back(beat, bar);
        order.push_back('b');
    });
    bridge.setDidFinishAnalysis([&](double tempo, int status, HarvaIOSWrapper&) {
        blocks.finished.emplace_back(tempo, status);
        order.push_back('f');
    });
    ASSERT_TRUE(bridge.setUpAnalysisWithSampleFreq(44100, 0, 0, 0, 15));
    const std::vector<float> clicks = clickTrack(40.0, 120.0);
    ASSERT_TRUE(bridge.addData(clicks.data(), static_cast<unsigned>(clicks.size())));
    // Type 0 keeps back its bar lines while data is fed; they may appear only from the end of data
    // on.
    EXPECT_TRUE(blocks.bars.empty()) << "the online engine's bar lines are votes until the end";
    ASSERT_TRUE(bridge.endOfData());

    ASSERT_EQ(blocks.finished.size(), 1u);
    EXPECT_EQ(blocks.finished[0].second, 0);
    EXPECT_NEAR(blocks.finished[0].first, 120.0, 1.0) << "the first tatum (sample -1) is skipped";
    ASSERT_GE(blocks.bars.size(), 10u);
    EXPECT_EQ(order.front(), 'f');
    // With 'f' first and occurring once, every bar line must have come after the finished report.
    EXPECT_EQ(std::count(order.begin(), order.end(), 'f'), 1);
    for (std::size_t i = 1; i < blocks.bars.size(); ++i) {
        EXPECT_EQ(blocks.bars[i].first - blocks.bars[i - 1].first, 4) << "bar " << i;
        EXPECT_EQ(blocks.bars[i].second, static_cast<int>(i));
    }
    // The online table starts with a tatum one sample before the recording. The raw table shows it
    // as -1, while the lookup by tatum number raises it to 0.
    EXPECT_EQ(bridge.tatumArray().front(), -1);
    EXPECT_EQ(bridge.sampleFromTatum(0), 0);
}
