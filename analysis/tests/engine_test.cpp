// The offline engine's reporting stage driven by hand-made decoded beats
// (hysteresis, bass smoothing, the level gate, key changes, bar lines,
// tatum positions), its choice of hypotheses, and the semi-offline engine's
// segment bound, block forming and refusals before a successful init.
#include "analysis/ChordVocabulary.h"
#include "analysis/engine/HarvaOffline.h"
#include "analysis/engine/HarvaSemiOffline.h"
#include "analysis/tests/support/ModelFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

using namespace harva;

namespace {

// Pitch classes as semitones above C, limited to those the cases below use.
enum { C = 0, Cs = 1, E = 4, F = 5, Fs = 6, G = 7, Gs = 8, A = 9, B = 11 };

// What an engine reported, one list for each kind of callback, in the order of the calls. The
// order between different kinds is not kept.
struct Log {
    std::vector<std::tuple<int, int, int, int>> chords;  // beat, root, type, bass
    std::vector<std::pair<int, int>> bars;
    std::vector<t_tatum> tatums;
    std::vector<int> beats;
    std::vector<std::tuple<int, int, int>> keys;  // beat, key, mode
    std::vector<int> done;
};

// Connects the six callbacks to `log`. The lambdas capture nothing and get the Log back from the
// user pointer, so `log` must stay alive through each call that can report something.
template <class Engine>
void attach(Engine& engine, Log& log) {
    engine.chordCallback = [](const t_chord& c, double, void* d) {
        static_cast<Log*>(d)->chords.emplace_back(c.beat_index, c.root, c.type, c.bass);
        return 0;
    };
    engine.barlineCallback = [](t_barline b, double, void* d) {
        static_cast<Log*>(d)->bars.emplace_back(b.beat_index, b.bar_number);
        return 0;
    };
    engine.tatumCallback = [](t_tatum t, void* d) {
        static_cast<Log*>(d)->tatums.push_back(t);
        return 0;
    };
    engine.beatCallback = [](t_beat b, double, void* d) {
        static_cast<Log*>(d)->beats.push_back(b.beat_index);
        return 0;
    };
    engine.keyChangeCallback = [](t_key k, int mode, double, void* d) {
        static_cast<Log*>(d)->keys.emplace_back(k.beat_index, k.key, mode);
        return 0;
    };
    engine.doneCallback = [](int status, void* d) {
        static_cast<Log*>(d)->done.push_back(status);
        return 0;
    };
    // Each callback has a user pointer of its own; one left out here would hand its lambda
    // something other than the Log.
    engine.chordUserData = engine.barlineUserData = engine.tatumUserData = engine.beatUserData =
        engine.keyChangeUserData = engine.doneUserData = &log;
}

// The defaults keep a beat neutral: level 2.0 passes the level gate, and position 1 does not start
// a bar, as position 0 would. Time, key and mode stay as DecodedBeat sets them.
DecodedBeat beat(int root, int type, int bass, float level = 2.0f, int position = 1) {
    DecodedBeat b;
    b.root = root;
    b.type = type;
    b.bass = bass;
    b.level = level;
    b.position = position;
    return b;
}

// The generated model for engines that need one.
void useBuiltModel() { ::setenv("NOTEWEAVE_RESOURCES", NW_RESOURCE_DIR, 1); }

}  // namespace

// Feeds decoded beats straight into the reporting stage, so neither audio nor a model is needed. A
// chord is settled once the following beat is known, which is why the cases carry extra beats at
// the end and why a change at the last beat does not appear.
TEST(OfflineReporting, HysteresisSmoothingAndTheLevelGate) {
    using Chords = std::vector<std::tuple<int, int, int, int>>;
    const struct Case {
        const char* what;
        std::vector<DecodedBeat> beats;
        // Beat, root, type and bass, as in Log. In the quiet case G starts at beat 1, but the
        // newest beat then is beat 2 at level 1.5, so the change is held back. Beats 3 and 4 are
        // still G and bring no new change, so only C at beat 0 remains.
        Chords reported;
    } cases[] = {
        {"basses C, E, C under C: the middle becomes C and is not reported",
         {beat(C, kMaj, C), beat(C, kMaj, E), beat(C, kMaj, C), beat(C, kMaj, C)},
         {{0, C, kMaj, C}}},
        {"C# under C becomes C",
         {beat(G, kMaj, G), beat(C, kMaj, Cs), beat(F, kMaj, F), beat(F, kMaj, F)},
         {{0, G, kMaj, G}, {1, C, kMaj, C}, {2, F, kMaj, F}}},
        {"B under C becomes C",
         {beat(G, kMaj, G), beat(C, kMaj, B), beat(F, kMaj, F), beat(F, kMaj, F)},
         {{0, G, kMaj, G}, {1, C, kMaj, C}, {2, F, kMaj, F}}},
        {"G# under C becomes G",
         {beat(F, kMaj, F), beat(C, kMaj, Gs), beat(A, kMin, A), beat(A, kMin, A)},
         {{0, F, kMaj, F}, {1, C, kMaj, G}, {2, A, kMin, A}}},
        {"F# under C becomes G",
         {beat(F, kMaj, F), beat(C, kMaj, Fs), beat(A, kMin, A), beat(A, kMin, A)},
         {{0, F, kMaj, F}, {1, C, kMaj, G}, {2, A, kMin, A}}},
        {"a seventh after its triad keeps the triad; a triad after a 7 keeps the 7",
         {beat(C, kMaj, C), beat(C, kMaj7, C), beat(C, kDominant7, C), beat(F, kDominant7, F), beat(F, kMaj, F),
          beat(A, kMin7, A), beat(A, kMin, A), beat(A, kMin, A)},
         {{0, C, kMaj, C}, {3, F, kDominant7, F}, {5, A, kMin7, A}}},
        {"a change whose newest beat is quiet is never reported",
         {beat(C, kMaj, C), beat(G, kMaj, G), beat(G, kMaj, G, 1.5f), beat(G, kMaj, G), beat(G, kMaj, G)},
         {{0, C, kMaj, C}}},
        {"the first chord is reported however quiet",
         {beat(C, kMaj, C, 0.0f), beat(G, kMaj, G, 0.0f), beat(G, kMaj, G, 2.0f)},
         {{0, C, kMaj, C}, {1, G, kMaj, G}}},
        {"the change at the last beat is never reported", {beat(C, kMaj, C), beat(G, kMaj, G)}, {{0, C, kMaj, C}}},
    };
    for (const Case& c : cases) {
        // A new engine for each case, because beat numbers and the chord in force carry over
        // between calls on the same one.
        HarvaOffline engine;
        Log log;
        attach(engine, log);
        engine.reportDecodedBeats(c.beats, 0);
        EXPECT_EQ(log.chords, c.reported) << c.what;
    }
}

TEST(OfflineReporting, KeyChangesBarLinesTatumsAndNumberingAcrossSegments) {
    HarvaOffline engine;
    Log log;
    attach(engine, log);
    std::vector<DecodedBeat> first;
    // Position 0 opens a bar, so these five beats give bar 0 at beat 0 and bar 1 at beat 4.
    for (int p : {0, 1, 2, 3, 0}) first.push_back(beat(C, kMaj, C, 2.0f, p));
    first[0].time = 0.5f;
    // Only the last beat changes key. The expected list still has two entries, because the first
    // beat reports its own key 0.
    first[4].key = 7;
    engine.reportDecodedBeats(first, 0);
    EXPECT_EQ(log.beats, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(log.bars, (std::vector<std::pair<int, int>>{{0, 0}, {4, 1}}));
    EXPECT_EQ(log.keys, (std::vector<std::tuple<int, int, int>>{{0, 0, 0}, {4, 7, 0}}));
    ASSERT_FALSE(log.chords.empty());
    EXPECT_EQ(std::get<0>(log.chords[0]), 0) << "the first beat gives a chord";
    // 0.5 s at 44100 samples a second is sample 22050; this segment starts at sample 0.
    EXPECT_EQ(log.tatums[0].sample, 22050);

    std::vector<DecodedBeat> second;
    // These become beats 5 to 8, so the position 0 at the end starts bar 2 at beat 8.
    for (int p : {1, 2, 3, 0}) second.push_back(beat(C, kMaj, C, 2.0f, p));
    second[0].time = 1.0f;
    // Key 7 has been in force since beat 4, so the mode is all that differs when this segment
    // begins.
    for (auto& b : second) {
        b.key = 7;
        b.mode = 1;
    }
    engine.reportDecodedBeats(second, 441000);
    // Beat times count from the start of the segment: 441000 + 1.0 * 44100 = 485100. Index 5 is
    // the first tatum of this segment, after one for each of the five earlier beats.
    EXPECT_EQ(log.tatums[5].sample, 485100);
    EXPECT_EQ(log.tatums[5].tatum_number, 5);
    EXPECT_EQ(log.bars.back(), std::make_pair(8, 2)) << "beat and bar numbers go on";
    EXPECT_EQ(log.keys.back(), std::make_tuple(5, 7, 1)) << "a mode change alone is a key change";
}

// Scores are scripted and the calls recorded, so both the search order and the choice are checked
// without a decoder.
TEST(OfflineReporting, HypothesesPerTempoType) {
    const struct Case {
        int tempoType, forced;
        std::vector<double> scores;  // by call
        // Hypothesis and period of each expected call. Tempo type -1 searches in two rounds: 0 and
        // 1 at period 2, then the winner h and h + 2 at period 4. Scores 1.0 and 2.0 pick 1, so 1
        // and 3 follow, and 0.7 over 0.5 chooses 3.
        std::vector<std::pair<int, int>> calls;
        // Ties depend on the tempo type. With type 0, equal scores keep hypothesis 0. With type
        // -1, a tie in the first round goes to 1, and one in the second round keeps the lower of
        // the two.
        int chosen;
    } cases[] = {
        {1, -1, {3.0}, {{0, 1}}, 0},
        {0, -1, {1.0, 2.0}, {{0, 2}, {1, 2}}, 1},
        {0, -1, {2.0, 2.0}, {{0, 2}, {1, 2}}, 0},
        {-1, -1, {1.0, 2.0, 0.5, 0.7}, {{0, 2}, {1, 2}, {1, 4}, {3, 4}}, 3},
        {-1, -1, {2.0, 1.0, 0.9, 0.5}, {{0, 2}, {1, 2}, {0, 4}, {2, 4}}, 0},
        {-1, -1, {1.0, 1.0, 0.5, 0.5}, {{0, 2}, {1, 2}, {1, 4}, {3, 4}}, 1},
        {0, 1, {5.0}, {{1, 2}}, 1},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<int, int>> calls;
        // The call is recorded before its score is looked up, so size() - 1 is the index of the
        // current call.
        const int chosen = chooseHypothesis(c.tempoType, c.forced, [&](int h, int period) {
            calls.emplace_back(h, period);
            return c.scores[calls.size() - 1];
        });
        EXPECT_EQ(calls, c.calls) << "tempo type " << c.tempoType;
        EXPECT_EQ(chosen, c.chosen) << "tempo type " << c.tempoType;
    }
}

TEST(SemiOfflineEngine, MemoryBudgetBlocksAndRefusals) {
    HarvaSemiOffline engine;
    // 3000 blocks is a floor, which 1 and 2 MB both reach. Above it the limit grows by about 2031
    // blocks a megabyte: 3 to 15 MB adds 24376. At 65535 MB the budget is over 68 billion bytes,
    // more than 32 bits can count.
    for (const auto& [megabytes, blocks] : std::vector<std::pair<int, int>>{
             {2, 3000}, {3, 3879}, {15, 28255}, {1, 3000}, {65535, 133117834}}) {
        engine.setMemoryLimit(megabytes);
        EXPECT_EQ(engine.blockLimit(), blocks) << megabytes;
    }

    // Attached before the refused calls, so that a done callback sent by one of them would show up
    // in the log.
    Log log;
    attach(engine, log);
    const std::vector<float> samples(200, 0.0f);
    EXPECT_EQ(engine.addData(samples.data(), 100), kNotInitialised);
    EXPECT_EQ(engine.setTempoType(0, -1), kNotInitialised);
    EXPECT_EQ(engine.endOfData(), kNotInitialised);
    {
        nw::analysis::testing::ModelFiles files = nw::analysis::testing::ModelFiles::make(2);
        // One missing transition table is enough to make init fail.
        files.files.erase(nw::analysis::testing::tableName(0, 3));
        nw::analysis::testing::ModelFolder folder(files);
        EXPECT_EQ(engine.init(8, "mixture", 180), kModelFileFailed);
    }
    // A failed init leaves the engine refusing calls just as it did before.
    EXPECT_EQ(engine.addData(samples.data(), 100), kNotInitialised);
    EXPECT_EQ(engine.endOfData(), kNotInitialised);
    // The refused endOfData calls must not announce an end either.
    EXPECT_TRUE(log.done.empty());

    HarvaOffline offline;
    EXPECT_EQ(offline.addData(samples.data(), 100), kNotInitialised) << "the offline engine alone, not set up";
    EXPECT_EQ(offline.endOfData(), kNotInitialised);

    useBuiltModel();
    // The same engine object accepts a new init after the failed one.
    ASSERT_EQ(engine.init(8, "mixture", 180), kSuccess);
    EXPECT_EQ(engine.setTempoType(0, -1), kSuccess);
    EXPECT_EQ(engine.addData(samples.data(), 100), kSuccess);
    EXPECT_EQ(engine.addData(samples.data(), 79), kSuccess);
    // 179 samples are held back as an incomplete block, and carried over from one call to the
    // next.
    EXPECT_EQ(engine.blockCount(), 0);
    EXPECT_EQ(engine.addData(samples.data(), 1), kSuccess);
    EXPECT_EQ(engine.blockCount(), 1) << "100 + 79 + 1 samples form one block";

    HarvaSemiOffline fresh;
    Log quiet;
    attach(fresh, quiet);
    ASSERT_EQ(fresh.init(8, "mixture", 180), kSuccess);
    // One sample short of a block, so the end of the data arrives with nothing to decode. The
    // engine must still report done exactly once, with status 0, and no musical event.
    EXPECT_EQ(fresh.addData(samples.data(), 179), kSuccess);
    EXPECT_EQ(fresh.endOfData(), kSuccess);
    EXPECT_EQ(quiet.done, std::vector<int>{0});
    EXPECT_TRUE(quiet.chords.empty() && quiet.beats.empty() && quiet.tatums.empty() && quiet.bars.empty() &&
                quiet.keys.empty());
}
