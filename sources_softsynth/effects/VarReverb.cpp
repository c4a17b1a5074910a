// The variation block's reverbs (algorithms 32-39, program 3): the reverb
// block's algorithms 1-8 on the variation block's own registers, with a dry
// copy mixed back by the dry/wet parameter; and the diffused echoes (41-43)
// on the same network.
#include <initializer_list>

#include "sources_softsynth/effects/RevNetwork.h"
#include "sources_softsynth/effects/RevTables.h"
#include "sources_softsynth/effects/Var.h"

#include <algorithm>

namespace keff::vx30 {
namespace {

// Reverb-block register → program-3 register.
struct Renumber {
    int from, to;
};
// The targets cover delay registers 36 to 62, each exactly once.
constexpr Renumber kDelays[] = {{17, 39}, {8, 36},  {16, 40}, {11, 37}, {21, 41}, {13, 38}, {31, 56},
                                {12, 52}, {33, 58}, {28, 53}, {34, 61}, {30, 57}, {35, 62}, {32, 59},
                                {63, 42}, {0, 43},  {1, 44},  {2, 45},  {3, 46},  {4, 47},  {5, 48},
                                {6, 49},  {7, 50},  {24, 60}, {18, 55}, {29, 54}, {23, 51}};
constexpr Renumber kCoefs[] = {{51, 117}, {41, 118}, {42, 119}, {43, 120}, {44, 121}, {56, 122}, {57, 123},
                               {58, 124}, {59, 125}, {91, 167}, {90, 166}, {89, 165}, {94, 170}, {93, 169},
                               {92, 168}, {100, 181}, {99, 180}, {98, 179}, {103, 184}, {102, 183}, {101, 182},
                               {28, 143}, {33, 156}, {27, 147}, {32, 160}, {69, 175}, {70, 176}, {71, 177},
                               {72, 178}, {81, 161}, {82, 162}, {83, 163}, {84, 164}, {46, 112}, {45, 111},
                               {47, 113}, {49, 115}, {48, 114}, {50, 116}};

// These numbers must agree with the targets in kDelays and kCoefs, or the network would read
// registers that ReverbParameter does not fill.
constexpr RevRegisterMap kVarReverbMap {
    36,  39,  117, 37, 40, {118, 119, 120, 121}, 38, 41, {122, 123, 124, 125},
    {52, 53, 57, 59}, {56, 58, 61, 62}, {167, 170, 181, 184}, {166, 169, 180, 183}, {165, 168, 179, 182},
    42, {43, 44, 45, 46}, {47, 48, 49, 50}, 143, 147, 156, 160,
    55, 60, {175, 176, 177, 178}, 51, 54, {161, 162, 163, 164}};

}  // namespace

// Dry and wet read the same table from opposite ends: w = 128 gives wet entry 128 and dry entry 0,
// and w = 64 gives both entry 64.
void CVarUpCalc::BalanceMix(int dryA, int dryB, int wetA, int wetB) {
    const int w = std::clamp(WetAmount(), 0, 128);
    SetCoef(dryA, kBalanceTable[128 - w]);
    SetCoef(dryB, kBalanceTable[128 - w]);
    SetCoef(wetA, kBalanceTable[w]);
    SetCoef(wetB, kBalanceTable[w]);
}

void CVarUpCalc::ReverbParameter(unsigned index) {
    // The balance lies outside revWords_, so a change of parameter 9 alone ends here without
    // recomputing the reverb.
    if (index == 9 || index == 255) {
        BalanceMix(172, 185, 174, 187);
        if (index == 9) return;
    }
    // Algorithms 32 to 39 become 1 to 8, the numbering revWords_ expects.
    revWords_.Compute(static_cast<uint16_t>(algorithm_ - 31), rate_, effective_, index);
    // Every mapped register is copied after any change, so this code need not know which words
    // Compute altered.
    for (const Renumber& r : kDelays) SetDelay(r.to, revWords_.delayWord(r.from));
    for (const Renumber& r : kCoefs) SetCoef(r.to, revWords_.coefficientWord(r.from));
    if (index == 255) {
        SetCoef(109, 256);
        SetCoef(110, 256);
    }
}

// Diffused echoes (41-43): one echo line through the reverb network, its
// all-pass stages diffusing the repeats by a density fixed per type.
void CVarUpCalc::DiffusedEchoParameter(unsigned index) {
    // Same field order as kReflectAllpass; the delay registers pair up as write and read points in
    // the reverb map's network.
    static constexpr AllpassRegs kEchoAllpass[4] = {
        {121, 120, 119, 118, 40, 37}, {125, 124, 123, 122, 41, 38}, {178, 177, 176, 175, 60, 55},
        {164, 163, 162, 161, 54, 51}};
    const int hp[3] = {112, 111, 113}, lp[3] = {115, 114, 116};
    switch (index) {
    case 0: {
        // Rounds to tenths of a millisecond: 0 gives 1 (0.1 ms) and 127 gives 4000 (400 ms).
        const auto tenths = static_cast<uint32_t>(1.0 + 3999.0 * std::min<int>(effective_[0], 127) / 127.0 + 0.5);
        const int t = delay_[62] + TenthMsToSamples(tenths);
        // All three read points get one delay, so they act as a single echo line.
        for (int r : {43, 47, 52}) SetDelay(r, t);
        break;
    }
    case 1: {
        // Signed feedback centred on 64: that setting gives 1024, which the mask turns into 0.
        // Setting 127 gives 246, and 0 gives 774, which is -250 in ten-bit two's complement.
        const int w = ((effective_[1] * 125 + 24768) >> 5) & 0x3FF;
        SetCoef(165, w);
        SetCoef(166, w);
        break;
    }
    case 2: DesignFilter(1, 1, effective_[2], 64, 0, hp); break;
    case 3: DesignFilter(1, 0, effective_[3], 64, 0, lp); break;
    case 9: BalanceMix(172, 185, 174, 187); break;
    case 10: {
        int sent[4];
        // The third argument is fixed at 10 here, where ReflectionAllpass passes a parameter. The
        // range sent below, 118 to 178, spans all four stages and also the feedback words 165 and
        // 166.
        AllpassStages(1, effective_[10], 10, 0, kEchoAllpass, sent);
        SendDelays(4, sent);
        SendCoefficientRange(118, 178);
        break;
    }
    case 255:
        for (unsigned i : {0u, 1u, 2u, 3u, 9u, 10u}) DiffusedEchoParameter(i);
        SetCoef(109, 181);
        SetCoef(110, 181);
        break;
    default: break;
    }
}

void CVar::ReverbInputStage(KeffBufferPair in, KeffBufferPair out, int o, int m) {
    // 185 and 172 are the dry gains set by BalanceMix, so they must stay matched with its calls
    // above.
    MonoInput(in, out, o, m, 185, 172);
}

void CVar::ReverbNetwork(KeffBufferPair out, int o, int m) {
    // Runs on the same mem_ and k_ as ReflectionNetwork, with its own filter state in revState_.
    RunReverbNetwork(kVarReverbMap, mem_, kMemory - 1, k_, cf_, dl_, revState_, out.left + o, out.right + o, m);
}

// 187 and 174 are the wet gains from BalanceMix.
void CVar::ReverbOutputStage(KeffBufferPair out, int o, int m) { WetPlusDry(out, o, m, 187, 174); }

}  // namespace keff::vx30
