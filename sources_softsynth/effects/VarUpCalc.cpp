#include "sources_softsynth/effects/Cho.h"
#include "sources_softsynth/effects/Rev.h"
#include "sources_softsynth/effects/Var.h"

#include <initializer_list>
#include <array>

namespace keff::vx30 {
namespace {

using Params = std::array<uint16_t, 16>;
using Ranges = std::array<PrmRange, 16>;

struct VarTables {
    Params defaults[kVarAlgorithms] {};
    Ranges ranges[kVarAlgorithms] {};
    bool hasRanges[kVarAlgorithms] {};
};

// Parameter numbers here run 1..16.
void Set(Ranges& r, int first, int last, int16_t lo, int16_t hi) {
    for (int p = first; p <= last; ++p) r[p - 1] = {lo, hi};
}
void Eq69(Ranges& r) {
    Set(r, 6, 6, 8, 40);
    Set(r, 7, 7, 52, 76);
    Set(r, 8, 8, 28, 58);
    Set(r, 9, 9, 52, 76);
}
void Eq1316(Ranges& r) {
    Set(r, 13, 13, 8, 40);
    Set(r, 14, 14, 52, 76);
    Set(r, 15, 15, 28, 58);
    Set(r, 16, 16, 52, 76);
}

VarTables Build() {
    VarTables t;
    auto def = [&](int a, Params p) { t.defaults[a] = p; };
    auto fromArray = [](const uint16_t* v) {
        Params p {};
        for (int i = 0; i < 16; ++i) p[i] = v[i];
        return p;
    };
    for (int a = 2; a <= 9; ++a) def(a, fromArray(kChoDefaults[a - 1]));
    for (int a = 19; a <= 21; ++a) def(a, fromArray(kChoDefaults[a - 10]));
    for (int a = 32; a <= 39; ++a) def(a, fromArray(kRevDefaults[a - 31]));
    def(10, {12, 25, 16, 0, 0, 28, 64, 46, 64, 127, 46, 64, 10, 0, 0, 0});
    def(11, {81, 35, 0, 0, 0, 24, 60, 45, 54, 127, 33, 52, 30, 0, 0, 0});
    def(12, {83, 56, 0, 0, 0, 28, 64, 46, 64, 127, 40, 64, 10, 64, 0, 0});
    def(13, {76, 80, 32, 5, 0, 28, 64, 46, 64, 127, 40, 64, 10, 0, 0, 0});
    def(14, {3333, 1667, 5000, 5000, 74, 100, 10, 0, 0, 32, 0, 0, 28, 64, 46, 64});
    def(15, {2500, 3750, 3752, 3750, 87, 10, 0, 0, 0, 32, 0, 0, 28, 64, 46, 64});
    def(16, {1700, 80, 1780, 80, 10, 1700, 1780, 0, 0, 40, 0, 0, 28, 64, 46, 64});
    def(17, {1700, 1750, 111, 1, 10, 0, 0, 0, 0, 32, 0, 0, 28, 64, 46, 64});
    def(18, {28, 70, 46, 70, 0, 0, 0, 0, 0, 127, 0, 0, 0, 0, 0, 0});
    def(22, {8, 111, 74, 104, 0, 28, 64, 46, 64, 64, 6, 0, 0, 0, 0, 0});
    def(23, {8, 111, 74, 108, 0, 28, 64, 46, 64, 64, 5, 0, 4, 0, 0, 0});
    def(24, {0, 19, 5, 16, 64, 0, 46, 0, 0, 32, 5, 0, 10, 0, 0, 0});
    def(25, {2, 7, 10, 16, 64, 3, 46, 0, 0, 32, 5, 2, 10, 0, 0, 0});
    def(26, {0, 15, 6, 2, 64, 0, 44, 0, 0, 32, 4, 3, 10, 0, 0, 0});
    def(27, {1, 19, 8, 3, 64, 0, 47, 0, 0, 32, 6, 3, 10, 0, 0, 0});
    def(28, {40, 20, 72, 53, 48, 0, 43, 74, 10, 127, 120, 0, 0, 0, 0, 0});
    def(29, {29, 24, 68, 45, 55, 0, 41, 72, 10, 127, 104, 0, 0, 0, 0, 0});
    def(30, {39, 1, 48, 55, 0, 0, 0, 0, 0, 127, 112, 0, 0, 0, 0, 0});
    def(31, {70, 34, 60, 10, 70, 28, 46, 0, 0, 127, 0, 0, 0, 0, 0, 0});
    def(40, {70, 56, 39, 25, 0, 28, 66, 46, 64, 127, 0, 0, 0, 0, 0, 0});
    def(41, {63, 97, 0, 48, 0, 0, 0, 0, 0, 64, 2, 0, 0, 0, 0, 0});
    def(42, {55, 105, 0, 50, 0, 0, 0, 0, 0, 64, 1, 0, 0, 0, 0, 0});
    def(43, {43, 110, 14, 53, 0, 0, 0, 0, 0, 64, 0, 0, 0, 0, 0, 0});

    auto rng = [&](int a) -> Ranges& {
        t.hasRanges[a] = true;
        return t.ranges[a];
    };
    Ranges chorus {};
    Set(chorus, 1, 2, 0, 127);
    Set(chorus, 3, 3, 1, 127);
    Set(chorus, 4, 4, 0, 127);
    Eq69(chorus);
    Set(chorus, 10, 10, 1, 127);
    Set(chorus, 15, 15, 0, 1);
    Ranges flanger = chorus;
    Set(flanger, 4, 4, 0, 63);
    Set(flanger, 14, 14, 4, 124);
    for (int a : {2, 3, 4, 5, 6, 7, 19, 20}) rng(a) = chorus;
    for (int a : {8, 9, 21}) rng(a) = flanger;
    {
        Ranges& r = rng(10);
        Set(r, 1, 3, 0, 127);
        Eq69(r);
        Set(r, 10, 10, 1, 127);
    }
    {
        Ranges& r = rng(11);
        Set(r, 1, 2, 0, 127);
        Eq69(r);
        Set(r, 10, 10, 1, 127);
    }
    {
        Ranges& r = rng(12);
        Set(r, 1, 3, 0, 127);
        Eq69(r);
        Set(r, 14, 14, 4, 124);
        Set(r, 15, 15, 0, 1);
    }
    {
        Ranges& r = rng(13);
        Set(r, 1, 3, 0, 127);
        Set(r, 4, 4, 0, 5);
        Eq69(r);
    }
    {
        Ranges& r = rng(14);
        Set(r, 1, 4, 1, 7150);
        Set(r, 5, 5, 1, 127);
        Set(r, 6, 6, 0, 127);
        Set(r, 7, 7, 1, 10);
        Set(r, 10, 10, 1, 127);
        Eq1316(r);
    }
    {
        Ranges& r = rng(15);
        Set(r, 1, 4, 1, 7150);
        Set(r, 5, 5, 1, 127);
        Set(r, 6, 6, 1, 10);
        Set(r, 10, 10, 1, 127);
        Eq1316(r);
    }
    {
        Ranges& r = rng(16);
        Set(r, 1, 1, 1, 3550);
        Set(r, 2, 2, 1, 127);
        Set(r, 3, 3, 1, 3550);
        Set(r, 4, 4, 1, 127);
        Set(r, 5, 5, 1, 10);
        Set(r, 6, 7, 1, 3550);
        Set(r, 8, 8, 0, 127);
        Set(r, 10, 10, 1, 127);
        Eq1316(r);
    }
    {
        Ranges& r = rng(17);
        Set(r, 1, 2, 1, 3550);
        Set(r, 3, 3, 1, 127);
        Set(r, 4, 4, 0, 2);
        Set(r, 5, 5, 1, 10);
        Set(r, 10, 10, 1, 127);
        Eq1316(r);
    }
    {
        Ranges& r = rng(18);
        Set(r, 1, 1, 8, 40);
        Set(r, 2, 2, 52, 76);
        Set(r, 3, 3, 28, 58);
        Set(r, 4, 4, 52, 76);
    }
    {
        Ranges& r = rng(22);
        Set(r, 1, 3, 0, 127);
        Set(r, 4, 4, 1, 127);
        Eq69(r);
        Set(r, 10, 10, 1, 127);
        Set(r, 11, 11, 6, 10);
        Ranges& r23 = rng(23);
        r23 = r;
        Set(r23, 11, 11, 3, 5);
        Set(r23, 13, 13, 4, 124);
    }
    {
        Ranges r {};
        Set(r, 1, 1, 0, 5);
        Set(r, 2, 2, 0, 44);
        Set(r, 3, 3, 0, 10);
        Set(r, 4, 4, 0, 63);
        Set(r, 5, 5, 1, 127);
        Set(r, 6, 6, 0, 52);
        Set(r, 7, 7, 34, 60);
        Set(r, 10, 10, 1, 127);
        Set(r, 11, 11, 0, 10);
        Set(r, 12, 12, 0, 3);
        Set(r, 13, 13, 1, 10);
        rng(24) = rng(25) = r;
        Set(r, 1, 1, 0, 1);
        rng(26) = rng(27) = r;
    }
    {
        Ranges r {};
        Set(r, 1, 1, 0, 127);
        Set(r, 2, 2, 8, 40);
        Set(r, 3, 3, 52, 76);
        Set(r, 4, 4, 34, 60);
        Set(r, 5, 5, 0, 127);
        Set(r, 7, 7, 28, 54);
        Set(r, 8, 8, 52, 76);
        Set(r, 9, 9, 10, 120);
        Set(r, 10, 10, 1, 127);
        Set(r, 11, 11, 0, 127);
        rng(28) = rng(29) = r;
    }
    {
        Ranges& r = rng(30);
        Set(r, 1, 1, 0, 127);
        Set(r, 2, 2, 0, 3);
        Set(r, 3, 3, 34, 60);
        Set(r, 4, 4, 0, 127);
        Set(r, 10, 10, 1, 127);
        Set(r, 11, 11, 0, 127);
    }
    {
        Ranges& r = rng(31);
        Set(r, 1, 1, 52, 76);
        Set(r, 2, 2, 28, 54);
        Set(r, 3, 3, 52, 76);
        Set(r, 4, 4, 10, 120);
        Set(r, 5, 5, 52, 76);
        Set(r, 6, 6, 8, 40);
        Set(r, 7, 7, 28, 58);
    }
    for (int a = 32; a <= 39; ++a) {
        Ranges& r = rng(a);
        for (int i = 0; i < 16; ++i) r[i] = kRevRanges[i];
        Set(r, 10, 10, 1, 127);
    }
    {
        Ranges& r = rng(40);
        Set(r, 1, 3, 0, 127);
        Set(r, 4, 4, 10, 120);
        Eq69(r);
        Set(r, 10, 10, 1, 127);
    }
    for (int a = 41; a <= 43; ++a) {
        Ranges& r = rng(a);
        Set(r, 1, 1, 0, 127);
        Set(r, 2, 2, 1, 127);
        Set(r, 3, 3, 0, 52);
        Set(r, 4, 4, 34, 60);
        Set(r, 10, 10, 1, 127);
    }
    return t;
}

const VarTables kVar = Build();

uint8_t ControlIndex(uint16_t a) {
    switch (a) {
    case 0: case 18: case 31: return 255;
    case 11: case 12: case 13: case 28: case 29: case 30: return 0;
    case 40: return 2;
    default: return 9;
    }
}

constexpr int16_t kVarScale[kVarAlgorithms] = {0,  0,  63, 63, 63, 48, 48, 48, 45, 45, 37, 56, 56, 45, 45,
                                               45, 45, 45, 45, 63, 48, 45, 45, 45, 45, 45, 45, 45, 63, 63,
                                               63, 45, 45, 45, 45, 45, 45, 45, 45, 45, 45, 45, 45, 45};

constexpr uint8_t kFixedSetOf[kVarAlgorithms] = {0,  0,  2,  2,  2,  3,  3,  3,  4,  4,  5,  6,  7,  8,  9,
                                                 9,  10, 10, 1,  2,  3,  4,  11, 12, 13, 13, 13, 13, 14, 14,
                                                 14, 15, 16, 16, 16, 16, 16, 17, 17, 16, 18, 19, 19, 19};

}  // namespace

uint16_t VarTypeToAlgorithm(uint8_t msb, uint8_t lsb) {
    switch (msb) {
    case 1: return lsb == 1 ? 33 : 32;
    case 2: return lsb == 1 ? 35 : lsb == 2 ? 36 : 34;
    case 3: return lsb == 1 ? 38 : 37;
    case 4: return 39;
    case 5: return 14;
    case 6: return 15;
    case 7: return 16;
    case 8: return 17;
    case 9: return lsb == 1 ? 25 : 24;
    case 10: return 26;
    case 11: return 27;
    case 20: return lsb == 1 ? 42 : lsb == 2 ? 43 : 41;
    case 65: return lsb == 1 ? 3 : lsb == 2 ? 4 : lsb == 8 ? 19 : 2;
    case 66: return lsb == 1 ? 6 : lsb == 2 ? 7 : lsb == 8 ? 20 : 5;
    case 67: return lsb == 1 ? 9 : lsb == 8 ? 21 : 8;
    case 68: return 10;
    case 69: return (lsb >= 1 && lsb <= 3) ? 0 : 11;
    case 70: return 12;
    case 71: return 13;
    case 72: return lsb == 8 ? 23 : 22;
    case 73: return (lsb == 1 || lsb == 8 || lsb == 16) ? 0 : 28;
    case 74: return lsb == 8 ? 0 : 29;
    case 75: return (lsb == 1 || lsb == 8 || (lsb >= 16 && lsb <= 23)) ? 0 : 30;
    case 76: return 31;
    case 77: return 18;
    case 78: return (lsb == 1 || lsb == 2 || lsb == 17 || lsb == 18) ? 0 : 40;
    default: return 0;
    }
}

int VarProgram(uint16_t a) {
    if (a >= 22 && a <= 23) return 1;
    if (a >= 24 && a <= 31) return 2;
    if (a >= 32 && a <= 43) return 3;
    return 0;
}

int VarFixedSet(uint16_t a) { return a < kVarAlgorithms ? kFixedSetOf[a] : 0; }

CVarUpPrm::CVarUpPrm(uint16_t a)
    : CUpPrm(kVar.defaults[a < kVarAlgorithms ? a : 0].data(),
             (a < kVarAlgorithms && kVar.hasRanges[a]) ? kVar.ranges[a].data() : nullptr,
             a < kVarAlgorithms ? ControlIndex(a) : 255) {}

CVarUpCalc::CVarUpCalc() {
    algorithm_ = 0;
    varMode_ = 0;
    LoadFixedSet();
}

void CVarUpCalc::LoadFixedSet() {
    ClearImage();
    auto c = [&](std::initializer_list<int> regs, int w) {
        for (int r : regs) coef_[r] = static_cast<uint16_t>(w);
    };
    auto d = [&](std::initializer_list<int> regs, int w) {
        for (int r : regs) delay_[r] = static_cast<uint16_t>(w);
    };
    const int set = VarFixedSet(algorithm_);
    auto set2 = [&] {
        c({109, 112}, 128);
        c({111, 122}, 256);
        c({113, 123}, 1023);
        c({114, 124}, 927);
        c({115, 125}, 960);
        c({120, 121, 159, 161, 173}, 512);
        d({58}, 1);
        d({62}, 256);
    };
    auto set11 = [&] {
        c({132, 133}, 256);
        c({122, 137, 138, 141, 142, 145, 146, 149, 150, 153, 154, 160, 169, 170, 173, 174, 177, 178, 181, 182, 185,
           186},
          512);
        d({62}, 256);
    };
    auto set16 = [&] {
        c({109, 110}, 256);
        c({129, 132}, 128);
        c({143, 144, 145, 146, 156, 157, 158, 159}, 512);
        d({39}, 18427);
        d({41}, 1256);
        d({54}, 2914);
        d({56}, 3744);
        d({58}, 8315);
        d({60}, 2233);
        d({61}, 12236);
        d({62}, 15532);
    };
    switch (set) {
    case 0: d({62}, 256); break;
    case 1:
        c({109, 112, 127, 153, 156, 168}, 128);
        c({178, 184}, 512);
        d({62}, 256);
        break;
    case 2: set2(); break;
    case 3:
        set2();
        c({121}, 683);
        c({136, 141}, 341);
        c({137, 142}, 256);
        c({138, 143}, 1023);
        c({139, 144}, 927);
        c({140, 145}, 960);
        break;
    case 4:
        set2();
        c({121}, 0);
        break;
    case 5:
        c({109, 120, 170}, 512);
        c({112, 142}, 256);
        c({121, 132}, 683);
        c({136, 141}, 341);
        c({143}, 1023);
        c({144}, 927);
        c({145}, 960);
        d({58}, 1);
        d({62}, 256);
        break;
    case 6:
        c({109}, 256);
        c({112}, 128);
        c({120, 170}, 512);
        c({121}, 683);
        c({136}, 341);
        c({141}, 768);
        d({40, 45, 51, 56}, 2);
        d({41, 46, 52, 57}, 3);
        d({58}, 1);
        d({62}, 256);
        break;
    case 7:
        c({116, 132}, 1008);
        c({118, 120, 134, 173, 180, 185}, 512);
        d({40}, 2);
        d({41}, 3);
        d({58}, 1);
        d({62}, 256);
        break;
    case 8:
        c({116, 132}, 1008);
        c({118, 120, 134, 170}, 512);
        c({180, 185}, 256);
        d({40, 45}, 2);
        d({41, 46}, 3);
        d({58}, 1);
        d({62}, 256);
        break;
    case 9:
        c({109, 112}, 128);
        c({170}, 512);
        d({58}, 1);
        d({62}, 256);
        break;
    case 10:
        c({109, 112}, 128);
        c({173}, 512);
        d({58}, 1);
        d({62}, 256);
        break;
    case 11: set11(); break;
    case 12:
        set11();
        c({132, 159}, 512);
        c({133, 160}, 0);
        break;
    case 13:
        c({109, 110}, 256);
        c({160, 187}, 512);
        d({44}, 865);
        d({45}, 3223);
        d({46}, 1801);
        d({52}, 2428);
        d({61}, 3059);
        d({62}, 3141);
        break;
    case 14:
        c({109, 110}, 512);
        d({60}, 256);
        break;
    case 15:
        c({109, 110}, 256);
        c({118, 122, 125, 128}, 128);
        c({145, 161, 176, 179}, 512);
        d({60}, 256);
        break;
    case 16: set16(); break;
    case 17:
        set16();
        d({41}, 1467);
        d({54}, 3983);
        d({56}, 5303);
        d({58}, 8912);
        d({60}, 2725);
        d({61}, 12305);
        d({62}, 15527);
        break;
    case 18:
        c({110, 127, 139, 141, 152, 154}, 512);
        c({136, 149}, 128);
        c({138, 151}, 513);
        d({59}, 256);
        break;
    case 19:
        c({109, 110}, 181);
        c({112, 115, 121, 125, 129, 132, 164, 178}, 128);
        c({143, 156, 167, 172, 174, 185, 187}, 512);
        c({168, 169, 179, 180, 182, 183}, 256);
        d({36}, 4616);
        d({39}, 4615);
        d({41}, 1467);
        d({52}, 4624);
        d({53}, 4618);
        d({54}, 3551);
        d({56}, 4617);
        d({57}, 4620);
        d({58}, 4619);
        d({59}, 4622);
        d({60}, 2725);
        d({61}, 4621);
        d({62}, 4623);
        break;
    default: break;
    }
}

void CVarUpCalc::SendAll() {
    SendDelayRange(36, 62);
    SendCoefficientRange(109, 187);
}

void CVarUpCalc::PrepareType(uint16_t algorithm, uint8_t mode) {
    varMode_ = mode;
    scale_ = kVarScale[algorithm < kVarAlgorithms ? algorithm : 0];
    formatRow_ = static_cast<uint8_t>(VarProgram(algorithm));
}

void CVarUpCalc::CalculateParameter(unsigned index) {
    const uint16_t a = algorithm_;
    if ((a >= 2 && a <= 9) || (a >= 19 && a <= 21)) ChorusParameter(index);
    else if (a >= 14 && a <= 17) DelayParameter(index);
    else if (a == 18) EqualiserParameter(index);
    else if (a >= 24 && a <= 27) ReflectionParameter(index);
    else if (a >= 32 && a <= 39) ReverbParameter(index);
    else if (a >= 41 && a <= 43) DiffusedEchoParameter(index);
    else if (a >= 28 && a <= 30) ShaperParameter(index);
    else if (a == 10 || a == 11) ModulationParameter(index);
    else if (a == 12 || a == 13) AmplitudeParameter(index);
    else if (a == 22 || a == 23) PhaserParameter(index);
    else if (a == 40) AutoWahParameter(index);
    else if (a == 31) ThreeBandParameter(index);
}

}  // namespace keff::vx30
