// The whole-sequence decoder against an exhaustive search on a tiny model,
// and its boundary cases: no or one observation, a fixed start position,
// the self-transition factors and the order among equal scores.
#include "analysis/decode/OfflineHmm.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <tuple>

using namespace harva;

namespace {

constexpr int kClasses = 2;
// A state inside one block is 12 * class + root, so state 14 is class 1 with root 2.
constexpr int kStates = 12 * kClasses;
// Multiplies the probability of staying in the same state, indexed by beat position. The
// exhaustive search applies it by hand, because the decoder applies its own when a transition is
// added.
constexpr double kFactor[4] = {1.0, 1000.0, 10.0, 1000.0};

// Draws a two-component mixture for each half of the feature. The means are not unit vectors and
// logNorm is not the true normaliser; the comparison only needs both searches to use the same
// density.
std::shared_ptr<JointHpcpPowPdf> randomDensity(std::mt19937& rng) {
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    auto pdf = std::make_shared<JointHpcpPowPdf>();
    for (VmfMixture* m : {&pdf->low, &pdf->middle}) {
        m->weights = UVector(2);
        m->weights[0] = 0.4;
        m->weights[1] = 0.6;
        m->components.assign(2, VmfComponent());
        for (auto& c : m->components) {
            for (std::size_t i = 0; i < 12; ++i) c.mean[i] = u(rng);
            // u(rng) + 1 lies between 0 and 2, so kappa lies between 3 and 13.
            c.kappa = 3.0 + 5.0 * (u(rng) + 1.0);
            c.logNorm = -5.0 + u(rng);
        }
    }
    return pdf;
}

struct TinyModel {
    // probability[mode][position][from][to], roots relative to the key.
    std::vector<double> probability = std::vector<double>(2 * 4 * kStates * kStates, 0.0);
    std::vector<std::shared_ptr<JointHpcpPowPdf>> densities;
    double& p(int m, int pos, int from, int to) {
        // Mode is the slowest index and the target state the fastest: mode 1, position 2, from 3,
        // to 4 is ((6 * 24 + 3) * 24) + 4 = 3532. The reference lets makeModel write through the
        // same formula.
        return probability[static_cast<std::size_t>(((m * 4 + pos) * kStates + from) * kStates + to)];
    }
};

TinyModel makeModel(std::mt19937& rng) {
    TinyModel model;
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int m = 0; m < 2; ++m)
        for (int pos = 0; pos < 4; ++pos)
            for (int to = 0; to < kStates; ++to) {
                // One source is guaranteed for each target, so no state is unreachable. The modulo
                // keeps the index below 24 even if the product rounds up.
                const int always = static_cast<int>(u(rng) * kStates) % kStates;
                // The other sources are kept about two times in three, and a kept value is at
                // least 0.01. Entries left at 0 mean that there is no such transition.
                for (int from = 0; from < kStates; ++from)
                    if (from == always || u(rng) > 1.0 / 3.0) model.p(m, pos, from, to) = 0.01 + u(rng);
            }
    for (int c = 0; c < kClasses; ++c) model.densities.push_back(randomDensity(rng));
    return model;
}

// Passes on raw probabilities without kFactor, and leaves out zeros because addTransition refuses
// them. The densities are shared with the model, so both searches score with the same objects.
OfflineHmm decoderOf(TinyModel& model) {
    OfflineHmm hmm(kClasses);
    for (int c = 0; c < kClasses; ++c) hmm.setEmission(c, model.densities[static_cast<std::size_t>(c)]);
    for (int m = 0; m < 2; ++m)
        for (int pos = 0; pos < 4; ++pos)
            for (int from = 0; from < kStates; ++from)
                for (int to = 0; to < kStates; ++to)
                    if (model.p(m, pos, from, to) > 0.0) hmm.addTransition(m, pos, from, to, model.p(m, pos, from, to));
    return hmm;
}

// Turns both halves so that root r lands on entry 0: for r = 7, g[0] is f[7] and g[12] is f[19].
// Entries 24 and 25 stay 0, so the comparison relies on the densities not using them.
std::vector<double> rotated(const std::vector<double>& f, int r) {
    std::vector<double> g(26);
    for (int k = 0; k < 12; ++k) {
        g[static_cast<std::size_t>(k)] = f[static_cast<std::size_t>((k + r) % 12)];
        g[static_cast<std::size_t>(12 + k)] = f[static_cast<std::size_t>(12 + (k + r) % 12)];
    }
    return g;
}

}  // namespace

TEST(WholeSequenceDecoder, EqualsAnExhaustiveSearch) {
    std::mt19937 rng(20261227);
    TinyModel model = makeModel(rng);
    OfflineHmm hmm = decoderOf(model);
    // Four observations give 24^4 = 331776 paths for each of the 2 * 4 * 12 = 96 settings; one
    // more would multiply the work by 24.
    constexpr int T = 4;
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<std::vector<double>> features(T, std::vector<double>(26));
    for (auto& f : features)
        for (double& x : f) x = u(rng);
    for (const auto& f : features) hmm.addObservation(f);
    const double score = hmm.decode();

    // emission[t][class * 12 + absolute root]
    double emission[T][kStates];
    // Emissions depend on the absolute root and not on the setting, so one table serves all 96
    // settings.
    for (int t = 0; t < T; ++t)
        for (int r = 0; r < 12; ++r)
            for (int c = 0; c < kClasses; ++c)
                emission[t][12 * c + r] =
                    model.densities[static_cast<std::size_t>(c)]->logLikelihood(rotated(features[static_cast<std::size_t>(t)], r));
    double best = -1e300;
    std::array<int, T> bestPath{};
    std::tuple<int, int, int> bestSetting{-1, -1, -1};
    for (int m = 0; m < 2; ++m)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 12; ++k) {
                // Keeps the class and counts the root from key k; adding 12 avoids a negative
                // remainder. For k = 5, state 14 becomes 12 + (2 - 5 + 12) % 12 = 21.
                auto rel = [k](int a) { return 12 * (a / 12) + (a % 12 - k + 12) % 12; };
                // log transition into observation t from a to b, or NaN
                auto logTransition = [&](int t, int a, int b) {
                    // j is the position of observation 1, and a transition uses the position of
                    // the observation it enters.
                    const int pos = (j + t - 1) % 4;
                    const double p = model.p(m, pos, rel(a), rel(b));
                    // NaN marks a missing transition, which the loops skip together with
                    // everything below it.
                    return p > 0.0 ? std::log(p * (a == b ? kFactor[pos] : 1.0)) : NAN;
                };
                for (int s0 = 0; s0 < kStates; ++s0)
                    for (int s1 = 0; s1 < kStates; ++s1) {
                        const double t1 = logTransition(1, s0, s1);
                        if (std::isnan(t1)) continue;
                        const double head = emission[0][s0] + emission[1][s1] + t1;
                        for (int s2 = 0; s2 < kStates; ++s2) {
                            const double t2 = logTransition(2, s1, s2);
                            if (std::isnan(t2)) continue;
                            const double mid = head + t2 + emission[2][s2];
                            for (int s3 = 0; s3 < kStates; ++s3) {
                                const double t3 = logTransition(3, s2, s3);
                                if (std::isnan(t3)) continue;
                                const double total = mid + t3 + emission[3][s3];
                                // The strict comparison keeps the first of equal totals, hence the
                                // smallest mode, position and key.
                                if (total > best) {
                                    best = total;
                                    bestPath = {s0, s1, s2, s3};
                                    bestSetting = {m, j, k};
                                }
                            }
                        }
                    }
            }
    EXPECT_NEAR(score, best, 1e-9 * std::abs(best));
    int m, j, k;
    hmm.getDecodedSetting(&m, &j, &k);
    EXPECT_EQ(std::make_tuple(m, j, k), bestSetting);
    ASSERT_EQ(hmm.path().size(), static_cast<std::size_t>(T));
    for (int t = 0; t < T; ++t) {
        // Observation 0 lies one position before j; adding 3 instead of subtracting 1 keeps the
        // value from going negative.
        const int position = (j + t + 3) % 4;
        // Path states hold absolute roots. State 14 at position 1, mode 1, key 5 is 14 + 24 * (1 +
        // 4 * (1 + 10)) = 1094.
        EXPECT_EQ(hmm.path()[static_cast<std::size_t>(t)], bestPath[static_cast<std::size_t>(t)] + kStates * (position + 4 * (m + 2 * k)))
            << "observation " << t;
    }
}

TEST(WholeSequenceDecoder, BoundaryCases) {
    std::mt19937 rng(7);
    TinyModel model = makeModel(rng);
    {
        OfflineHmm hmm = decoderOf(model);
        EXPECT_EQ(hmm.decode(), 0.0);
        EXPECT_TRUE(hmm.path().empty());
        int m, j, k;
        hmm.getDecodedSetting(&m, &j, &k);
        EXPECT_EQ(std::make_tuple(m, j, k), std::make_tuple(0, 0, 0));
        // Set after a first decode, so this also shows that a later decode takes up new
        // constraints.
        hmm.setConstraints(1, 2, 5);
        hmm.decode();
        hmm.getDecodedSetting(&m, &j, &k);
        EXPECT_EQ(std::make_tuple(m, j, k), std::make_tuple(1, 2, 5)) << "the first of the constrained ranges";
    }
    {
        OfflineHmm hmm = decoderOf(model);
        std::vector<double> f(26);
        for (double& x : f) x = std::uniform_real_distribution<double>(-1, 1)(rng);
        hmm.addObservation(f);
        // A single observation uses no transition, so all settings tie and the first one stays;
        // its start position 0 puts observation 0 at (0 + 0 + 3) % 4 = 3.
        const double score = hmm.decode();
        int bestState = 0;
        double bestEmission = -1e300;
        for (int c = 0; c < kClasses; ++c)
            for (int r = 0; r < 12; ++r) {
                const double e = model.densities[static_cast<std::size_t>(c)]->logLikelihood(rotated(f, r));
                if (e > bestEmission) {
                    bestEmission = e;
                    bestState = 12 * c + r;
                }
            }
        EXPECT_DOUBLE_EQ(score, bestEmission);
        ASSERT_EQ(hmm.path().size(), 1u);
        EXPECT_EQ(hmm.path()[0], bestState + kStates * 3) << "position 3, mode 0, key 0";
    }
    {
        OfflineHmm hmm = decoderOf(model);
        // A -1 leaves mode and key free; only the start position is held at 2.
        hmm.setConstraints(-1, 2, -1);
        std::vector<double> f(26, 0.1);
        for (int t = 0; t < 4; ++t) hmm.addObservation(f);
        hmm.decode();
        const int expected[] = {1, 2, 3, 0};
        for (int t = 0; t < 4; ++t)
            EXPECT_EQ(hmm.path()[static_cast<std::size_t>(t)] / kStates % 4, expected[t]) << "observation " << t;
    }
    {
        OfflineHmm hmm(kClasses);
        // The stored value is a logarithm with the stay factor already in it: at position 1, 0.001
        // * 1000 gives ln 1 = 0, while position 0 has factor 1 and keeps ln 0.001.
        EXPECT_EQ(hmm.addTransition(0, 1, 5, 5, 0.001), 0);
        EXPECT_EQ(hmm.addTransition(0, 0, 5, 5, 0.001), 0);
        EXPECT_EQ(hmm.addTransition(0, 0, 4, 5, 0.0), -1);
        EXPECT_EQ(hmm.addTransition(0, 0, 4, 5, -1.0), -1);
        ASSERT_EQ(hmm.incoming(0, 1, 5).size(), 1u);
        EXPECT_NEAR(hmm.incoming(0, 1, 5)[0].second, std::log(1.0), 1e-12);
        ASSERT_EQ(hmm.incoming(0, 0, 5).size(), 1u);
        EXPECT_NEAR(hmm.incoming(0, 0, 5)[0].second, std::log(0.001), 1e-12);
        EXPECT_EQ(hmm.setEmission(kClasses, nullptr), -1);
    }
    {
        // Uniform moves and no stays: every setting scores the same, and the
        // smallest mode, position and key stay; every source ties too, so the
        // path takes the smallest one: it alternates between states 0 and 1.
        OfflineHmm hmm(kClasses);
        for (int c = 0; c < kClasses; ++c) hmm.setEmission(c, std::make_shared<JointHpcpPowPdf>());
        for (int m = 0; m < 2; ++m)
            for (int pos = 0; pos < 4; ++pos)
                for (int from = 0; from < kStates; ++from)
                    for (int to = 0; to < kStates; ++to)
                        if (from != to) hmm.addTransition(m, pos, from, to, 0.5);
        // Zero features score 0 everywhere, so every allowed path totals 4 ln 0.5.
        for (int t = 0; t < 5; ++t) hmm.addObservation(std::vector<double>(26, 0.0));
        hmm.decode();
        int m, j, k;
        hmm.getDecodedSetting(&m, &j, &k);
        EXPECT_EQ(std::make_tuple(m, j, k), std::make_tuple(0, 0, 0));
        ASSERT_EQ(hmm.path().size(), 5u);
        // Read from the end: the last state is 0, its smallest other source is 1, and that one's
        // is 0. With five observations the even ones are therefore 0.
        for (int t = 0; t < 5; ++t) EXPECT_EQ(hmm.path()[static_cast<std::size_t>(t)] % kStates, t % 2 == 0 ? 0 : 1) << t;
    }
}
