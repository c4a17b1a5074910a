// Emission densities and the chord, key and metre model: the von
// Mises-Fisher terms, reading mixtures, loading model folders (and refusing
// malformed ones), the transitions handed to the decoder, state numbers.
#include "analysis/decode/OfflineHmm.h"
#include "analysis/model/HarvaHmm.h"
#include "analysis/model/JointHpcpPowPdf.h"
#include "analysis/tests/support/ModelFolder.h"

#include <boost/numeric/ublas/io.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <tuple>

using namespace harva;
using nw::analysis::testing::ModelFiles;
using nw::analysis::testing::ModelFolder;
using nw::analysis::testing::tableName;

namespace {

// Fills the leading entries and leaves the rest 0, so vec({1.0}) is the first axis in 12
// dimensions and vec({}) is the zero vector. The list may hold at most size values, since the
// index is not checked.
UVector vec(std::initializer_list<double> values, std::size_t size = 12) {
    UVector v(size, 0.0);
    std::size_t i = 0;
    for (double x : values) v[i++] = x;
    return v;
}

// I_nu(x) by its power series, independent of boost.
double besselSeries(double nu, double x) {
    double sum = 0.0;
    // Each term is formed as a logarithm, which keeps the power and the factorials from
    // overflowing; x must be positive. For nu = 5 and x = 10, term k is the one before it times 25
    // / (k (k + 5)), so 60 terms are ample.
    for (int k = 0; k < 60; ++k)
        sum += std::exp((2.0 * k + nu) * std::log(x / 2.0) - std::lgamma(k + 1.0) - std::lgamma(k + nu + 1.0));
    return sum;
}

}  // namespace

TEST(VmfDensity, ComponentAndMixtureTerms) {
    VmfComponent c;
    // With the default kappa of 10 in 12 dimensions this is 11.513 - 11.027 - 6.656 = -6.170. The
    // float cast matters: logNorm carries float precision, and EXPECT_DOUBLE_EQ would reject the
    // unrounded double.
    const double expectedNorm =
        static_cast<float>(5.0 * std::log(10.0) - 6.0 * std::log(2.0 * M_PI) - std::log(besselSeries(5.0, 10.0)));
    EXPECT_DOUBLE_EQ(c.logNorm, expectedNorm);
    EXPECT_NEAR(c.logNorm, -6.170020, 1e-6);
    EXPECT_EQ(c.logDensity(vec({1.0})), 0.0) << "a zero mean has no direction";

    // A logNorm set by hand makes the two parts of the score visible: (2, 0, ...) is parallel to
    // the mean and adds kappa * 1 = 10 whatever its length, while a perpendicular vector adds
    // nothing.
    c.logNorm = -3.25;
    c.mean = vec({1.0});
    EXPECT_NEAR(c.logDensity(vec({2.0})), -3.25 + 10.0, 1e-12);
    EXPECT_NEAR(c.logDensity(vec({0.0, 5.0})), -3.25, 1e-12);
    EXPECT_EQ(c.logDensity(vec({})), 0.0) << "a zero vector scores 0, not logNorm";

    VmfMixture one;
    one.components[0] = c;
    EXPECT_NEAR(one.logDensity(vec({})), 0.0, 1e-12) << "ln(weight 1)";

    VmfMixture two;
    two.weights = vec({0.3, 0.7}, 2);
    two.components.assign(2, VmfComponent());
    two.components[0].mean = vec({1.0});
    two.components[0].kappa = 10.0;
    two.components[0].logNorm = -6.0;
    two.components[1].mean = vec({0.0, 1.0});
    two.components[1].kappa = 20.0;
    two.components[1].logNorm = -9.0;
    const UVector x = vec({1.0, 1.0});
    // x has length sqrt(2), so its cosine with either mean is 1 / sqrt(2). That gives a = -0.133
    // and b = 4.785, each with its log weight included.
    const double a = -6.0 + 10.0 / std::sqrt(2.0) + std::log(0.3);
    const double b = -9.0 + 20.0 / std::sqrt(2.0) + std::log(0.7);
    const double m = std::max(a, b);
    // Taking the larger exponent out first keeps exp in range; here 4.785 + ln(e^-4.918 + 1) =
    // 4.793.
    EXPECT_NEAR(two.logDensity(x), m + std::log(std::exp(a - m) + std::exp(b - m)), 1e-12);
}

TEST(VmfDensity, ReadsMixturesAndKeepsTheOldVectorOnABadOne) {
    JointHpcpPowPdf pdf;
    // A mixture is its weight vector, then kappa, logNorm and mean for each component; the low
    // mixture comes before the middle one.
    std::istringstream good("[2](0.25,0.75)\n8 -4.5 [12](1,0,0,0,0,0,0,0,0,0,0,0)\n9 -5 [12](0,1,0,0,0,0,0,0,0,0,0,0)\n"
                            "[1](1) 20 -7 [12](0,0,1,0,0,0,0,0,0,0,0,0)");
    pdf.read(good);
    ASSERT_FALSE(good.fail());
    ASSERT_EQ(pdf.low.components.size(), 2u);
    EXPECT_EQ(pdf.low.weights[1], 0.75);
    EXPECT_EQ(pdf.low.components[1].logNorm, -5.0) << "logNorm is read, not recomputed";
    EXPECT_EQ(pdf.middle.components[0].kappa, 20.0);
    // Entries 0 to 11 feed the low mixture and 12 to 23 the middle one, so f[14] is entry 2 there
    // and lies along that mixture's only mean. The log scores add up: 2.114 + 13 = 15.114.
    std::vector<double> f(26, 0.0);
    f[0] = 1.0;
    f[14] = 3.0;
    const double low = std::log(0.25 * std::exp(-4.5 + 8.0) + 0.75 * std::exp(-5.0));
    EXPECT_NEAR(pdf.logLikelihood(f), low + (-7.0 + 20.0), 1e-12);

    UVector v = vec({0.5, 0.5}, 2);
    // The semicolon breaks the list after a number has already been read, which shows that a
    // failed read leaves no half-written vector behind.
    std::istringstream bad("[2](0.1;0.9)");
    bad >> v;
    EXPECT_TRUE(bad.fail());
    EXPECT_EQ(v[0], 0.5);
    EXPECT_EQ(v[1], 0.5);
}

namespace {

// One addTransition call, with from and to as in-block states; the log keeps the order of the
// calls.
struct Recorded {
    int mode, position, from, to;
    double p;
};

// Accepts every call with 0 and only writes down transitions. The log is borrowed, so it must
// outlive the decoder.
struct RecordingDecoder : IHarvaHmm {
    std::vector<Recorded>* log;
    explicit RecordingDecoder(std::vector<Recorded>* l) : log(l) {}
    int setEmission(int, std::shared_ptr<JointHpcpPowPdf>) override { return 0; }
    int addTransition(int mode, int position, int from, int to, double p) override {
        log->push_back({mode, position, from, to, p});
        return 0;
    }
    int reset() override { return 0; }
};

// init passes its last argument through as data, which must therefore point to a vector of
// Recorded; the cast cannot check this.
std::shared_ptr<IHarvaHmm> recordingFactory(int, void* data) {
    return std::make_shared<RecordingDecoder>(static_cast<std::vector<Recorded>*>(data));
}

int loadStatus(const ModelFiles& files, int* featureType = nullptr) {
    ModelFolder folder(files);
    HarvaHmm model(true);
    // Starts at -1 so that a type left unset by init cannot be taken for the expected 4.
    int type = -1;
    const int status = model.init(&type, "mixture", "Mixture", &OfflineHmm::create, nullptr);
    if (featureType) *featureType = type;
    return status;
}

}  // namespace

TEST(ChordModel, LoadsOrRefusesModelFolders) {
    using Edit = std::function<void(ModelFiles&)>;
    // Two classes make 24 states and a table of 24 * 24 = 576 numbers; this one stops at 575.
    const std::string shortTable = [] {
        std::string t;
        for (int i = 0; i < 24 * 24 - 1; ++i) t += "0.5 ";
        return t;
    }();
    const struct Case {
        const char* what;
        int classes;
        Edit edit;
        int status;
    } cases[] = {
        {"20 classes", 20, [](ModelFiles&) {}, 0},
        {"21 classes", 21, [](ModelFiles&) {}, 4},
        {"no chord list", 2, [](ModelFiles& m) { m.files.erase("chordlist.txt"); }, 1},
        {"no emission file", 2, [](ModelFiles& m) { m.files.erase("8.Mixture"); }, 1},
        {"no minor table at position 3", 2, [](ModelFiles& m) { m.files.erase(tableName(1, 3)); }, 1},
        {"a line with three numbers", 2, [](ModelFiles& m) { m.files["chordlist.txt"] = "0 0 5\n8 1\n"; }, 1},
        {"a line with one number", 2, [](ModelFiles& m) { m.files["chordlist.txt"] = "0 0\n8\n"; }, 1},
        {"a class index past C", 2, [](ModelFiles& m) { m.files["chordlist.txt"] = "0 0\n8 2\n"; }, 1},
        {"a negative class index", 2, [](ModelFiles& m) { m.files["chordlist.txt"] = "0 -1\n8 1\n"; }, 1},
        {"a repeated class index", 2, [](ModelFiles& m) { m.files["chordlist.txt"] = "0 0\n8 0\n"; }, 1},
        {"a code past 58", 2,
         [](ModelFiles& m) {
             m.files["chordlist.txt"] = "0 0\n59 1\n";
             // Code 59 gets a readable mixture file, so the range of the code is what must cause
             // the refusal.
             m.files["59.Mixture"] = m.files["0.Mixture"];
         },
         1},
        {"a mixture that does not parse", 2, [](ModelFiles& m) { m.files["8.Mixture"] = "[1](1) 10 -6 [12](1;0)"; }, 1},
        {"a short table", 2, [&](ModelFiles& m) { m.files[tableName(0, 2)] = shortTable; }, 1},
        {"a table with a word", 2, [](ModelFiles& m) { m.files[tableName(1, 0)].replace(0, 3, "abc"); }, 1},
        {"a table with an infinite value", 2, [](ModelFiles& m) { m.files[tableName(0, 1)].replace(0, 4, "1e99"); }, 1},
    };
    for (const Case& c : cases) {
        // Built anew for each case, so one edit cannot leak into the next.
        ModelFiles files = ModelFiles::make(c.classes);
        c.edit(files);
        int type = -1;
        EXPECT_EQ(loadStatus(files, &type), c.status) << c.what;
        if (c.status == 0) {
            EXPECT_EQ(type, 4) << c.what;
        }
    }
}

TEST(ChordModel, HandsPositiveTransitionsToTheDecoder) {
    ModelFiles files = ModelFiles::make(1, 0.0);
    // Major position 2: from in-block state 3 to 5 with 1e-6, a negative and
    // a zero elsewhere; minor position 0: state 11 to itself with 0.25.
    std::vector<std::string> values(144, "0");
    // Tables are row-major with the source state as the row: 3 * 12 + 5 = entry 41.
    values[3 * 12 + 5] = "1e-6";
    values[7 * 12 + 1] = "-0.5";
    files.files[tableName(0, 2)] = [&] {
        std::string t;
        for (const auto& v : values) t += v + " ";
        return t;
    }();
    std::vector<std::string> minor(144, "0");
    minor[11 * 12 + 11] = "0.25";
    files.files[tableName(1, 0)] = [&] {
        std::string t;
        for (const auto& v : minor) t += v + "\n";
        return t;
    }();
    ModelFolder folder(files);
    // Declared before the model, so it is destroyed after the decoder that writes to it.
    std::vector<Recorded> log;
    HarvaHmm model(true);
    int type = 0;
    ASSERT_EQ(model.init(&type, "mixture", "Mixture", &recordingFactory, &log), 0);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(std::tie(log[0].mode, log[0].position, log[0].from, log[0].to), std::make_tuple(0, 2, 3, 5));
    // 1e-6 has no exact binary form and is compared at float precision; 0.25 is exact and can be
    // compared directly.
    EXPECT_FLOAT_EQ(static_cast<float>(log[0].p), 1e-6f);
    EXPECT_EQ(std::tie(log[1].mode, log[1].position, log[1].from, log[1].to), std::make_tuple(1, 0, 11, 11));
    EXPECT_EQ(log[1].p, 0.25);
}

TEST(ChordModel, SplitsStateNumbers) {
    ModelFolder folder(ModelFiles::make(10));
    HarvaHmm model(true);
    int type = 0;
    ASSERT_EQ(model.init(&type, "mixture", "Mixture", &OfflineHmm::create, nullptr), 0);
    // The root varies fastest, then class, position, mode and key. The second state is 2880 + 480
    // + 240 + 60 + 7 = 3667: 3667 % 12 = 7, 305 % 10 = 5, 30 % 4 = 2, 7 % 2 = 1, and 3 is left as
    // the key.
    const struct {
        unsigned state;
        int root, chordClass, mode, position, key;
    } cases[] = {
        {0, 0, 0, 0, 0, 0},
        {12 * 10 * 4 * 2 * 3 + 12 * 10 * 4 * 1 + 12 * 10 * 2 + 12 * 5 + 7, 7, 5, 1, 2, 3},
        {12 * 10 * 4 * 2 * 12, 0, 0, 0, 0, 12},  // the key is not reduced
    };
    for (const auto& c : cases) {
        int root, chordClass, mode, position, key;
        model.splitState(c.state, &root, &chordClass, &mode, &position, &key);
        EXPECT_EQ(std::tie(root, chordClass, mode, position, key),
                  std::tie(c.root, c.chordClass, c.mode, c.position, c.key))
            << c.state;
    }
    EXPECT_EQ(model.chordTypeOfClass(2), 19u);
    EXPECT_EQ(model.chordTypeOfClass(9), 4u);
    EXPECT_EQ(model.beatPositionCount(), 4);
}
