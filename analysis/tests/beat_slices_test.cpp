/*
 * Follows audio on its way to one feature vector per beat. Samples are cut into hops, hops are
 * shifted through a long frame, and every few hops a semitone spectrum is added to a list. Beats,
 * given as frame numbers, are then turned into ranges of that list, and each range is reduced to a
 * median spectrum and a feature of the requested type. The first tests take these stages one at a
 * time with hand-made input; the last two run the generator that joins them, including the
 * hand-over of the beat grid from one segment to the next.
 */
#include "analysis/features/BeatSliceFeatureGenerator.h"
#include "analysis/features/BeatSlicer.h"
#include "analysis/features/FrameFeatureExtractor.h"

#include "support/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace {

TEST(FrameFeatureExtractor, ShiftsByOneHopTakingAtMostAHop) {
    harva::FrameFeatureExtractor e(4, 10);
    const float a[] = {1, 2, 3, 4, 5, 6};
    e.push(a, 6);  // only the first four count
    const float b[] = {7, 8};
    // Each push moves the frame by a full hop of 4 even when fewer samples arrive, so 7 and 8 are
    // followed by two zeros and the frame starts with the two zeros still left from its empty
    // state.
    e.push(b, 2);  // a short block is zero-filled
    const std::vector<float> want = {0, 0, 1, 2, 3, 4, 7, 8, 0, 0};
    EXPECT_EQ(std::vector<float>(e.frame(), e.frame() + 10), want);
}

TEST(SemitoneFrameFeatureExtractor, FirstSpectrumAfterTheWarmUpThenEveryPeriod) {
    auto profile = boost::shared_ptr<Hpcp::CHpcp>(new Hpcp::CHpcp(12, 6, "C0", 16384, 0, 10, 0, 44100, 48, 3, 0, true));
    harva::SpectrumList list;
    harva::SemitoneFrameFeatureExtractor e(180, 16384, 4, profile, &list);
    std::vector<float> hop(180, 0.1f);
    // Entry i holds the list's length after push i + 1, so index 48 stands for push 49.
    std::vector<std::size_t> sizes;
    for (int push = 1; push <= 53; ++push) {
        e.push(hop.data(), 180);
        sizes.push_back(list.size());
    }
    EXPECT_EQ(sizes[47], 0u);  // push 48
    EXPECT_EQ(sizes[48], 1u);  // push 49
    EXPECT_EQ(sizes[51], 1u);
    EXPECT_EQ(sizes[52], 2u);  // push 53
    // One value for each of the 12 * 6 bins of the profile.
    EXPECT_EQ(list[0].size(), 72u);
    // A reset empties the caller's list and also restarts the warm-up: the next spectrum again
    // needs 49 pushes, not just a period of 4.
    e.reset();
    EXPECT_TRUE(list.empty());
    for (int push = 1; push <= 49; ++push) {
        EXPECT_TRUE(list.empty()) << push;
        e.push(hop.data(), 180);
    }
    EXPECT_EQ(list.size(), 1u);
}

TEST(BeatSlicer, SpectrumIndexAndSelection) {
    // A frame number is divided by the period and rounded to the nearest spectrum, halves upwards:
    // 402 / 4 = 100.5 gives 101 and 401 / 4 = 100.25 gives 100. With only 50 spectra the result is
    // held at the last index, 49.
    EXPECT_EQ(harva::spectrumIndex(402, 4, 1000), 101);
    EXPECT_EQ(harva::spectrumIndex(401, 4, 1000), 100);
    EXPECT_EQ(harva::spectrumIndex(402, 4, 50), 49);
    const std::vector<int> beats = {10, 20, 30, 40, 50};
    // Beats are chosen by their number in the whole piece. The base 5 makes the five beats numbers
    // 5 to 9, and those with remainder 1 modulo 2 are 5, 7 and 9, at frames 10, 30 and 50.
    const auto s = harva::selectBeats(beats, 5, 1, 2, 4, 20, 180);
    EXPECT_EQ(s.selectedBeats, (std::vector<int>{10, 30, 50}));
    ASSERT_EQ(s.slices.size(), 3u);
    // A slice is half-open and runs to the next selected beat, not the next beat: frame 10 gives
    // spectrum 3 and frame 30 gives 8. The last slice runs to the end of the spectra, 20.
    EXPECT_EQ(s.slices[0], std::make_pair(3, 8));
    EXPECT_EQ(s.slices[2], std::make_pair(13, 20));
    EXPECT_FLOAT_EQ(s.beatTimes[1], 30.0f * 180 / 44100);
    // A step of zero has no remainder to select by and is refused.
    EXPECT_THROW(harva::selectBeats(beats, 0, 0, 0, 4, 20, 180), std::invalid_argument);
}

class SliceFeatures : public ::testing::Test {
protected:
    Hpcp::CHpcp profile{12, 6, "C0", 16384, 0, 10, 0, 44100, 48, 3, 0, true};
    harva::SpectrumList spectra;
    void SetUp() override {
        for (int s = 0; s < 6; ++s) {
            std::vector<double> v(72);
            // The values are positive and jump about from spectrum to spectrum, so a median taken
            // without sorting would differ from the expected one.
            for (int b = 0; b < 72; ++b) v[static_cast<std::size_t>(b)] = 0.001 + std::fmod(b * 0.37 + s * 1.3, 2.0);
            spectra.push_back(v);
        }
    }
};

TEST_F(SliceFeatures, EmptySliceGivesTheZeroSpectrumsFeature) {
    // Beats 8 and 9 both fall on spectrum 2: the first slice is empty.
    const auto s = harva::selectBeats({8, 9}, 0, 0, 1, 4, 6, 180);
    std::vector<std::vector<double>> out;
    harva::sliceFeatures(spectra, s, 4, profile, out);
    ASSERT_EQ(out.size(), 2u);
    ASSERT_EQ(out[0].size(), 26u);
    for (double v : out[0]) EXPECT_EQ(v, 0.0);
    // The second slice is spectra 2..5; its median (upper middle of four)
    // per bin, computed here by sorting.
    std::vector<double> median(72);
    for (std::size_t b = 0; b < 72; ++b) {
        std::vector<double> column;
        for (int i = 2; i < 6; ++i) column.push_back(spectra[static_cast<std::size_t>(i)][b]);
        std::sort(column.begin(), column.end());
        // In bin 0 the spectra 2 to 5 hold 0.601, 1.901, 1.201 and 0.501; sorted, index 2 is
        // 1.201. The lower middle or the mean of both would give another value.
        median[b] = column[2];
    }
    std::vector<double> want(26);
    // Positions 24 and 25 of the 26 receive the two separate scalar outputs, behind the 24 values
    // written from the start of the array.
    Hpcp::CHpcp::convertToHpcpfeature<double>(want.data(), want[25], want[24], median.data(), 6, 12, 72, true);
    for (std::size_t i = 0; i < 26; ++i) EXPECT_DOUBLE_EQ(out[1][i], want[i]) << i;

    harva::sliceFeatures(spectra, s, 3, profile, out);
    double norm = 0;
    for (double v : median) norm += v * v;
    // Type 3 is the median spectrum divided by its Euclidean length plus 0.1, which keeps the
    // divisor above zero for an all-zero spectrum.
    EXPECT_DOUBLE_EQ(out[1][5], median[5] / (std::sqrt(norm) + 0.1));
    harva::sliceFeatures(spectra, s, 1, profile, out);
    // The same output vector is passed again, and its entry now has 12 values instead of 72: each
    // call replaces the former features. Type 1 is the second dozen of the type 4 feature.
    EXPECT_EQ(out[1].size(), 12u);
    EXPECT_DOUBLE_EQ(out[1][0], want[12]);
}

TEST_F(SliceFeatures, TypesOutsideTheTableAreRefusedOnceABeatIsSelected) {
    std::vector<std::vector<double>> out;
    // The single beat has number 0, and remainder 1 modulo 2 is asked for, so nothing is selected
    // and the type is never looked at.
    const auto none = harva::selectBeats({8}, 0, 1, 2, 4, 6, 180);
    EXPECT_NO_THROW(harva::sliceFeatures(spectra, none, 7, profile, out));
    EXPECT_TRUE(out.empty());
    const auto one = harva::selectBeats({8}, 0, 0, 1, 4, 6, 180);
    try {
        harva::sliceFeatures(spectra, one, 7, profile, out);
        ADD_FAILURE() << "type 7 accepted";
    } catch (const std::logic_error& e) {
        // std::invalid_argument derives from std::logic_error and would be caught here too, so the
        // message is what tells the two refusals apart.
        EXPECT_STREQ(e.what(), "Invalid TYPE");
    }
    try {
        harva::sliceFeatures(spectra, one, 5, profile, out);
        ADD_FAILURE() << "type 5 accepted";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Cannot use feature other than JointHPCP or SemitonePow");
    }
}

TEST(BeatSliceFeatureGenerator, PushesAreCutIntoHops) {
    harva::BeatSliceFeatureGenerator g(16384, 180);
    std::vector<float> x(200, 0.0f);
    g.push(x.data(), 100);
    EXPECT_EQ(g.buffered(), 100);
    EXPECT_EQ(g.detector().frameCount(), 0);
    g.push(x.data(), 100);
    EXPECT_EQ(g.detector().frameCount(), 1);
    // Of the 200 samples one hop of 180 is used and 20 wait for the next push.
    EXPECT_EQ(g.buffered(), 20);
    harva::BeatSliceFeatureGenerator filled(16384, 180);
    filled.push(x.data(), 100);
    filled.push(x.data(), 80);  // exactly completes the hop
    EXPECT_EQ(filled.detector().frameCount(), 1);
    EXPECT_EQ(filled.buffered(), 0);
    harva::BeatSliceFeatureGenerator exact(16384, 180);
    exact.push(x.data(), 180);
    EXPECT_EQ(exact.detector().frameCount(), 1);
    EXPECT_EQ(exact.buffered(), 0);
    // Nothing pushed at all: finishing still leaves one filler spectrum.
    harva::BeatSliceFeatureGenerator empty(16384, 180);
    empty.finish();
    ASSERT_EQ(empty.spectra().size(), 1u);
    EXPECT_EQ(empty.spectra()[0][0], 1e-20);
}

TEST(BeatSliceFeatureGenerator, SegmentCutCarriesTheGridAndTheBeatCount) {
    harva::BeatSliceFeatureGenerator g(16384, 180);
    const auto x = nw::analysis::testing::clickTrack(12.0, 120.0);
    // Blocks of 1000 samples hold 5 hops and 100 samples more, so hops regularly span two pushes.
    for (std::size_t at = 0; at < x.size(); at += 1000)
        g.push(x.data() + at, static_cast<int>(std::min<std::size_t>(1000, x.size() - at)));
    g.finish();
    const int beats = static_cast<int>(g.beats().size());
    ASSERT_GT(beats, 30);
    std::vector<std::vector<double>> features;
    g.generateFeatures(features, 4, 0, 2);
    // Beats 0, 2, 4, ... are selected, which is half of them rounded up: 31 beats would give 16
    // features. Feature 1 therefore belongs to beat 2.
    ASSERT_EQ(features.size(), static_cast<std::size_t>((beats + 1) / 2));
    for (const auto& f : features) EXPECT_EQ(f.size(), 26u);
    EXPECT_FLOAT_EQ(g.beatTime(1), static_cast<float>(g.beats()[2]) * 180 / 44100);

    int period, phase, wantPeriod, wantPhase;
    // The grid is that of the last frame and has to be read before the reset, which takes the
    // detector back to frame 0.
    g.getCarryOver(&period, &phase);
    g.detector().getInfoAtFrame(g.detector().frameCount() - 1, &wantPeriod, &wantPhase);
    EXPECT_EQ(period, wantPeriod);
    EXPECT_EQ(phase, wantPhase);
    g.reset();
    EXPECT_TRUE(g.spectra().empty());
    // The beats of the closed segment are added to the base, while the start state is gone until
    // the carry-over is set explicitly.
    EXPECT_EQ(g.beatBase(), beats);
    EXPECT_EQ(g.detector().frameCount(), 0);
    EXPECT_FALSE(g.detector().tracker().model().hasStartState());
    g.setCarryOver(period, phase);
    const auto& model = g.detector().tracker().model();
    ASSERT_TRUE(model.hasStartState());
    // The period is scaled by 2/3 in integers and then clamped to the model's range: 180 would
    // become 120, and 90 would become 60 and be raised to 73.
    EXPECT_EQ(model.startPeriod(), std::clamp(period * 2 / 3, 73, 148));
}

}  // namespace
