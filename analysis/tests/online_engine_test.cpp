// The online road: the tracker's model shape and refusals, the beat clock
// following a click track, the engine's lag, tempo types and end-of-data
// flush, and its answers before a successful init.
#include "analysis/beat/CBeatTrack.h"
#include "analysis/beat/QzBeatTrackOnline.h"
#include "analysis/engine/HarvaOnline.h"
#include "analysis/tests/support/ModelFolder.h"
#include "analysis/tests/support/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace nw::analysis::testing;

namespace {

void useBuiltModel() { ::setenv("NOTEWEAVE_RESOURCES", NW_RESOURCE_DIR, 1); }

template <typename F>
std::string errorOf(F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

// Block times (seconds, at the block's end) at which beatNow answered true.
std::vector<double> trackedBeats(const std::vector<float>& samples, bool halfBeats) {
    Bexto::CBeatTrack track(1024, 180, 3, 44100.0f, 75.0f, 190.0f);
    std::vector<double> beats;
    for (std::size_t at = 0; at + 180 <= samples.size(); at += 180) {
        track.addData(samples.data() + at, 180);
        if (track.beatNow(halfBeats)) beats.push_back(static_cast<double>(at + 180) / 44100.0);
    }
    return beats;
}

}  // namespace

TEST(OnlineBeatTracker, ModelShapeAndRefusals) {
    const Bexto::QzBeatTrackOnline tracker(1024, 10, 100, 3, 44100.0f, 245.0f, 75.0f, 190.0f);
    const Bexto::BeatTempoHmm& model = tracker.model();
    EXPECT_EQ(model.fpbMin(), 77);
    EXPECT_EQ(model.fpbMax(), 197);
    EXPECT_EQ(model.tempoCount(), 121);
    EXPECT_EQ(model.stateCount(), 5485);

    const struct {
        std::function<void()> call;
        const char* error;
    } cases[] = {
        {[] { Bexto::CBeatTrack(0, 180, 3, 44100.0f, 75.0f, 190.0f); }, "framelen must be positive"},
        {[] { Bexto::CBeatTrack(1024, 0, 3, 44100.0f, 75.0f, 190.0f); }, "hopsize must be positive"},
        {[] { Bexto::CBeatTrack(1024, 1, 3, 44100.0f, 75.0f, 190.0f); }, "hopsize must be at least 2"},
        {[] { Bexto::QzBeatTrackOnline(1024, 10, 100, 3, 44100.0f, 0.0f, 75.0f, 190.0f); }, "half_time must be positive."},
        {[] { Bexto::QzBeatTrackOnline(1024, 10, 100, 3, 44100.0f, 245.0f, 190.0f, 75.0f); },
         "0<bpmMin<bpmMax is not satisfied"},
    };
    for (const auto& c : cases) EXPECT_EQ(errorOf(c.call), c.error);

    Bexto::CBeatTrack track(1024, 180, 3, 44100.0f, 75.0f, 190.0f);
    const std::vector<float> block(180, 0.0f);
    EXPECT_EQ(errorOf([&] { track.addData(block.data(), 179); }), "lenData must be even");
    EXPECT_EQ(errorOf([&] { track.addData(block.data(), -2); }), "lenData must be positive");
    EXPECT_EQ(errorOf([&] { track.addData(nullptr, 0); }), "");
    EXPECT_EQ(track.tracker().frameCount(), 0) << "refused calls keep the tracker as it was";
}

TEST(OnlineBeatTracker, FollowsAClickTrack) {
    // Clicks at 0.25 s + k/2 s. After a few seconds the clock's beats sit a
    // hop or so after each click (the onset needs the click's frame), half a
    // second apart; with half beats asked for, twice as many.
    const std::vector<float> clicks = clickTrack(30.0, 120.0);
    const std::vector<double> beats = trackedBeats(clicks, false);
    ASSERT_GE(beats.size(), 55u);
    for (std::size_t i = 1; i < beats.size(); ++i) {
        if (beats[i] < 6.0) continue;
        EXPECT_NEAR(beats[i] - beats[i - 1], 0.5, 0.012) << "beat " << i << " at " << beats[i];
        const double sinceClick = std::fmod(beats[i] - 0.25, 0.5);
        EXPECT_LT(sinceClick, 0.05) << "beat " << i << " at " << beats[i];
    }
    const std::vector<double> halves = trackedBeats(clicks, true);
    EXPECT_NEAR(static_cast<double>(halves.size()), 2.0 * static_cast<double>(beats.size()), 2.0);
}

namespace {

struct Reports {
    std::vector<harva::t_tatum> tatums;
    std::vector<harva::t_barline> bars;
    std::vector<harva::t_chord> chords;
    std::vector<int> done;
    int calls = 0;
};

void install(harva::IHarva& engine, Reports& r) {
    engine.tatumCallback = [](harva::t_tatum t, void* d) {
        auto& r = *static_cast<Reports*>(d);
        r.tatums.push_back(t);
        return ++r.calls, 0;
    };
    engine.barlineCallback = [](harva::t_barline b, double, void* d) {
        auto& r = *static_cast<Reports*>(d);
        r.bars.push_back(b);
        return ++r.calls, 0;
    };
    engine.chordCallback = [](const harva::t_chord& c, double, void* d) {
        auto& r = *static_cast<Reports*>(d);
        r.chords.push_back(c);
        return ++r.calls, 0;
    };
    engine.doneCallback = [](int status, void* d) {
        auto& r = *static_cast<Reports*>(d);
        r.done.push_back(status);
        return ++r.calls, 0;
    };
    engine.tatumUserData = engine.barlineUserData = engine.chordUserData = engine.doneUserData = &r;
}

}  // namespace

TEST(OnlineEngine, TempoTypesLagAndTheEndOfDataFlush) {
    useBuiltModel();
    const std::vector<float> clicks = clickTrack(24.0, 120.0);
    // The clock's own count of beats and of beats with half beats, on the
    // same blocks: with the bridge's forced hypothesis -1 the analysis beats
    // are both kinds (double tempo), the beats (normal) or every second beat
    // (half tempo).
    const int beats = static_cast<int>(trackedBeats(clicks, false).size());
    const int withHalves = static_cast<int>(trackedBeats(clicks, true).size());
    const struct {
        int tempoType;
        int analysisBeats;
    } cases[] = {{1, withHalves}, {0, beats}, {-1, beats / 2}};
    for (const auto& c : cases) {
        harva::HarvaOnline engine;
        Reports r;
        install(engine, r);
        ASSERT_EQ(engine.init(8, "mixture", 180), 0);
        ASSERT_EQ(engine.setTempoType(c.tempoType, -1), 0);
        // Odd lengths: the blocks are cut across calls.
        for (std::size_t at = 0; at < clicks.size(); at += 1001)
            ASSERT_EQ(engine.addData(clicks.data() + at, static_cast<int>(std::min<std::size_t>(1001, clicks.size() - at))), 0);
        const int analysisBeats = c.analysisBeats;
        EXPECT_EQ(engine.trackedBeatCount(), withHalves);
        ASSERT_GE(analysisBeats, 10) << "tempo type " << c.tempoType;
        // Lag 8: the first seven analysis beats only feed the decoder.
        EXPECT_EQ(static_cast<int>(r.tatums.size()), analysisBeats - 7) << "tempo type " << c.tempoType;
        ASSERT_FALSE(r.tatums.empty());
        EXPECT_EQ(r.tatums[0].sample, -1);
        EXPECT_EQ(r.tatums[0].tatum_number, 0);
        EXPECT_TRUE(r.done.empty());

        ASSERT_EQ(engine.endOfData(), 0);
        // A report carries the history's oldest sample, -1 for the first: the
        // flush of the eight held entries ends on the last analysis beat.
        EXPECT_EQ(static_cast<int>(r.tatums.size()), analysisBeats + 1) << "the held beats follow at the end";
        for (std::size_t i = 0; i < r.tatums.size(); ++i) {
            EXPECT_EQ(r.tatums[i].tatum_number, static_cast<int>(i));
            if (i > 1) {
                EXPECT_GT(r.tatums[i].sample, r.tatums[i - 1].sample);
            }
        }
        EXPECT_EQ(r.done, std::vector<int>{0});
        EXPECT_EQ(engine.addData(clicks.data(), 180), harva::kNotInitialised) << "a finished stream takes no data";
    }
}

TEST(OnlineEngine, AnalysisBeatsFallOnTheClicks) {
    // Where the reported beats lie, not only how many there are: at normal
    // tempo every click from the sixth second on has one beat within 20 ms,
    // and no beat lies between clicks; at half tempo every second click does.
    useBuiltModel();
    const double seconds = 40.0;
    const std::vector<float> clicks = clickTrack(seconds, 120.0);
    const std::vector<double> times = clickTimes(seconds, 120.0);
    for (const int tempoType : {0, -1}) {
        SCOPED_TRACE(tempoType);
        harva::HarvaOnline engine;
        Reports r;
        install(engine, r);
        ASSERT_EQ(engine.init(8, "mixture", 180), 0);
        ASSERT_EQ(engine.setTempoType(tempoType, -1), 0);
        ASSERT_EQ(engine.addData(clicks.data(), static_cast<int>(clicks.size())), 0);
        ASSERT_EQ(engine.endOfData(), 0);
        std::vector<double> found;
        for (const harva::t_tatum& t : r.tatums)
            if (t.sample >= 6 * 44100) found.push_back(t.sample / 44100.0);
        int onClick = 0, matchedClicks = 0;
        for (double b : found) {
            const double nearest = *std::min_element(times.begin(), times.end(), [&](double x, double y) {
                return std::fabs(x - b) < std::fabs(y - b);
            });
            if (std::fabs(nearest - b) <= 0.020) ++onClick;
            else ADD_FAILURE() << "beat at " << b << " s, " << (b - nearest) * 1000 << " ms from the nearest click";
        }
        for (double c : times)
            if (c >= 6.1 && c < seconds - 0.5)
                matchedClicks += std::any_of(found.begin(), found.end(), [&](double b) { return std::fabs(b - c) <= 0.020; });
        const int wanted = static_cast<int>((seconds - 0.5 - 6.1) / 0.5) / (tempoType < 0 ? 2 : 1);
        EXPECT_NEAR(matchedClicks, wanted, 1);
        EXPECT_EQ(onClick, static_cast<int>(found.size()));
    }
}

TEST(OnlineEngine, AnswersFiveUntilASuccessfulInit) {
    const std::vector<float> clicks = clickTrack(3.0, 120.0);
    harva::HarvaOnline fresh;
    Reports r;
    install(fresh, r);
    EXPECT_EQ(fresh.setTempoType(0, -1), harva::kNotInitialised);
    EXPECT_EQ(fresh.addData(clicks.data(), 180), harva::kNotInitialised);
    EXPECT_EQ(fresh.endOfData(), harva::kNotInitialised);

    ModelFiles files = ModelFiles::make(2);
    files.files.erase(tableName(0, 3));
    ModelFolder folder(files);
    harva::HarvaOnline failed;
    install(failed, r);
    EXPECT_EQ(failed.init(8, "mixture", 180), harva::kModelFileFailed);
    EXPECT_EQ(failed.setTempoType(0, -1), harva::kNotInitialised);
    EXPECT_EQ(failed.addData(clicks.data(), static_cast<int>(clicks.size())), harva::kNotInitialised);
    EXPECT_EQ(failed.endOfData(), harva::kNotInitialised);
    EXPECT_EQ(r.calls, 0);
}
