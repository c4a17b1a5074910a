// The variation block's type table, control parameters, parameter ranges
// and the words of its chorus and delay mixes.
#include "sources_softsynth/effects/Var.h"
#include "sources_softsynth/effects/tests/support/EffectRun.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace keff;
using namespace keff::vx30;
using namespace keff::fxtest;

TEST(VariationTypes, MapToTheirAlgorithmsAndControlParameters) {
    struct Case {
        int msb, lsb;
        uint16_t algorithm;
        int program;
        int control;  // 0-based index, -1 for none
    };
    const Case cases[] = {
        {0, 0, 0, 0, -1},    {1, 0, 32, 3, 9},    {1, 1, 33, 3, 9},   {2, 2, 36, 3, 9},   {3, 1, 38, 3, 9},
        {4, 5, 39, 3, 9},    {5, 3, 14, 0, 9},    {6, 0, 15, 0, 9},   {7, 0, 16, 0, 9},   {8, 0, 17, 0, 9},
        {9, 1, 25, 2, 9},    {10, 0, 26, 2, 9},   {11, 0, 27, 2, 9},  {20, 2, 43, 3, 9},  {65, 8, 19, 0, 9},
        {66, 1, 6, 0, 9},    {67, 8, 21, 0, 9},   {68, 4, 10, 0, 9},  {69, 0, 11, 0, 0},  {69, 2, 0, 0, -1},
        {70, 0, 12, 0, 0},   {71, 0, 13, 0, 0},   {72, 8, 23, 1, 9},  {73, 0, 28, 2, 0},  {73, 16, 0, 0, -1},
        {74, 0, 29, 2, 0},   {75, 20, 0, 0, -1},  {75, 0, 30, 2, 0},  {76, 0, 31, 2, -1}, {77, 0, 18, 0, -1},
        {78, 0, 40, 3, 2},   {78, 17, 0, 0, -1},  {12, 0, 0, 0, -1},  {127, 127, 0, 0, -1},
    };
    for (const Case& c : cases) {
        const uint16_t a = VarTypeToAlgorithm(static_cast<uint8_t>(c.msb), static_cast<uint8_t>(c.lsb));
        EXPECT_EQ(a, c.algorithm) << c.msb << "/" << c.lsb;
        EXPECT_EQ(VarProgram(a), c.program) << c.msb << "/" << c.lsb;
        auto b = Make(Block::Variation);
        b->SetParameter(1, 0, static_cast<int16_t>(c.msb));
        b->SetParameter(2, 0, static_cast<int16_t>(c.lsb));
        int found = -1;
        for (unsigned i = 0; i < 16; ++i) {
            int16_t v = 0;
            b->GetParameter(7, i, &v);
            if (v == 1 && found < 0) found = static_cast<int>(i);
        }
        EXPECT_EQ(found, c.control) << c.msb << "/" << c.lsb;
    }
    // Defaults come from the type's own row: ECHO's delays, CHORUS 1's rate.
    auto b = Make(Block::Variation);
    b->SetParameter(1, 0, 7);
    b->SetParameter(2, 0, 0);
    int16_t v = 0;
    b->GetParameter(3, 0, &v);
    EXPECT_EQ(v, 1700);
    b->GetParameter(3, 6, &v);
    EXPECT_EQ(v, 1780);
    b->SetParameter(1, 0, 5);  // three taps: 1..7150
    b->SetParameter(3, 0, 16000);
    b->GetParameter(3, 0, &v);
    EXPECT_EQ(v, 7150);
}

TEST(VariationMixes, ChorusAndDelayWords) {
    auto b = std::unique_ptr<CKeffIF>(CreateVariationBlock());
    auto* calc = dynamic_cast<CUpCalc*>(b.get());
    SetType(*b, 65, 0);
    b->SetParameter(3, 14, 1);  // stereo input
    b->SetParameter(3, 9, 64);
    EXPECT_EQ(calc->coefficientWord(178), 255);  // dry: 362 / √2
    EXPECT_EQ(calc->coefficientWord(180), 356);  // wet: 63 × 362 >> 6
    b->SetParameter(3, 14, 0);  // mono input halves the wet gain
    EXPECT_EQ(calc->coefficientWord(180), (63 * 181) >> 6);
    EXPECT_EQ(calc->coefficientWord(170), 512);

    auto full = std::unique_ptr<CKeffIF>(CreateVariationBlock());
    auto* fc = dynamic_cast<CUpCalc*>(full.get());
    full->SetParameter(0, 0, 1);
    SetType(*full, 65, 0);
    full->SetParameter(3, 14, 1);
    EXPECT_EQ(fc->coefficientWord(178), 0);
    EXPECT_EQ(fc->coefficientWord(180), (63 * 512) >> 6);
    full->SetParameter(3, 9, 20);  // no effect in mode 1
    EXPECT_EQ(fc->coefficientWord(178), 0);

    // ECHO at dry/wet 64: dry 512 and wet 512; second delays at level 0 are silent.
    auto echo = std::unique_ptr<CKeffIF>(CreateVariationBlock());
    auto* ec = dynamic_cast<CUpCalc*>(echo.get());
    SetType(*echo, 7, 0);
    echo->SetParameter(3, 9, 64);
    EXPECT_EQ(ec->coefficientWord(178), 512);
    EXPECT_EQ(ec->coefficientWord(180), 512);
    echo->SetParameter(3, 7, 0);
    EXPECT_EQ(ec->coefficientWord(181), 0);
    EXPECT_EQ(ec->coefficientWord(187), 0);
    EXPECT_EQ(ec->delayWord(59), 0x4000);
}

// ER 1 at its defaults (room size 19: scale 31, initial delay 16: 1115
// frames): each reflection of the first pattern starts on its own frame,
// with the sign of its level, alternately on the two outputs.
TEST(VariationReflections, ArrivalsFollowThePatternToTheFrame) {
    auto b = Make(Block::Variation);
    b->SetParameter(0, 0, 1);  // full wet
    SetType(*b, 9, 0);
    Stereo s = Impulse(8192);
    RunBlock(*b, s);
    EXPECT_EQ(FirstAbove(s.l), 1115);
    const int times[14] = {0, 110, 180, 260, 550, 610, 670, 850, 1060, 1170, 1410, 1580, 1760, 2010};
    const int signs[14] = {1, 1, 1, 1, -1, 1, 1, 1, -1, 1, -1, 1, 1, 1};
    for (int i = 0; i < 14; ++i) {
        const int t = 1115 + 31 * ((times[i] * 28901) >> 16) / 10;
        const std::vector<float>& x = i % 2 == 0 ? s.l : s.r;
        const float jump = x[static_cast<size_t>(t)] - x[static_cast<size_t>(t - 1)];
        EXPECT_GT(jump * static_cast<float>(signs[i]), 0.04f) << "reflection " << i << " at " << t;
    }
    // Reflections that would land past the memory window are silent.
    auto far = std::unique_ptr<CKeffIF>(CreateVariationBlock());
    auto* calc = dynamic_cast<CUpCalc*>(far.get());
    SetType(*far, 9, 0);
    far->SetParameter(3, 0, 2);   // pattern 2 reaches 89 ms
    far->SetParameter(3, 1, 44);  // room scale 70
    far->SetParameter(3, 3, 63);  // initial delay 200 ms
    int silent = 0;
    for (int reg : {59, 50, 58, 49, 57, 48, 56, 47, 55, 39, 54, 38, 53, 37}) {
        if (calc->delayWord(reg) == 0x7FFF) ++silent;
        EXPECT_LE(calc->delayWord(reg), 0x7FFF);
    }
    EXPECT_GT(silent, 0);
    EXPECT_EQ(calc->coefficientWord(153), 0);  // the last reflection is one of them
}

// The modulation family's words at their edges: the bipolar depth never forms
// 512, the auto-wah's resonance 10 and below is 513, phaser stages 9 and 10
// move the wet output to C165, the auto-pan's direction 5 inverts its depth.
TEST(VariationModulation, WordsAtTheirEdges) {
    struct Case {
        const char* what;
        int msb, lsb;
        std::vector<std::pair<unsigned, int16_t>> params;  // 0-based index, value
        std::vector<std::pair<int, uint16_t>> words;       // register, word
    };
    const std::vector<Case> cases = {
        {"tremolo depth 127", 70, 0, {{1, 127}}, {{131, 513}, {148, 513}}},
        {"tremolo depth 0", 70, 0, {{1, 0}}, {{131, 0}, {148, 0}}},
        {"tremolo depth 64", 70, 0, {{1, 64}}, {{131, static_cast<uint16_t>(-512 * 64 / 127 & 0x3FF)}}},
        {"auto-pan direction 5 inverts", 71, 0, {{3, 5}, {1, 127}}, {{131, 511}, {148, 511}, {111, 832}, {115, 512}}},
        {"rotary depth 31 doubles into the bipolar words", 69, 0, {{1, 31}}, {{131, static_cast<uint16_t>(-512 * 124 / 127 & 0x3FF)}}},
        {"rotary depth 32 is full", 69, 0, {{1, 32}}, {{164, 513}, {117, 128 * 16 / 127}}},
        {"auto-wah resonance 10", 78, 0, {{3, 10}}, {{137, 513}, {150, 513}}},
        {"auto-wah resonance 20", 78, 0, {{3, 20}}, {{137, static_cast<uint16_t>(-256 & 0x3FF)}}},
        {"phaser 8 stages", 72, 0, {{9, 127}, {10, 8}}, {{164, 512}, {165, 0}, {125, 512}, {126, 512}}},
        {"phaser 9 stages", 72, 0, {{9, 127}, {10, 9}}, {{164, 0}, {165, 512}, {124, 512}, {128, 512}}},
        {"phaser offset and depth", 72, 0, {{2, 127}, {1, 127}}, {{130, 512}, {131, 0}, {157, 512}}},
        {"stereo phaser offsets", 72, 8, {{2, 127}, {1, 127}}, {{130, 512}, {157, 480}, {158, 32}}},
    };
    for (const Case& c : cases) {
        auto b = std::unique_ptr<CKeffIF>(CreateVariationBlock());
        auto* calc = dynamic_cast<CUpCalc*>(b.get());
        SetType(*b, c.msb, c.lsb);
        for (auto [i, v] : c.params) b->SetParameter(3, i, v);
        for (auto [r, w] : c.words) EXPECT_EQ(calc->coefficientWord(r), w) << c.what << ": C" << r;
    }
}
