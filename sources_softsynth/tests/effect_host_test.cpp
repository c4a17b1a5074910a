// The effect host on a mix buffer of its own: the order of the three blocks,
// the levels of the six return paths and their ramps, the insertion
// connection, the variation's controller modulation, the address decode, the
// curve tables, and nothing allocated on the render path.
#include "sources_softsynth/EffectCurves.h"
#include "sources_softsynth/EffectHost.h"
#include "sources_softsynth/tests/support/RenderAllocCount.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace {

using ksyn::spcm::suef::SQV048::CSuef;
namespace suef = ksyn::spcm::suef;
// Frames per block, and so the length of one lane in the mix.
constexpr int kN = 64;

// Owns the mix and the effect host working on it. The host is given the address of mix, and h
// refers to the object behind owner, so the members must keep this order and a Host must not be
// moved.
struct Host {
    float mix[8 * kN] = {};
    std::unique_ptr<ksyn::spcm::CSuefIF> owner {ksyn::spcm::CreateEffectHost(mix)};
    CSuef& h = *static_cast<CSuef*>(owner.get());
    float* lane(int k) { return mix + kN * k; }
    // One block: `in` fills the input lanes, `out` takes lanes 0/1.
    template <class In>
    void block(In in, std::vector<float>* left = nullptr, std::vector<float>* right = nullptr) {
        // All eight lanes are cleared first, so whatever lanes 0/1 hold afterwards comes from this
        // block's input or from the effects, not from the block before.
        std::fill(std::begin(mix), std::end(mix), 0.0f);
        in(*this);
        h.Process();
        if (left) left->insert(left->end(), lane(0), lane(0) + kN);
        if (right) right->insert(right->end(), lane(1), lane(1) + kN);
    }
    // Runs blocks without input so that fades and ramps reach their targets before a test measures
    // anything.
    void silence(int blocks) {
        for (int i = 0; i < blocks; ++i) block([](Host&) {});
    }
    void word(uint8_t hi, uint8_t mid, uint8_t lo, uint8_t v) {
        // The first byte becomes the highest: 2, 1, 0x40, 7 is sent as 0x02014007.
        h.DecodeWord(uint32_t {hi} << 24 | uint32_t {mid} << 16 | uint32_t {lo} << 8 | v);
    }
    int16_t get(int block, int kind, unsigned index) {
        // Starts at -1, so a getter that reports success without writing a value does not pass for
        // a setting of 0.
        int16_t v = -1;
        EXPECT_EQ(h.GetBlockParam(block, kind, index, &v), 0);
        return v;
    }
};

// Compares with exact zero, so even the faintest sample counts as an onset; -1 means the signal is
// silent from the given index on.
int firstNonZero(const std::vector<float>& v, size_t from = 0) {
    for (size_t i = from; i < v.size(); ++i)
        if (v[i] != 0.0f) return static_cast<int>(i);
    return -1;
}

double rms(const std::vector<float>& v, size_t from) {
    double s = 0;
    for (size_t i = from; i < v.size(); ++i) s += double(v[i]) * v[i];
    return std::sqrt(s / double(v.size() - from));
}
// Amplitude ratio, hence the factor 20: doubling gives 6.02 dB.
double dB(double a, double b) { return 20.0 * std::log10(a / b); }

// Lanes 4/5 carry a 1 kHz sine at 0.1 through CHORUS 1 at depth 0; answers
// the RMS of lanes 0/1 after the ramps and the delay have settled.
std::pair<double, double> chorusPath(const std::function<void(CSuef&)>& set) {
    // The case's own setting is applied after the common ones, so it can override them.
    Host t;
    t.h.SetEffectParam(7, 1, 0);  // depth 0: a fixed delay
    t.h.SetEffectParam(2, 0, 0);  // reverb off: only the chorus path sounds
    t.h.SetEffectParam(3, 0, 0);
    set(t.h);
    std::vector<float> l, r;
    // The frame counter runs on across blocks; restarting it in each block would break the sine at
    // every block edge.
    long f = 0;
    for (int b = 0; b < 200; ++b)
        t.block([&](Host& x) {
            for (int i = 0; i < kN; ++i, ++f) x.lane(4)[i] = x.lane(5)[i] = 0.1f * float(std::sin(2 * M_PI * 1000.0 * f / 44100.0));
        }, &l, &r);
    // The first 100 blocks are dropped as settling time. The comparison runs use the same window
    // of 6400 frames, so the incomplete sine period at its end affects them alike.
    return {rms(l, 100 * kN), rms(r, 100 * kN)};
}

TEST(EffectHost, BlocksRunVariationThenChorusThenReverb) {
    struct Case {
        int send;
        int reverbAt;  // -1: absent
    };
    std::vector<float> without;
    // The run without send must come first, because it supplies the reference that the second run
    // is compared with. 755 is the chorus delay in frames, and 560 is what the reverb adds to it.
    for (Case c : {Case {0, -1}, Case {127, 755 + 560}}) {
        Host t;
        t.h.SetEffectParam(7, 1, 0);        // chorus depth 0
        t.h.SetEffectParam(16, 0, c.send);  // chorus send to reverb
        t.silence(100);                     // the fades and ramps settle
        std::vector<float> l;
        // A single impulse at frame 0 turns the index of an output sample into its delay.
        t.block([](Host& x) { x.lane(4)[0] = x.lane(5)[0] = 1.0f; }, &l);
        for (int b = 0; b < 40; ++b) t.block([](Host&) {}, &l);
        EXPECT_EQ(firstNonZero(l), 755) << "send " << c.send;
        if (c.send == 0) {
            without = l;
            continue;
        }
        std::vector<float> diff(l.size());
        // Subtracting the run without send removes the direct chorus sound and leaves only what
        // came through the reverb.
        for (size_t i = 0; i < l.size(); ++i) diff[i] = l[i] - without[i];
        // An onset at exactly 755 + 560 = 1315 means the reverb sees the chorus output within the
        // same block; were the reverb run first, the send would reach it one block of 64 frames
        // later.
        EXPECT_EQ(firstNonZero(diff), c.reverbAt);
    }
}

TEST(EffectHost, ReturnPanAndLevelModeMoveThePathByTheCurves) {
    const auto base = chorusPath([](CSuef&) {});
    struct Case {
        const char* what;
        std::function<void(CSuef&)> set;
        double left, right;  // dB against the defaults; NAN: silent
    };
    // The curves count 64 units per factor of two. Return 64 is -63, so going to 127 gains 63/64 x
    // 6.02 = 5.93 dB. Centre pan is -32, so a hard pan gains 3.01 dB. In level mode 1 the path
    // sits at -96 with gain 0.375 instead of 2^(-95/64) = 0.357, which is 0.42 dB more.
    const Case cases[] = {
        {"return 127", [](CSuef& h) { h.SetEffectParam(14, 0, 127); }, 5.93, 5.93},
        {"pan 1", [](CSuef& h) { h.SetEffectParam(15, 0, 1); }, 3.01, NAN},
        {"pan 0 acts as 1", [](CSuef& h) { h.SetEffectParam(15, 0, 0); }, 3.01, NAN},
        {"level mode 1", [](CSuef& h) { h.SetEffectParam(1, 0, 1); }, 0.42, 0.42},
    };
    for (const Case& c : cases) {
        const auto got = chorusPath(c.set);
        EXPECT_NEAR(dB(got.first, base.first), c.left, 0.01) << c.what;
        // Silence has to be exact zero, since a decibel value would be minus infinity and cannot
        // be compared within a tolerance.
        if (std::isnan(c.right)) EXPECT_EQ(got.second, 0.0) << c.what;
        else EXPECT_NEAR(dB(got.second, base.second), c.right, 0.01) << c.what;
    }
}

TEST(EffectHost, RampsSettleAtTheirSlope) {
    struct Case {
        int kind, from, to, path, blocks;
        float target;
    };
    // ceil(|change| x 0.043 s x 44100 / 64): chorus return 64 -> 127 moves
    // 2 (g(-32) - g(-95)) = 0.6994; reverb return 0 -> 90 is 0 -> 2 g(-64) = 1.0.
    const Case cases[] = {{14, 64, 127, suef::SQV048::kChoToDry, 21, 2.0f * float(M_SQRT1_2)},
                          {12, 0, 90, suef::SQV048::kRevToDry, 30, 1.0f}};
    for (const Case& c : cases) {
        Host t;
        t.h.SetEffectParam(c.kind, 0, c.from);
        t.silence(60);
        // A reference to the live ramp, so currentL and targetL below show the state after each
        // further block.
        const KlibItpLvl& ramp = t.h.ramp(c.path);
        ASSERT_EQ(ramp.currentL, ramp.targetL);
        t.h.SetEffectParam(c.kind, 0, c.to);
        EXPECT_NEAR(ramp.targetL, c.target, 1e-6);
        // Checking one block before the end as well as at the end pins the slope: a faster ramp
        // fails the first check and a slower one the second.
        t.silence(c.blocks - 1);
        EXPECT_NE(ramp.currentL, ramp.targetL) << "kind " << c.kind << " after " << c.blocks - 1;
        t.silence(1);
        EXPECT_EQ(ramp.currentL, ramp.targetL) << "kind " << c.kind << " after " << c.blocks;
    }
}

TEST(EffectHost, InsertionVariationReachesTheOutputAtItsLevel) {
    struct Case {
        const char* what;
        std::function<void(CSuef&)> set;
        float level;  // of a constant 1.0 on lanes 6/7, in lanes 0/1
    };
    const Case cases[] = {
        {"insertion", [](CSuef&) {}, 2.0f},  // g(-128) x 2.0 x 4.0
        {"connection 2 changes nothing", [](CSuef& h) { h.SetEffectParam(21, 0, 2); }, 2.0f},
        {"insertion level step 127", [](CSuef& h) { h.SetInsertionLevel(0, 127); }, 0.0f},
        {"other insertion units are ignored", [](CSuef& h) { h.SetInsertionLevel(1, 127); }, 2.0f},
        {"system connection", [](CSuef& h) { h.SetEffectParam(21, 0, 1); }, 0.0f},
    };
    for (const Case& c : cases) {
        Host t;
        t.h.SetEffectParam(8, 0, 0);
        t.h.SetEffectParam(9, 0, 0);
        t.h.SetEffectParam(21, 0, 0);
        for (int k : {2, 3, 5, 6}) t.h.SetEffectParam(k, 0, 0);  // reverb and chorus off
        c.set(t.h);
        std::vector<float> l, r;
        for (int b = 0; b < 100; ++b)
            t.block([](Host& x) { std::fill(x.lane(6), x.lane(8), 1.0f); }, &l, &r);
        // Only the last sample is compared: the input is constant, so after 100 blocks it shows
        // the settled level.
        EXPECT_FLOAT_EQ(l.back(), c.level) << c.what;
        EXPECT_FLOAT_EQ(r.back(), c.level) << c.what;
    }
}

// ECHO as the insertion effect at dry/wet 40; an impulse on lanes 6/7.
// Answers the dry sample and the first left echo.
std::pair<float, float> echo(int modDepth, int partId, int callbackMod) {
    Host t;
    t.h.SetEffectParam(8, 0, 7);
    t.h.SetEffectParam(9, 0, 0);
    t.h.SetEffectParam(21, 0, 0);
    for (int k : {2, 3, 5, 6}) t.h.SetEffectParam(k, 0, 0);
    // Guards the premise of the callers: the controlled parameter is index 9, the dry/wet balance,
    // and it starts at 40.
    EXPECT_EQ(t.get(2, 3, 9), 40);
    EXPECT_EQ(t.h.controlledParameter(), 9);
    // A careless callback: it fills the record even for ids naming no part,
    // and only its answer says there is none.
    t.h.SetControllerCallback([callbackMod](int part, int16_t out[5]) {
        out[0] = static_cast<int16_t>(callbackMod);
        out[1] = 8191;  // the other controllers at their far ends: depths 64 ignore them
        out[2] = out[3] = out[4] = 127;
        return part <= 31;
    });
    // Index 0 of this kind names the part whose controllers are asked for, index 1 the depth for
    // the first controller value; 64 is the neutral depth.
    t.h.SetEffectParam(11, 0, partId);
    t.h.SetEffectParam(11, 1, modDepth);
    t.silence(100);
    std::vector<float> l;
    t.block([](Host& x) { x.lane(6)[0] = x.lane(7)[0] = 1.0f; }, &l);
    for (int b = 0; b < 120; ++b) t.block([](Host&) {}, &l);
    // Frame 0 holds the dry impulse and frame 7496 the first left echo; 121 blocks give 7744
    // frames, enough to contain it.
    return {l[0], l[7496]};
}

TEST(EffectHost, VariationControlMovesTheControlledParameter) {
    // The reference run is neutral in every respect: depth 64, id 127 and controller at 0.
    const auto plain = echo(64, 127, 0);
    ASSERT_GT(plain.first, 0.0f);
    ASSERT_GT(plain.second, 0.0f);
    const auto full = echo(127, 3, 127);
    EXPECT_NEAR(dB(full.second, plain.second), 8.34, 0.02) << "E[127]/E[40]";
    // Full depth with the controller at 127 drives the balance from 40 to 127, which is entirely
    // wet, so the dry sample must be exactly zero.
    EXPECT_EQ(full.first, 0.0f) << "the dry path vanishes";
    struct Case {
        const char* what;
        int depth, part, mod;
    };
    for (Case c : {Case {"depths at 64", 64, 3, 127}, Case {"part id 127", 127, 127, 127},
                   Case {"no part behind the id", 127, 40, 127}}) {
        // Each of these cases has to leave the sound untouched bit for bit, hence EXPECT_EQ and no
        // tolerance. The last one shows that the callback's answer decides, since the record is
        // filled even for id 40.
        const auto got = echo(c.depth, c.part, c.mod);
        EXPECT_EQ(got.first, plain.first) << c.what;
        EXPECT_EQ(got.second, plain.second) << c.what;
    }
}

TEST(EffectHost, DecodeTurnsWordsIntoBlockSettings) {
    // Read from the table, so the time cases check which entry is chosen; the values themselves
    // are pinned in the curve test.
    const uint8_t t32 = suef::Gm2ReverbTime()[32];
    struct Case {
        const char* what;
        std::vector<std::array<uint8_t, 4>> words;
        int block, kind;
        unsigned index;
        int16_t want;
    };
    // Kind 1 reads a type's MSB, kind 2 its LSB and kind 3 a parameter, whose index is one below
    // its number. Parameter 11 sits at 0x10, not right after the tenth. Variation parameter 6
    // takes two bytes of seven bits: 13 x 128 + 36 = 1700, and the MSB alone already stores 1664.
    // Rows that expect 1 after sending 9 show the default reverb MSB, so the word was ignored or a
    // reset undid it.
    const std::vector<Case> cases = {
        {"reverb MSB", {{2, 1, 0, 9}}, 0, 1, 0, 9},
        {"reverb LSB", {{2, 1, 1, 2}}, 0, 2, 0, 2},
        {"reverb parameter 1", {{2, 1, 2, 30}}, 0, 3, 0, 30},
        {"reverb parameter 11", {{2, 1, 0x10, 5}}, 0, 3, 10, 5},
        {"chorus MSB", {{2, 1, 0x20, 66}}, 1, 1, 0, 66},
        {"chorus parameter 3", {{2, 1, 0x24, 70}}, 1, 3, 2, 70},
        {"chorus parameter 15", {{2, 1, 0x34, 1}}, 1, 3, 14, 1},
        {"variation MSB", {{2, 1, 0x40, 7}}, 2, 1, 0, 7},
        {"variation parameter 6", {{2, 1, 0x40, 7}, {2, 1, 0x41, 0}, {2, 1, 0x4C, 13}, {2, 1, 0x4D, 36}}, 2, 3, 5, 1700},
        {"variation parameter 6, MSB alone", {{2, 1, 0x40, 7}, {2, 1, 0x41, 0}, {2, 1, 0x4C, 13}}, 2, 3, 5, 1664},
        {"variation parameter 11 (LSB only)", {{2, 1, 0x40, 7}, {2, 1, 0x41, 0}, {2, 1, 0x70, 0}}, 2, 3, 10, 0},
        {"GM2 reverb type 4", {{0x71, 1, 0, 4}}, 0, 2, 0, 7},
        {"GM2 reverb type 8", {{0x71, 1, 0, 8}}, 0, 1, 0, 4},
        {"GM2 reverb time", {{0x71, 1, 1, 32}}, 0, 3, 0, t32},
        {"GM2 time after a QV type", {{2, 1, 0, 2}, {0x71, 1, 1, 32}}, 0, 3, 0, t32},
        {"GM2 time after GM2 type 0 (MSB 2)", {{0x71, 1, 0, 0}, {0x71, 1, 1, 32}}, 0, 3, 0, t32},
        {"GM2 time after GM2 type 8 (MSB 4)", {{0x71, 1, 0, 8}, {0x71, 1, 1, 32}}, 0, 3, 0, t32},
        {"GM2 chorus type 5", {{0x71, 2, 0, 5}}, 1, 1, 0, 67},
        {"GM2 chorus type 5 LSB", {{0x71, 2, 0, 5}}, 1, 2, 0, 7},
        {"GM on", {{2, 1, 0, 9}, {0x70, 0x91, 0, 0}}, 0, 1, 0, 1},
        {"QV system on", {{2, 1, 0x20, 66}, {0, 0x7E, 0, 0}}, 1, 1, 0, 65},
        {"QV system on, variation", {{2, 1, 0x40, 7}, {0, 0x7E, 0, 0}}, 2, 1, 0, 5},
        {"another block number", {{2, 2, 0, 9}}, 0, 1, 0, 1},
        {"an address past 0x7F", {{2, 1, 0x80, 9}}, 0, 1, 0, 1},
    };
    for (const Case& c : cases) {
        // A new host for each case, so no setting carries over from the row before.
        Host t;
        for (const auto& w : c.words) t.word(w[0], w[1], w[2], w[3]);
        EXPECT_EQ(t.get(c.block, c.kind, c.index), c.want) << c.what;
    }
    // A reset finds the controlled parameter of the default variation again.
    Host t;
    // Taken before any change, while the default variation is active. Choosing type 0 and then
    // resetting must restore this index together with the type.
    const int controlled = t.h.controlledParameter();
    t.word(2, 1, 0x40, 0);
    t.word(0x70, 0x91, 0, 0);
    EXPECT_EQ(t.h.controlledParameter(), controlled);
    // Kinds above 28 and block numbers above 2 change nothing.
    t.h.SetEffectParam(29, 0, 9);
    EXPECT_EQ(t.h.SetBlockParam(3, 1, 0, 9), static_cast<int32_t>(0x80000002u));
    int16_t out = 0;
    EXPECT_NE(t.h.GetBlockParam(3, 1, 0, &out), 0);
    EXPECT_NE(t.h.GetBlockParam(0, 1, 0, nullptr), 0);
    // The reverb MSB is still the default 1, so the refused writes of 9 left no trace.
    EXPECT_EQ(t.get(0, 1, 0), 1);
}

TEST(EffectHost, CurvesKeepTheirRowsShapesAndLimits) {
    const suef::EffectCurveSet& s0 = suef::CurveSet(0);
    const suef::EffectCurveSet& s1 = suef::CurveSet(1);
    struct Row {
        const std::array<int16_t, 128>* r;
        int i, v;
    };
    // Rows are attenuations in units of 1/64 octave: -64 halves the level, and -1024 marks
    // silence.
    for (Row w : {Row {&s0.ret, 0, -1024}, Row {&s0.ret, 64, -63}, Row {&s0.ret, 127, 0}, Row {&s1.ret, 1, -448},
                  Row {&s1.ret, 2, -384}, Row {&s1.ret, 16, -192}, Row {&s1.ret, 32, -128}, Row {&s1.ret, 64, -64},
                  Row {&s1.ret, 96, -24}, Row {&s1.ret, 112, -12}, Row {&s1.ret, 127, 0}})
        EXPECT_EQ((*w.r)[w.i], w.v) << w.i;
    // Starts at 1 because the logarithm of 0 has no finite value; entry 0 is the silence mark
    // checked above. For 64 the formula gives -63.28, rounded to -63.
    for (int v = 1; v < 128; ++v)
        EXPECT_EQ(s0.ret[v], std::lround(64.0 * std::log2(v / 127.0))) << v;
    struct PanRow {
        int i, set0, set1;
    };
    // The pan curve has 129 entries, 0 to 128, one more than the return curve.
    for (PanRow p : {PanRow {0, -1024, -1024}, {1, -1024, -1024}, {2, -411, -408}, {16, -156, -156}, {32, -90, -92},
                     {64, -32, -32}, {96, -7, -8}, {112, -2, 0}, {124, 0, 0}, {128, 0, 0}}) {
        EXPECT_EQ(s0.pan[p.i], p.set0) << p.i;
        EXPECT_EQ(s1.pan[p.i], p.set1) << p.i;
    }
    for (int i : {0, 25, 26, 32, 120, 126, 127, 255}) {
        // Looked up with at(), which throws for a missing key, so the map and the list of indexes
        // in the loop have to stay in step.
        static const std::map<int, int> want {{0, 0}, {25, -100}, {26, -103}, {32, -127}, {120, -475}, {126, -576},
                                              {127, -1024}, {255, -1024}};
        EXPECT_EQ(s0.att[i], want.at(i)) << i;
    }
    EXPECT_EQ(s1.att[100], -400);
    EXPECT_EQ(s1.att[255], -1024);
    // Return and pan must never fall with the index and attenuation must never rise; equal
    // neighbours are allowed because the curves have flat stretches.
    for (const auto* set : {&s0, &s1}) {
        for (int i = 1; i < 128; ++i) EXPECT_GE(set->ret[i], set->ret[i - 1]) << i;
        for (int i = 1; i < 129; ++i) EXPECT_GE(set->pan[i], set->pan[i - 1]) << i;
        for (int i = 1; i < 256; ++i) EXPECT_LE(set->att[i], set->att[i - 1]) << i;
    }
    struct Gm2Row {
        const std::array<uint8_t, 128>& t;
        std::vector<std::pair<int, int>> rows;
    };
    const Gm2Row gm2[] = {
        {suef::Gm2ReverbTime(), {{0, 3}, {16, 6}, {32, 8}, {48, 12}, {64, 18}, {80, 27}, {96, 41}, {112, 52}, {127, 58}}},
        {suef::Gm2ChorusRate(), {{0, 0}, {1, 3}, {16, 46}, {32, 77}, {64, 94}, {96, 103}, {127, 109}}},
        {suef::Gm2ChorusDepthA(), {{0, 2}, {16, 29}, {32, 56}, {64, 111}, {74, 127}, {127, 127}}},
        {suef::Gm2ChorusDepthC(), {{0, 3}, {16, 58}, {32, 113}, {37, 127}, {127, 127}}},
    };
    // The depth tables saturate, one at 74 and the other at 37, so the order check accepts equal
    // neighbours.
    for (const Gm2Row& g : gm2) {
        for (auto [i, v] : g.rows) EXPECT_EQ(g.t[i], v) << i;
        for (int i = 1; i < 128; ++i) EXPECT_GE(g.t[i], g.t[i - 1]) << i;
    }
    // Indexes stay in their tables.
    EXPECT_EQ(suef::ValueIndex(200), 127);
    EXPECT_EQ(suef::StepIndex(300), 255);
    EXPECT_EQ(suef::PanValue(0), 1);
    // -1024 must give exactly 0, not 2^-16, or a closed path would still leak a faint signal.
    EXPECT_EQ(suef::LevelGain(-1024, suef::Mantissas(0)), 0.0f);
    EXPECT_EQ(suef::LevelGain(0, suef::Mantissas(1)), 1.0f);
    // -96 lies halfway between -64 (0.5) and -128 (0.25). Set 1 goes straight between them, giving
    // 0.375, where a true power of two would give 0.354.
    EXPECT_FLOAT_EQ(suef::LevelGain(-96, suef::Mantissas(1)), 0.375f);
}

TEST(EffectHost, NothingOnTheRenderPathAllocates) {
    for (float rate : {44100.0f, 96000.0f}) {
        Host t;
        t.h.SetSampleRate(rate);
        // Installed before counting starts, so setting up the host, its rate and the callback may
        // allocate freely.
        t.h.SetControllerCallback([](int, int16_t out[5]) {
            for (int i = 0; i < 5; ++i) out[i] = 100;
            return true;
        });
        uint32_t noise = 1;
        auto feed = [&](Host& x) {
            // The generator relies on unsigned wraparound, which is well defined. Read as signed
            // and scaled by 4.6e-10, the samples stay just inside -1..1.
            for (float& s : x.mix) s = float(int32_t(noise = noise * 1664525u + 1013904223u)) * 4.6e-10f;
        };
        nwtest::gRenderAllocs = 0;
        {
            // Allocations count only while this scope is open. The assertion therefore stands
            // after it, and block() gets no output vectors, whose growth would allocate.
            nwtest::RenderingScope rendering;
            // Walks 128 MSBs with three LSBs each: type 7 is MSB 2, LSB 1. Numbers that may name
            // no effect are sent as well.
            for (int type = 0; type < 128 * 3; ++type) {
                const int msb = type / 3;
                for (uint8_t lo : {uint8_t {0x00}, uint8_t {0x20}, uint8_t {0x40}}) {
                    t.word(2, 1, lo, static_cast<uint8_t>(msb));
                    t.word(2, 1, static_cast<uint8_t>(lo + 1), static_cast<uint8_t>(type % 3));
                }
                t.word(2, 1, 0x5B, 1);
                t.word(2, 1, 0x5C, 127);
                t.word(2, 1, 0x5A, static_cast<uint8_t>(msb & 1));
                t.h.SetEffectParam(1, 0, msb % 3);
                // Two blocks per type, so the effects render with signal after each change and not
                // just at the moment of the switch.
                for (int b = 0; b < 2; ++b) t.block(feed);
                t.h.SetInsertionLevel(0, msb);
                t.h.SetInsertionSend(0, 1, msb);
                t.word(0x71, 1, 0, static_cast<uint8_t>(msb));
                t.word(0x71, 2, 2, static_cast<uint8_t>(msb));
                // Resets in the middle of the run, with signal still in the effects, must not
                // allocate either.
                if (msb % 32 == 0) t.word(0, 0x7E, 0, 0);
            }
            t.h.Reset();
        }
        EXPECT_EQ(nwtest::gRenderAllocs.load(), 0) << rate;
    }
}

}  // namespace
