/*
 * Checks the beat detector on signals whose beats are known beforehand: click tracks, noise,
 * silence, and constant or denormal levels. An offline detector is fed whole blocks, then infer
 * runs, and only then are its beats, periods and phases read. The click-track fixture shares one
 * inferred detector among its tests, which only query it; the other tests build their own. Frame
 * numbers become seconds at 180 samples a frame and 44100 Hz, which is 245 frames a second.
 */
#include "analysis/beat/CBeatDetect.h"
#include "analysis/beat/CBeatTrack.h"

#include "support/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <list>
#include <random>
#include <tuple>
#include <vector>

namespace {

using nw::analysis::testing::clickTimes;
using nw::analysis::testing::clickTrack;

// The frame arithmetic below rests on these values: a hop of 180 samples and one observation every
// 3 frames.
Bexto::CBeatDetect appDetector() { return Bexto::CBeatDetect(1024, 180, 3, true, 44100, 100, 200); }

// A last block that is not full is dropped, so a test that compares frame counts or block sizes
// must trim its signal to a whole number of blocks.
void feed(Bexto::CBeatDetect& d, const std::vector<float>& x, std::size_t block) {
    for (std::size_t at = 0; at + block <= x.size(); at += block) d.addData(x.data() + at, static_cast<int>(block));
}

// One 60 s click track at 120 bpm, detected once for the tests below.
class ClickTrack : public ::testing::Test {
protected:
    // Runs once before the fixture's first test. A test that changed the shared detector would
    // affect those after it.
    static void SetUpTestSuite() {
        signal_ = new std::vector<float>(clickTrack(60.0, 120.0));
        detector_ = new Bexto::CBeatDetect(appDetector());
        feed(*detector_, *signal_, 180);
        detector_->infer();
    }
    static void TearDownTestSuite() {
        delete detector_;
        delete signal_;
    }
    static std::vector<float>* signal_;
    static Bexto::CBeatDetect* detector_;
};
std::vector<float>* ClickTrack::signal_ = nullptr;
Bexto::CBeatDetect* ClickTrack::detector_ = nullptr;

// At 120 bpm a beat lasts 0.5 s or 122.5 frames, so half of it is 61.25 and the reported period
// should be 61 or 62. The first 10 s are left out, and 5 % of the remaining frames may differ.
TEST_F(ClickTrack, HalvedPeriodHoldsAtHalfTheBeat) {
    const int frames = detector_->frameCount();
    EXPECT_EQ(frames, static_cast<int>(signal_->size() / 180));
    int on = 0, total = 0;
    for (int f = 10 * 245; f < frames; ++f) {
        int period, phase;
        detector_->beatInfo(f, &period, &phase);
        ++total;
        on += period == 61 || period == 62;
        EXPECT_LT(phase, 25) << f;  // phases wrap at half the decoded period
        // Phase 0 may appear only on every third frame, the step between observations.
        if (f % 3 != 0) {
            EXPECT_NE(phase, 0) << f;
        }
    }
    EXPECT_GE(on, total * 95 / 100) << on << " of " << total;
}

TEST_F(ClickTrack, BeatsAndHalfBeatsFallOnTheClickGrid) {
    std::list<int> beats;
    detector_->getBeats(beats, 1, 0);
    // The clicks are listed only up to 59 s, which leaves the end of the 60 s signal out of the
    // match. The tolerance of 4 frames is about 16 ms.
    const auto clicks = clickTimes(59.0, 120.0);
    int matched = 0;
    for (double c : clicks) {
        const double frame = c * 44100.0 / 180.0;
        matched += std::any_of(beats.begin(), beats.end(), [&](int b) { return std::fabs(b - frame) <= 4.0; });
    }
    EXPECT_GE(matched, static_cast<int>(clicks.size()) * 95 / 100);
    // Every second listed beat is a half-beat: about twice as many as clicks.
    EXPECT_NEAR(static_cast<double>(beats.size()), 2.0 * clicks.size(), 8.0);
    std::list<int> everyOther;
    // Step 2 from index 1: the list starts at the second beat of the full one and has half its
    // length.
    detector_->getBeats(everyOther, 2, 1);
    ASSERT_FALSE(everyOther.empty());
    EXPECT_EQ(everyOther.front(), *std::next(beats.begin()));
    EXPECT_NEAR(double(everyOther.size()), beats.size() / 2.0, 1.0);
}

// Halving drops the lowest bit of P, so p alone allows two values. With p = 61 and P = 122 the
// carried period is 122 * 3 / 2 = 183, and the next detector gets back 183 * 2 / 3 = 122.
TEST_F(ClickTrack, CarryOverRoundTripsThePeriod) {
    int period, phase;
    const int last = detector_->frameCount() - 1;
    detector_->getInfoAtFrame(last, &period, &phase);
    int p, k;
    detector_->beatInfo(last, &p, &k);
    // Half the decoded period P (2p or 2p + 1) times the decimation.
    EXPECT_TRUE(period == 2 * p * 3 / 2 || period == (2 * p + 1) * 3 / 2) << period << " " << p;
    EXPECT_LT(phase, period);
    auto next = appDetector();
    next.setStartState(period, phase);
    const auto& model = next.tracker().model();
    ASSERT_TRUE(model.hasStartState());
    // Doubled back and divided by the decimation: the decoded period again.
    EXPECT_EQ(model.startPeriod(), period * 2 / 3);
    EXPECT_EQ(model.startPhase(), phase / 3);
}

TEST(BeatDetect, CarriedStateContinuesTheGridIntoTheNextSegment) {
    // Segment one: 20 s of clicks at 120 bpm. Segment two: 5 s of steady
    // noise, which has onsets but says nothing about the grid, so its beats
    // can only follow the clicks' grid through the carried state.
    const int hops = 20 * 245;
    auto x = clickTrack(20.0, 120.0);
    // Exactly 4900 hops, so adding hops to a frame of segment two gives its place on segment one's
    // time line.
    x.resize(static_cast<std::size_t>(hops) * 180);
    auto first = appDetector();
    feed(first, x, 180);
    first.infer();
    std::list<int> before;
    first.getBeats(before, 1, 0);
    ASSERT_FALSE(before.empty());
    int period, phase, halfPeriod, lastPhase;
    // getInfoAtFrame gives the pair that setStartState takes; beatInfo gives the half-beat spacing
    // in frames that the check below needs.
    first.getInfoAtFrame(first.frameCount() - 1, &period, &phase);
    first.beatInfo(first.frameCount() - 1, &halfPeriod, &lastPhase);

    // The walk starts from segment one's last beat, so the step across the seam is tested like the
    // others. Fewer than 8 beats count as a failure, or an empty list would pass.
    auto continues = [&](const std::list<int>& after) {
        if (after.size() < 8) return false;
        int previous = before.back();
        for (int b : after) {
            const int global = b + hops;
            // one observation (3 frames) of slack for the grid's quantisation
            if (std::abs(global - previous - halfPeriod) > 3) return false;
            previous = global;
        }
        return true;
    };
    std::mt19937 random(7);
    std::uniform_real_distribution<float> uniform(-0.1f, 0.1f);
    std::vector<float> noise(5 * 44100);
    for (float& v : noise) v = uniform(random);
    // The run without carried state is the control: it must not continue the grid, which shows
    // that the noise alone does not produce it.
    for (bool carry : {true, false}) {
        auto second = appDetector();
        if (carry) second.setStartState(period, phase);
        feed(second, noise, 180);
        second.infer();
        std::list<int> after;
        second.getBeats(after, 1, 0);
        EXPECT_EQ(continues(after), carry) << (carry ? "carried" : "fresh") << ", first beat " << after.front();
    }
}

// The 1024-sample frame is kept as 512 pair sums, with the newest at the end: 180 samples give 90
// sums, after 422 zeros. The ramp makes the first sum 1 + 2 = 3 and the last 179 + 180 = 359,
// small integers that a float holds exactly, so equality can be tested.
TEST(BeatDetect, FirstFrameHoldsZerosThenTheFirstPairSums) {
    auto d = appDetector();
    std::vector<float> x(180);
    for (std::size_t i = 0; i < x.size(); ++i) x[i] = float(i + 1);
    d.addData(x.data(), 180);
    EXPECT_EQ(d.frameCount(), 1);
    const float* frame = d.frame();
    for (int i = 0; i < 422; ++i) ASSERT_EQ(frame[i], 0.0f) << i;
    for (int i = 0; i < 90; ++i) ASSERT_EQ(frame[422 + i], x[2 * i] + x[2 * i + 1]) << i;
}

TEST(BeatDetect, OtherBlockSizesGiveTheSameBeats) {
    auto x = clickTrack(12.0, 140.0);
    // 9000 is the least common multiple of 180, 1000, 100 and 360. With another length feed would
    // drop tails of different sizes and the detectors would not see the same samples.
    x.resize(58 * 9000);  // a whole number of every block size below
    auto hops = appDetector();
    feed(hops, x, 180);
    hops.infer();
    std::list<int> want;
    hops.getBeats(want, 1, 0);
    // Without this, detectors that found no beats would agree with each other and pass.
    ASSERT_GT(want.size(), 20u);
    for (std::size_t block : {1000u, 100u, 360u}) {
        auto d = appDetector();
        feed(d, x, block);
        d.infer();
        std::list<int> got;
        d.getBeats(got, 1, 0);
        EXPECT_EQ(got, want) << block;
    }
}

TEST(BeatDetect, NoBeatFarFromAnOnset) {
    // 10 s of clicks, 10 s without an onset, 10 s of clicks: the offline
    // detector and the online clock give beats over the clicks and none in
    // the middle beyond the tracker's reach of an onset (the online clock
    // only looks back). Inputs without any onset give no beat at all.
    std::vector<float> x = clickTrack(10.0, 120.0);
    const std::vector<float> rest(10 * 44100, 0.0f), more = clickTrack(10.0, 120.0);
    x.insert(x.end(), rest.begin(), rest.end());
    x.insert(x.end(), more.begin(), more.end());
    std::vector<float> dc(12 * 44100, 0.5f), denormal(12 * 44100, 1e-40f), silence(12 * 44100, 0.0f);
    const double lastClick = 9.75, nextClick = 20.25;
    // A fewestBeats of 0 means that no beat at all is allowed, not that any number will do.
    const struct {
        const char* what;
        const std::vector<float>* input;
        std::size_t fewestBeats;
    } cases[] = {{"clicks with a gap", &x, 30}, {"silence", &silence, 0}, {"dc", &dc, 0}, {"denormal", &denormal, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto offline = appDetector();
        feed(offline, *c.input, 180);
        offline.infer();
        std::list<int> frames;
        offline.getBeats(frames, 1, 0);
        const double offlineReach = offline.tracker().onsetReach() * 180 / 44100.0;
        std::vector<double> offlineBeats, onlineBeats;
        for (int f : frames) offlineBeats.push_back(f * 180 / 44100.0);

        Bexto::CBeatTrack online(1024, 180, 3, 44100.0f, 75.0f, 190.0f);
        for (std::size_t at = 0; at + 180 <= c.input->size(); at += 180) {
            online.addData(c.input->data() + at, 180);
            // The online clock is asked once after each hop, so a beat is stamped with the end of
            // that block.
            if (online.beatNow(false)) onlineBeats.push_back((at + 180) / 44100.0);
        }
        const double onlineReach = online.tracker().onsetReach() * 180 / 44100.0;
        // Each window is the stretch where beats are forbidden. The offline reach shortens it at
        // both ends, as that detector also sees the clicks to come; the online one runs up to the
        // next click. The extra 0.05 s is slack.
        for (const auto& [beats, from, to] :
             {std::tuple{&offlineBeats, lastClick + offlineReach + 0.05, nextClick - offlineReach - 0.05},
              std::tuple{&onlineBeats, lastClick + onlineReach + 0.05, nextClick}}) {
            EXPECT_GE(beats->size(), c.fewestBeats);
            if (c.fewestBeats == 0) {
                // The message is built only when the check fails, so front() is not called on an
                // empty vector.
                EXPECT_TRUE(beats->empty()) << beats->size() << " beats, the first at " << beats->front() << " s";
                continue;
            }
            for (double b : *beats) {
                EXPECT_FALSE(b > from && b < to) << "beat at " << b << " s in the gap";
            }
            // Guards against a tracker that falls silent in the gap and stays so: a beat is
            // required later than 22.25 s.
            EXPECT_TRUE(std::any_of(beats->begin(), beats->end(), [&](double b) { return b > nextClick + 2.0; }))
                << "beats resume after the gap";
        }
    }
}

TEST(BeatDetect, SilenceHasNoOnsets) {
    auto d = appDetector();
    feed(d, std::vector<float>(44100, 0.0f), 180);
    d.infer();
    for (const auto& o : d.tracker().model().observations()) EXPECT_EQ(o.onset, 0.0f);
    // One observation per 3 frames, rounded up: 44100 samples make 245 frames and (245 + 2) / 3 =
    // 82 observations.
    EXPECT_EQ(d.tracker().model().observations().size(), static_cast<std::size_t>((d.frameCount() + 2) / 3));
}

}  // namespace
