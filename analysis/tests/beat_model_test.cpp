/*
 * Exercises the beat tracking model from its parts up to the offline tracker that feeds it. The
 * tempo model is checked first by its layout of states, then by feeding observations and reading
 * the decoded path, and by stepping it forward without decoding. A state number packs a tempo
 * index and a phase, which the two small helpers unpack for the assertions. The tracker test
 * pushes spectra and looks at the observations that reach the model, and the last tests check the
 * filter bank, the comb filters and the beat weights separately.
 */
#include "analysis/beat/BeatTempoHmm.h"
#include "analysis/beat/CombFilterBank.h"
#include "analysis/beat/LogFreqFilterBank.h"
#include "analysis/beat/QzBeatTrackOffline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The model as the offline tracker builds it: 245 frames per second,
// 100-200 bpm, decimation 3.
Bexto::BeatTempoHmm offlineModel() { return Bexto::BeatTempoHmm(12, 148, 3, 73, 148, 245 * 60 / 130.0f, 33.92f); }

TEST(BeatTempoHmm, StructureOfTheOfflineSetUp) {
    const Bexto::QzBeatTrackOffline tracker(1024, 10, 3, 44100, 245, 100, 200);
    EXPECT_EQ(tracker.periodCount(), 148);
    EXPECT_EQ(tracker.historyLength(), 5);
    const auto& m = tracker.model();
    EXPECT_EQ(m.fpbMin(), 73);
    EXPECT_EQ(m.fpbMax(), 148);
    EXPECT_EQ(m.tempoCount(), 76);
    // Each tempo owns one block of floor(period / 3) states, so period 73 has 24 and period 148
    // has 49. Summed over periods 73 to 148 this gives 2774.
    EXPECT_EQ(m.stateCount(), 2774);
    EXPECT_EQ(m.blockLength(0), 24);
    EXPECT_EQ(m.blockLength(75), 49);
    // Blocks lie one after another in tempo order, so the last one ends exactly at the state count
    // and starts at 2725.
    EXPECT_EQ(m.blockStart(75), 2774 - 49);
    // The admitted neighbours grow with the period: the distance is measured
    // on the logarithm of the period.
    EXPECT_EQ(m.transitionFrom(0), 0);
    // The upper bound is exclusive: tempo 0 reaches tempos 0, 1 and 2. Likewise 76 for tempo 75 is
    // one past the last tempo.
    EXPECT_EQ(m.transitionTo(0), 3);
    EXPECT_EQ(m.transitionFrom(75), 71);
    EXPECT_EQ(m.transitionTo(75), 76);
    // Tempo 14 reaches tempo 17 at a distance of exactly 2W = 24 and not
    // tempo 11 at 25.
    EXPECT_EQ(m.transitionFrom(14), 12);
    EXPECT_EQ(m.transitionTo(14), 18);
    // Staying at a tempo is the most likely move.
    EXPECT_GT(m.transitionWeight(40, 40), m.transitionWeight(40, m.transitionFrom(40)));
}

int tempoOf(const Bexto::BeatTempoHmm& m, int state) {
    int tau, k;
    m.tempoAndPhase(state, &tau, &k);
    return tau;
}
int phaseOf(const Bexto::BeatTempoHmm& m, int state) {
    int tau, k;
    m.tempoAndPhase(state, &tau, &k);
    return k;
}

TEST(BeatTempoHmm, DecodedPhaseCountsDownAndBeatsLandOnPulses) {
    auto m = offlineModel();
    // A pulse every 40 observations: a period of 120 frames, tempo 47.
    const int count = 400;
    for (int t = 0; t < count; ++t) m.addObservation({t % 40 == 7 ? 4.0f : 0.0f, boost::none});
    m.decode();
    const auto& path = m.path();
    ASSERT_EQ(path.size(), static_cast<std::size_t>(count));
    for (int t = 1; t < count; ++t) {
        // The phase counts down by one per observation and the tempo may change only when phase 0
        // has been reached. Period 120 has a block of 40 states, so its phase runs 39, 38, ... 0
        // and then starts again at the top of the next tempo's block.
        const int before = path[static_cast<std::size_t>(t - 1)], now = path[static_cast<std::size_t>(t)];
        if (phaseOf(m, before) == 0)
            EXPECT_EQ(phaseOf(m, now), m.blockLength(tempoOf(m, now)) - 1) << t;
        else {
            EXPECT_EQ(tempoOf(m, now), tempoOf(m, before)) << t;
            EXPECT_EQ(phaseOf(m, now), phaseOf(m, before) - 1) << t;
        }
    }
    // The first pulse, at 7, is left out; the nine from 47 to 367 must each fall on phase 0.
    for (int t = 47; t < count; t += 40) {
        EXPECT_EQ(phaseOf(m, path[static_cast<std::size_t>(t)]), 0) << t;
        EXPECT_EQ(m.fpbMin() + tempoOf(m, path[static_cast<std::size_t>(t)]), 120) << t;
    }
}

TEST(BeatTempoHmm, StartStateIsClampedWrappedAndSeedsTheDecoding) {
    auto m = offlineModel();
    // A period above the range is clamped to 148, while phase 5 already fits its block of 49 and
    // stays.
    m.setStartState(200, 5);
    EXPECT_EQ(m.startPeriod(), 148);
    EXPECT_EQ(m.startPhase(), 5);
    // The phase wraps at the block length of the period: 60 modulo 49 is 11.
    m.setStartState(148, 49 + 11);
    EXPECT_EQ(m.startPhase(), 11);
    m.setStartState(120, 10);
    // Silent observations carry no pulse that could move the grid, so the decoded path shows the
    // start state alone.
    for (int t = 0; t < 60; ++t) m.addObservation({0.0f, boost::none});
    m.decode();
    // From phase 10 of period 120 the grid counts down to its beat at t = 9.
    const int first = m.path()[0];
    EXPECT_EQ(m.fpbMin() + tempoOf(m, first), 120);
    // The start state stands one step before the first observation, hence 9 and not 10 at t = 0.
    EXPECT_EQ(phaseOf(m, first), 9);
    EXPECT_EQ(phaseOf(m, m.path()[9]), 0);
}

TEST(BeatTempoHmm, ObservationsKeepEveryEightiethDistribution) {
    auto m = offlineModel();
    // The 161 observations run from 0 to 160, so distributions remain at 0, 80 and 160 and both
    // sides of each boundary are covered.
    for (int t = 0; t < 161; ++t) m.addObservation({0.0f, std::vector<float>(148, 1.0f)});
    const auto& o = m.observations();
    for (int t = 0; t < 161; ++t) EXPECT_EQ(o[static_cast<std::size_t>(t)].tempoDistribution.has_value(), t % 80 == 0) << t;
}

TEST(BeatTempoHmm, ForwardStepFollowsAPulse) {
    auto m = offlineModel();
    int beatsOnPulse = 0, pulses = 0;
    for (int t = 0; t < 800; ++t) {
        const bool pulse = t % 30 == 0;  // 90 frames
        m.step(pulse ? 4.0f : 0.0f);
        // The first 400 steps let the forward probabilities settle. The pulses counted after that
        // are the 13 from 420 to 780.
        if (t > 400 && pulse) {
            ++pulses;
            beatsOnPulse += phaseOf(m, m.bestState()) == 0;
        }
    }
    EXPECT_EQ(beatsOnPulse, pulses);
    EXPECT_NEAR(m.fpbMin() + tempoOf(m, m.bestState()), 90, 1);
}

TEST(QzBeatTrackOffline, AClickInSilenceIsCarriedByItsGroupsObservation) {
    Bexto::QzBeatTrackOffline tracker(1024, 10, 3, 44100, 245, 100, 200);
    std::vector<float> silence(512, 0.0f), click(512, 0.0f);
    // Bins 1 to 185 are the ones to which the filter bank test below finds a weight, so the click
    // reaches the whole analysed range.
    for (int bin = 1; bin < 186; ++bin) click[static_cast<std::size_t>(bin)] = 1000.0f;
    tracker.pushData(silence.data());
    EXPECT_EQ(tracker.model().observations().size(), 1u);  // frame 0 makes the first observation
    for (int f = 1; f < 60; ++f) tracker.pushData(f == 31 ? click.data() : silence.data());
    EXPECT_EQ(tracker.frameCount(), 60);
    const auto& obs = tracker.model().observations();
    // Observations come at frames 0, 3, ... 57, which makes 20; frames 58 and 59 still wait for
    // their group to fill.
    ASSERT_EQ(obs.size(), 20u);
    // Frame 31 belongs to the group of frames 31-33, observed at frame 33.
    for (std::size_t t = 0; t < obs.size(); ++t) {
        if (t == 11) {
            // The expected value is about 4.36 and does not contain the click's level of 1000. The
            // drop back to silence afterwards must give exactly zero, not a negative onset.
            EXPECT_NEAR(obs[t].onset, 0.95f / std::sqrt(0.0475f), 0.01f);
        } else {
            EXPECT_EQ(obs[t].onset, 0.0f) << t;
        }
    }
}

TEST(LogFreqFilterBank, TenBandsFrom50To8000Hz) {
    const Bexto::LogFreqFilterBank bank(10, 512, 1024, 44100, 50, 8000);
    for (int bin = 0; bin < 512; ++bin) {
        float total = 0;
        for (int b = 0; b < 10; ++b) total += bank.weight(b, bin);
        // Bin 1 lies below the first band's centre and the top bins above the
        // last band's: they keep only their one share. The bins between are
        // split whole between two neighbouring bands.
        if (bin >= 1 && bin <= 185) {
            // Bins are 44100 / 1024, about 43.07 Hz, apart: bin 185 lies at 7967 Hz and bin 186 at
            // 8010 Hz, just past the upper limit.
            EXPECT_GT(total, 0.0f) << bin;
        } else {
            EXPECT_EQ(total, 0.0f) << bin;
        }
        if (bin >= 2 && bin <= 140) {
            EXPECT_NEAR(total, 1.0f, 1e-5) << bin;
        }
    }
    EXPECT_NEAR(bank.weight(0, 1), 0.79f, 0.01f);
    EXPECT_EQ(bank.band(0).firstBin, 1);
    std::vector<float> spectrum(512, 0.0f), out(10);
    spectrum[1] = 2.0f;
    bank.apply(spectrum.data(), out.data());
    // Bin 1 gives its single share to band 0, so the output is about 2 * 0.79 = 1.58 and the other
    // bands stay at exactly zero.
    EXPECT_NEAR(out[0], 2.0f * bank.weight(0, 1), 1e-6);
    for (int b = 1; b < 10; ++b) EXPECT_EQ(out[static_cast<std::size_t>(b)], 0.0f);
}

TEST(CombFilterBank, ResonatesAtThePulsePeriod) {
    Bexto::CombFilterBank comb(148, 735);
    for (int t = 0; t < 3000; ++t) comb.update(t % 40 == 0 ? 1.0f : 0.0f);
    std::vector<float> v;
    comb.resonance(v);
    ASSERT_EQ(v.size(), 148u);
    EXPECT_EQ(v[0], 0.0f);
    // The index into the result is the lag itself. The search stops before 80 because a pulse
    // train of period 40 also repeats at its multiples.
    const auto best = std::max_element(v.begin() + 20, v.begin() + 70) - v.begin();
    EXPECT_EQ(best, 40);
    EXPECT_GT(v[40], 2.0f * v[47]);
}

TEST(BeatPattern, FirstBeatCountsDouble) {
    const Bexto::BeatPattern p(4);
    // The weights are 2, 1, 1, 1 divided by their sum of 5.
    EXPECT_FLOAT_EQ(p.weights()[0], 0.4f);
    EXPECT_FLOAT_EQ(p.weights()[3], 0.2f);
}

}  // namespace
