// The variation block's reverbs (algorithms 32-39, program 3): the reverb
// block's algorithms 1-8 on the variation block's own registers, with a dry
// copy mixed back by the dry/wet parameter.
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

constexpr RevRegisterMap kVarReverbMap {
    36,  39,  117, 37, 40, {118, 119, 120, 121}, 38, 41, {122, 123, 124, 125},
    {52, 53, 57, 59}, {56, 58, 61, 62}, {167, 170, 181, 184}, {166, 169, 180, 183}, {165, 168, 179, 182},
    42, {43, 44, 45, 46}, {47, 48, 49, 50}, 143, 147, 156, 160,
    55, 60, {175, 176, 177, 178}, 51, 54, {161, 162, 163, 164}};

}  // namespace

void CVarUpCalc::ReverbParameter(unsigned index) {
    if (index == 9 || index == 255) {
        const int w = std::clamp(WetAmount(), 0, 128);
        SetCoef(172, kBalanceTable[128 - w]);
        SetCoef(185, kBalanceTable[128 - w]);
        SetCoef(174, kBalanceTable[w]);
        SetCoef(187, kBalanceTable[w]);
        if (index == 9) return;
    }
    revWords_.Compute(static_cast<uint16_t>(algorithm_ - 31), rate_, effective_, index);
    for (const Renumber& r : kDelays) SetDelay(r.to, revWords_.delayWord(r.from));
    for (const Renumber& r : kCoefs) SetCoef(r.to, revWords_.coefficientWord(r.from));
    if (index == 255) {
        SetCoef(109, 256);
        SetCoef(110, 256);
    }
}

void CVar::ReverbInputStage(KeffBufferPair in, KeffBufferPair out, int o, int m) {
    MonoInput(in, out, o, m, 185, 172);
}

void CVar::ReverbNetwork(KeffBufferPair out, int o, int m) {
    RunReverbNetwork(kVarReverbMap, mem_, kMemory - 1, k_, cf_, dl_, revState_, out.left + o, out.right + o, m);
}

void CVar::ReverbOutputStage(KeffBufferPair out, int o, int m) { WetPlusDry(out, o, m, 187, 174); }

}  // namespace keff::vx30
