// The model nw-theory-model writes: it is deterministic, the engine loads it,
// and a python script checks the files on its own (codes, indexes, weights,
// unit mean-free means, logNorm against its kappa, full finite tables in
// which every destination can be reached).
#include "analysis/decode/OfflineHmm.h"
#include "analysis/model/HarvaHmm.h"

#include "platform/testing/Process.h"
#include "support/Oracles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using namespace nw::analysis::testing;
using nw::testing::runProcess;
using nw::testing::runPython;

// Reads the files without the engine's own code. vectors() keeps where each "[n](...)" starts and
// ends, because kappa and logNorm stand in the text between two vectors. The expected logNorm is
// that of a von Mises-Fisher density in 12 dimensions, hence the Bessel order 5 and the factor 6;
// the series is summed through logarithms so that large terms do not overflow. In a transition
// table the row is the source and the column the destination, 12 roots times C classes each way. A
// failed assert ends the script with a non-zero exit code.
const char* kCheckScript = R"(
import math, os, re, sys
d = sys.argv[1]
def vectors(text):
    out = []
    for m in re.finditer(r'\[(\d+)\]\(([^)]*)\)', text):
        vals = [float(x) for x in m.group(2).split(',')]
        assert len(vals) == int(m.group(1)), 'count'
        out.append((vals, m.start(), m.end()))
    return out
def bessel(nu, x):
    return sum(math.exp((2*k + nu) * math.log(x / 2) - math.lgamma(k + 1) - math.lgamma(k + nu + 1)) for k in range(80))
pairs = [tuple(int(x) for x in line.split()) for line in open(os.path.join(d, 'chordlist.txt')) if line.strip()]
assert all(len(p) == 2 for p in pairs), 'two numbers a line'
codes = [p[0] for p in pairs]; idx = [p[1] for p in pairs]
C = len(pairs)
assert 5 <= C <= 20, 'class count %d' % C
assert len(set(codes)) == C and all(0 <= c <= 58 for c in codes), 'codes'
assert {0, 8, 19, 2, 10} <= set(codes), 'the five chord types'
assert sorted(idx) == list(range(C)), 'indexes'
for code in codes:
    text = open(os.path.join(d, '%d.Mixture' % code)).read()
    vs = vectors(text)
    pos = 0
    for mixture in range(2):
        w, _, end = vs[pos]; pos += 1
        assert abs(sum(w) - 1) <= 1e-6, 'weights of %d' % code
        for k in range(len(w)):
            mean, start, stop = vs[pos]; pos += 1
            head = text[end:start].split()
            kappa, lognorm = float(head[0]), float(head[1])
            end = stop
            assert len(mean) == 12, 'mean length'
            assert abs(math.sqrt(sum(x*x for x in mean)) - 1) <= 1e-5, 'unit mean of %d' % code
            assert abs(sum(mean)) <= 1e-5, 'mean-free mean of %d' % code
            expect = 5 * math.log(kappa) - 6 * math.log(2 * math.pi) - math.log(bessel(5, kappa))
            assert abs(lognorm - expect) <= 1e-5, 'logNorm of %d: %r vs %r' % (code, lognorm, expect)
    assert pos == len(vs), 'trailing vectors in %d' % code
S = 12 * C
for mode in ('major', 'minor'):
    for p in range(4):
        vals = [float(x) for x in open(os.path.join(d, 'transition.%s.4.%d.txt' % (mode, p))).read().split()]
        assert len(vals) == S * S, 'table size'
        assert all(math.isfinite(v) and v >= 0 for v in vals), 'finite non-negative'
        for dest in range(S):
            assert any(vals[src * S + dest] > 0 for src in range(S)), 'destination %d unreachable' % dest
print('ok', C)
)";

// Binary mode keeps the comparison byte for byte. A file that cannot be opened reads as an empty
// string, so one missing from the second folder differs from its non-empty counterpart.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST(GeneratedModel, IsDeterministicLoadsAndPassesAnIndependentCheck) {
    TempDir a, b;
    // Two separate runs into two folders, so equal files cannot come from state shared within one
    // process.
    ASSERT_EQ(runProcess({NW_THEORY_MODEL_BIN, a.path("")}).exitCode, 0);
    ASSERT_EQ(runProcess({NW_THEORY_MODEL_BIN, b.path("")}).exitCode, 0);
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(a.path(""))) {
        ++files;
        EXPECT_EQ(readAll(entry.path().string()), readAll(b.path(entry.path().filename().string())))
            << entry.path().filename();
    }
    // One chordlist.txt, at least five .Mixture files, and eight transition tables for two modes
    // and four beat positions.
    EXPECT_GE(files, 1 + 5 + 8);

    ::setenv("NOTEWEAVE_RESOURCES", a.path("").c_str(), 1);
    harva::HarvaHmm model(true);
    // -1 shows whether init really wrote the feature type.
    int featureType = -1;
    EXPECT_EQ(model.init(&featureType, "mixture", "Mixture", &harva::OfflineHmm::create, nullptr), 0);
    EXPECT_EQ(featureType, 4);
    ::unsetenv("NOTEWEAVE_RESOURCES");

    // Python is asked for this late so that the comparison and the loading above do not depend on
    // it.
    NW_REQUIRE_ORACLES({}, {"math"});
    const auto check = runPython(kCheckScript, {a.path("")});
    // The script's messages appear in the failure, so the assert that stopped it can be read
    // there.
    EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
}

// Exactly one folder is expected: none or two is a usage error with exit code 2. A well-formed
// call on a folder that cannot be used gives 1 instead.
TEST(GeneratedModel, BehavesAsAUnixTool) {
    EXPECT_EQ(runProcess({NW_THEORY_MODEL_BIN, "--help"}).exitCode, 0);
    EXPECT_EQ(runProcess({NW_THEORY_MODEL_BIN}).exitCode, 2);
    EXPECT_EQ(runProcess({NW_THEORY_MODEL_BIN, "a", "b"}).exitCode, 2);
    const auto missing = runProcess({NW_THEORY_MODEL_BIN, "/nonexistent/folder"});
    EXPECT_EQ(missing.exitCode, 1);
    // The message must name the folder as it was given, and the check below holds it to a single
    // line.
    EXPECT_NE(missing.err.find("/nonexistent/folder"), std::string::npos) << missing.err;
    EXPECT_EQ(std::count(missing.err.begin(), missing.err.end(), '\n'), 1) << missing.err;
}
