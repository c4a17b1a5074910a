// The part objects' tables, computed at compile time: the dynamics rows and
// templates, the strength and expand/boost conversions, the velocity-offset
// tables and the volume/attenuation conversions.
#include "Arrangio/accomp/tracks/PartObject.h"

namespace Arrangio::accomp {
namespace {

// Compile-time exp, log10 and power of ten over the small ranges used here.
constexpr double expC(double x) {
    // e^x = (e^(x/2^k))^(2^k), with the Taylor series near 0.
    int k = 0;
    while (x > 0.5 || x < -0.5) {
        x /= 2;
        ++k;
    }
    double term = 1, sum = 1;
    for (int n = 1; n < 30; ++n) {
        term *= x / n;
        sum += term;
    }
    while (k-- > 0) sum *= sum;
    return sum;
}
constexpr double kLn10 = 2.302585092994045684;
constexpr double lnC(double x) {
    // Newton on e^y = x.
    double y = 0;
    for (double t = x; t > 2; t /= 2.718281828459045) y += 1;
    for (int i = 0; i < 60; ++i) y += 2 * (x - expC(y)) / (x + expC(y));
    return y;
}
constexpr double pow10C(double x) { return expC(x * kLn10); }
constexpr double log10C(double x) { return lnC(x) / kLn10; }
constexpr long roundHalfUp(double x) {
    const long f = long(x);
    const long fl = x < 0 && double(f) != x ? f - 1 : f;
    return x - double(fl) >= 0.5 ? fl + 1 : fl;
}

// An S-curve from a to b across n ticks: logistic, symmetric about the middle,
// taking the half-way value there. Its steepness fits the full-row fall of
// row 5 (400 at 0, 399 at 100, 373 at 180, 250 at 240, 127 at 300, 101 at 380).
constexpr double sCurve(double a, double b, int tick, int n) {
    const double k = 0.0385 * 480.0 / n;
    const double s = 1.0 / (1.0 + expC(-k * (tick - n / 2.0)));
    return a + (b - a) * s;
}

// One stretch of a row: constant (a == b) or a smooth move from a to b.
struct Stretch {
    int a, b;
};
struct RowShape {
    Stretch first, second;  // halves; whole-row moves have second.a < 0
};
constexpr RowShape kRowShapes[kDynamicsRows] = {
    {{400, 400}, {400, 400}}, {{100, 100}, {100, 100}}, {{0, 0}, {0, 0}},       {{100, 100}, {0, 0}},
    {{0, 0}, {100, 100}},     {{400, 100}, {-1, 0}},    {{400, 0}, {-1, 0}},    {{250, 0}, {-1, 0}},
    {{100, 0}, {-1, 0}},      {{100, 400}, {-1, 0}},    {{0, 400}, {-1, 0}},    {{0, 250}, {-1, 0}},
    {{0, 100}, {-1, 0}},      {{400, 100}, {100, 0}},   {{0, 100}, {100, 400}}, {{250, 0}, {0, 0}},
    {{400, 0}, {0, 0}},       {{400, 100}, {100, 100}}, {{0, 100}, {100, 0}},   {{400, 100}, {100, 400}},
    {{0, 0}, {0, 400}},       {{400, 400}, {400, 0}},
};

struct DynamicsRows {
    std::uint16_t v[kDynamicsRows][kDynamicsRowTicks];
};
constexpr DynamicsRows makeRows() {
    DynamicsRows r{};
    for (int row = 0; row < kDynamicsRows; ++row) {
        const RowShape& s = kRowShapes[row];
        for (int t = 0; t < kDynamicsRowTicks; ++t) {
            double f = 0;
            if (s.second.a < 0) {
                f = sCurve(s.first.a, s.first.b, t, kDynamicsRowTicks);
            } else {
                const Stretch& h = t < 240 ? s.first : s.second;
                f = h.a == h.b ? h.a : sCurve(h.a, h.b, t % 240, 240);
            }
            r.v[row][t] = std::uint16_t(roundHalfUp(f));
        }
    }
    return r;
}

struct U16Table {
    std::uint16_t v[101];
};
constexpr U16Table makeStrength() {
    U16Table t{};
    for (int n = 0; n <= 100; ++n) t.v[n] = std::uint16_t((n * 65536 + 9999) / 10000);  // n x 6.5536, up
    return t;
}
constexpr U16Table makeBoostExpand() {
    U16Table t{};
    for (int n = 0; n <= 100; ++n) t.v[n] = std::uint16_t((n * 32 + 50) / 100);  // n x 0.32, halves up
    return t;
}

struct VelocityTables {
    std::uint8_t v[9][128];
};
constexpr VelocityTables makeVelocityOffset() {
    constexpr double gains[9] = {6, 4.5, 3, 1.5, 0, -0.5, -1, -2, -3};
    VelocityTables t{};
    for (int k = 0; k < 9; ++k)
        for (int v = 0; v < 128; ++v) {
            const long x = k == 4 ? v : roundHalfUp(v * pow10C(gains[k] / 40));
            t.v[k][v] = std::uint8_t(x > 127 ? 127 : x);
        }
    return t;
}

struct GmToDb {
    std::uint8_t v[128];
};
constexpr GmToDb makeGmToDb() {
    GmToDb t{};
    t.v[0] = 255;
    for (int v = 1; v < 128; ++v) t.v[v] = std::uint8_t(long(40 * log10C(127.0 / v) / 0.375 + 0.54));
    return t;
}
struct DbToGm {
    std::uint8_t v[256];
};
constexpr DbToGm makeDbToGm() {
    DbToGm t{};
    for (int s = 0; s < 255; ++s) t.v[s] = std::uint8_t(roundHalfUp(127 * pow10C(-0.375 * s / 40)));
    t.v[255] = 0;
    return t;
}

constexpr DynamicsRows kRows = makeRows();
constexpr U16Table kStrength = makeStrength();
constexpr U16Table kBoostExpand = makeBoostExpand();
constexpr VelocityTables kVelocityOffset = makeVelocityOffset();
constexpr GmToDb kGmToDb = makeGmToDb();
constexpr DbToGm kDbToGm = makeDbToGm();

// Row numbers of the templates: 0 is row 1 throughout; 1 repeats 5 8 12 9;
// 5 is row 1 but for rows 3, 4, 19 and 20; 8 repeats 17 1 1 1. The others
// are copies of template 0.
constexpr int rowOf(int t, int r) {
    switch (t) {
        case 1: { constexpr int c[4] = {5, 8, 12, 9}; return c[r % 4]; }
        case 5: return r == 3 || r == 19 ? 3 : r == 4 || r == 20 ? 4 : 1;
        case 8: return r % 4 == 0 ? 17 : 1;
        default: return 1;
    }
}

struct Templates {
    const std::uint16_t* v[kDynamicsTemplates][32];
};
constexpr Templates makeTemplates() {
    Templates t{};
    for (int n = 0; n < kDynamicsTemplates; ++n)
        for (int r = 0; r < 32; ++r) t.v[n][r] = kRows.v[rowOf(n, r)];
    return t;
}
constexpr Templates kTemplates = makeTemplates();

struct OffsetPointers {
    const std::uint8_t* v[16];
};
constexpr OffsetPointers makeOffsetPointers() {
    OffsetPointers t{};
    for (auto& p : t.v) p = kVelocityOffset.v[8];  // every setting names table 8 here
    return t;
}
constexpr OffsetPointers kOffsetPointers = makeOffsetPointers();

}  // namespace

const std::uint16_t (&acc_htDynamicsPartialTable)[kDynamicsRows][kDynamicsRowTicks] = kRows.v;
const std::uint16_t* const (&acc_stDynamics)[kDynamicsTemplates][32] = kTemplates.v;
const std::uint16_t (&acc_htStrengthConvert)[101] = kStrength.v;
const std::uint16_t (&acc_htBoostExpandConvert)[101] = kBoostExpand.v;
const std::uint8_t (&acc_btVelocityOffset)[9][128] = kVelocityOffset.v;
const std::uint8_t* const (&acc_pbtVelocityOffsetTable)[16] = kOffsetPointers.v;
const std::uint8_t (&acc_btVolChgGmtoDb)[128] = kGmToDb.v;
const std::uint8_t (&acc_btVolChgDbtoGm)[256] = kDbToGm.v;

}  // namespace Arrangio::accomp
