// The online engine's bar-line vote and its input low-pass: the grid a vote
// gives, and the filter's response computed from its coefficients and
// measured on a sine.
#include "analysis/engine/BarlineProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

using namespace harva;

TEST(BarlineProcessor, VotesGiveOneGrid) {
    BarlineProcessor p;
    std::vector<std::pair<int, int>> out;
    p.bind([](t_barline b, double, void* d) {
        static_cast<std::vector<std::pair<int, int>>*>(d)->emplace_back(b.beat_index, b.bar_number);
        return 0;
    }, &out);
    // Votes 5, 5, 2, 0 for phases 0-3, the highest beat 18.
    for (int beat : {0, 4, 8, 12, 16, 1, 5, 9, 13, 17, 2, 18}) BarlineProcessor::onBarlineDelegate({beat, 0}, 1.0, &p);
    EXPECT_EQ(p.votes, (std::array<int, 4>{5, 5, 2, 0}));
    p.flush();
    EXPECT_EQ(out, (std::vector<std::pair<int, int>>{{0, 0}, {4, 1}, {8, 2}, {12, 3}, {16, 4}}));

    // On phase 2 the grid stops before the highest beat itself.
    BarlineProcessor q;
    out.clear();
    q.bind(p.callback, &out);
    for (int beat : {2, 6, 18, 0}) BarlineProcessor::onBarlineDelegate({beat, 0}, 1.0, &q);
    q.flush();
    EXPECT_EQ(out, (std::vector<std::pair<int, int>>{{2, 0}, {6, 1}, {10, 2}, {14, 3}}));
}

TEST(InputFilter, PassesOneKilohertzAndCutsEight) {
    auto response = [](double hz) {
        const std::complex<double> z = std::polar(1.0, -2.0 * M_PI * hz / 44100.0);
        std::complex<double> num = 0, den = 0, zk = 1;
        for (int k = 0; k < 5; ++k) {
            num += static_cast<double>(InputFilter::b[k]) * zk;
            den += static_cast<double>(InputFilter::a[k]) * zk;
            zk *= z;
        }
        return 20.0 * std::log10(std::abs(num / den));
    };
    EXPECT_LT(std::abs(response(1000.0)), 0.1);
    EXPECT_LE(response(8000.0), -29.5);

    // The running filter agrees with its response on a 1 kHz and an 8 kHz sine.
    for (const double hz : {1000.0, 8000.0}) {
        InputFilter f;
        std::vector<float> in(44100), out(44100);
        for (std::size_t n = 0; n < in.size(); ++n) in[n] = static_cast<float>(std::sin(2 * M_PI * hz * n / 44100.0));
        f.process(in.data(), out.data(), 22050);
        f.process(in.data() + 22050, out.data() + 22050, 22050);  // history carries across calls
        double e = 0;
        for (std::size_t n = 22050; n < out.size(); ++n) e += out[n] * out[n];
        const double db = 10 * std::log10(e / (22050 * 0.5));
        EXPECT_NEAR(db, response(hz), 0.05) << hz;
    }
}
