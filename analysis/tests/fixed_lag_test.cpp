// The bass tracker's stay by beat position and the fixed-lag decoder: the
// emission gate on value 25, the order among equal hypotheses, positions
// reported after n beats, the first decisions tracing into the initial rows,
// and an online model that failed to load.
#include "analysis/decode/BassTracker.h"
#include "analysis/decode/FixedLagHmm.h"
#include "analysis/tests/support/ModelFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>
#include <vector>

using namespace harva;

// Recomputes two forward steps by hand and compares them with the tracker. The second step lands
// on position 3, where the stay is 0.7 and not 0.99.
TEST(BassTracker, StayFollowsTheBeatPositionAndZerosStayUniform) {
    constexpr int L = 8;
    std::vector<float> first(12, 0.0f), second(12, 0.0f);
    first[4] = 1.0f;
    second[9] = 1.5f;
    // Each pitch class gets a tenth of both neighbours, wrapping round the octave: (i + 11) % 12
    // is the semitone below. For `first`, class 4 gives e^1 + 0.5, about 3.22, classes 3 and 5
    // give about 1.61, and the rest 1.5.
    auto evidence = [](const std::vector<float>& x) {
        std::vector<double> e(12);
        for (int i = 0; i < 12; ++i) e[static_cast<std::size_t>(i)] = std::exp(x[static_cast<std::size_t>(i)] + 0.1 * x[static_cast<std::size_t>((i + 11) % 12)] + 0.1 * x[static_cast<std::size_t>((i + 1) % 12)]) + 0.5;
        return e;
    };
    auto normalise = [](std::vector<double>& v) {
        double s = 0;
        for (double x : v) s += x;
        for (double& x : v) x /= s;
    };
    // The forward row after a beat at position 2, then one at position 3,
    // for a given stay of the second step.
    auto expected = [&](double stay) {
        const auto e1 = evidence(first), e2 = evidence(second);
        std::vector<double> f1(12), f2(12);
        // Nothing precedes the first beat, so all 12 earlier states weigh 1: one stay of 0.99 and
        // eleven moves of 0.01. The factor is the same for each class and normalising removes it,
        // apart from the tiny 1e-10 floor.
        for (int j = 0; j < 12; ++j) f1[static_cast<std::size_t>(j)] = (0.99 + 0.01 * 11) * e1[static_cast<std::size_t>(j)] + 1e-10;
        normalise(f1);
        for (int j = 0; j < 12; ++j) {
            double sum = 0;
            // A move weighs 1 - stay for each other class, not shared among the eleven. At 0.7 the
            // weights add up to 4.0, which is why the row has to be normalised afterwards.
            for (int k = 0; k < 12; ++k) sum += (j == k ? stay : 1.0 - stay) * f1[static_cast<std::size_t>(k)];
            f2[static_cast<std::size_t>(j)] = sum * e2[static_cast<std::size_t>(j)] + 1e-10;
        }
        normalise(f2);
        return f2;
    };
    BassTracker tracker(L);
    tracker.setBeatPositions(4);
    tracker.addBeat(first.data(), 12, 2);
    tracker.addBeat(second.data(), 12, 3);
    // forward() holds L rows of 12 with the newest last.
    const std::vector<double> newest(tracker.forward().begin() + 12 * (L - 1), tracker.forward().end());
    // The float constant is widened on purpose: 0.7f differs from 0.7 by about 1e-8, far more than
    // the 1e-12 tolerance below.
    const auto right = expected(static_cast<double>(0.7f));
    const auto wrong = expected(static_cast<double>(0.99f));
    for (int j = 0; j < 12; ++j) EXPECT_NEAR(newest[static_cast<std::size_t>(j)], right[static_cast<std::size_t>(j)], 1e-12) << j;
    EXPECT_GT(std::abs(right[9] - wrong[9]), 1e-3) << "the check tells the stays apart";

    BassTracker quiet(L);
    quiet.setBeatPositions(4);
    const std::vector<float> zeros(12, 0.0f);
    // Positions 0, 1, 2, 3, 0: silence has to stay uniform whichever stay applies.
    for (int i = 0; i < 5; ++i) quiet.addBeat(zeros.data(), 12, i % 4);
    for (int j = 0; j < 12; ++j) EXPECT_NEAR(quiet.forward()[static_cast<std::size_t>(12 * (L - 1) + j)], 1.0 / 12, 1e-12);
    // With all classes equal, the lowest one is chosen.
    EXPECT_EQ(quiet.currentBass(), 0);
}

namespace {

// A decoder with 12 states, one chord class on 12 roots, whose transitions all weigh the same. No
// path is favoured, so the result rests on the emission and the order of visiting. The emission
// and transitions are set before prepare().
FixedLagHmm uniformDecoder(int lag) {
    FixedLagHmm hmm(lag, 12, 1);
    auto pdf = std::make_shared<JointHpcpPowPdf>();
    pdf->low.components[0].mean[0] = 1.0;
    pdf->middle.components[0].mean[0] = 1.0;
    hmm.setEmission(0, pdf);
    for (int m = 0; m < 2; ++m)
        for (int p = 0; p < 4; ++p)
            for (int from = 0; from < 12; ++from)
                for (int to = 0; to < 12; ++to) hmm.addTransition(m, p, from, to, 0.5);
    hmm.prepare();
    return hmm;
}

}  // namespace

TEST(FixedLagDecoder, GateTiesPositionsAndTheFirstDecisions) {
    FixedLagHmm hmm = uniformDecoder(8);
    std::vector<float> f(26, 0.0f);
    // Values 0 to 11 and 12 to 23 are two chroma halves, so 3 and 15 both mark root 3. Value 25 is
    // the one the gate reads.
    f[3] = 1.0f;
    f[15] = 1.0f;
    f[25] = 0.2f;
    hmm.processBeat(f.data(), 26);
    const std::vector<double>& e = hmm.emissionRow();
    // Row 7 is the newest of the 8 in the lag. A value of exactly 0.2f is still shut out.
    for (int s = 0; s < 12; ++s) EXPECT_EQ(e[static_cast<std::size_t>(7 * 12 + s)], 0.0) << "gated at 0.2";
    int root, chordClass, position, mode, key;
    hmm.getDecision(&root, &chordClass, &position, &mode, &key);
    EXPECT_EQ(std::make_tuple(root, chordClass), std::make_tuple(0, 0)) << "traced into the initial rows";
    // Every hypothesis scores the same: the last one visited (p 3, mode 1,
    // key 11) is the best, and positions run on from 3.
    EXPECT_EQ(std::make_tuple(position, mode, key), std::make_tuple((3 + 1) % 4, 1, 11));
    // Gated beats leave the scores tied, so the position just advances by one: n = 2 gives 1 and n
    // = 5 gives 0.
    for (int n = 2; n <= 5; ++n) {
        hmm.processBeat(f.data(), 26);
        hmm.getDecision(&root, &chordClass, &position, &mode, &key);
        EXPECT_EQ(position, (3 + n) % 4) << n;
    }

    f[25] = 0.3f;
    hmm.processBeat(f.data(), 26);
    EXPECT_NE(hmm.emissionRow()[7 * 12 + 3], 0.0) << "heard above 0.2";
    // The profile peaks at 0 relative to the root, so it matches the input when turned to root 3
    // and misses it at root 4.
    EXPECT_GT(hmm.emissionRow()[7 * 12 + 3], hmm.emissionRow()[7 * 12 + 4]) << "root 3 fits the profile";
}

TEST(FixedLagDecoder, OnlineModelReportsItsStatus) {
    nw::analysis::testing::ModelFiles files = nw::analysis::testing::ModelFiles::make(2);
    files.files.erase(nw::analysis::testing::tableName(1, 3));
    {
        nw::analysis::testing::ModelFolder folder(files);
        // Starts at -1, a value none of the outcomes uses, so a status that was not written is
        // noticed.
        int status = -1;
        createOnlineModel("mixture", 8, &status);
        EXPECT_EQ(status, 1);
    }
    nw::analysis::testing::ModelFolder folder(nw::analysis::testing::ModelFiles::make(21));
    int status = -1;
    createOnlineModel("mixture", 8, &status);
    // A model that is too large gets a status of its own, distinct from the 1 for a missing table.
    EXPECT_EQ(status, 4);
    nw::analysis::testing::ModelFolder good(nw::analysis::testing::ModelFiles::make(2));
    const auto model = createOnlineModel("mixture", 8, &status);
    EXPECT_EQ(status, 0);
    ASSERT_TRUE(model->decoder());
}
