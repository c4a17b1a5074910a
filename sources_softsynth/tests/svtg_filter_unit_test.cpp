// The filter unit's control side: the slope and extra gains of the element,
// modulation flags A (filter envelope, before the floor and top) and B (LFO
// filter output after them, centred by half its depth, under the ceiling),
// and a second filter element that reaches no unit.
#include "sources_softsynth/SvtgTables.h"
#include "sources_softsynth/renderer/SvtgModel.h"
#include "sources_softsynth/renderer/SvtgUnitDcf.h"
#include "sources_softsynth/tests/support/ModelRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using namespace ksyn::spcm::svtg;

struct Unit : nwtest::CommonRig {
    CSvtgUnitDcf_00 dcf;
    Unit() { dcf.Setup(cmn.get(), 0); }
};

TEST(SvtgFilterUnit, SlopeAndExtraGainsOfTheElement) {
    struct Case {
        int slope, extra;
        double slopeGain, extraGain;
    } const cases[] = {
        {0, 48, 1.0, 8.0},      {-4, 32, 0.0625, 4.0}, {-9, 16, 0.0625, 2.0}, {3, 0, 8.0, 1.0},
        {7, -16, 8.0, 0.5},     {1, 100, 2.0, 8.0},    {0, -207, 1.0, 0.0},   {0, -208, 1.0, 0.0},
    };
    for (const Case& c : cases) {
        Unit u;
        VtgFilter f;
        f.slope = static_cast<int16_t>(c.slope);
        f.extra = static_cast<int16_t>(c.extra);
        u.dcf.KeyOn(f);
        EXPECT_DOUBLE_EQ(u.dcf.slopeGain, c.slopeGain) << c.slope;
        EXPECT_NEAR(u.dcf.extraGain, c.extraGain, 1e-6) << c.extra;
    }
    // Just above the cut: a small gain, 8 x 2^(-254/16) within the
    // piecewise-linear steps of the level code.
    Unit u;
    VtgFilter f;
    f.extra = -206;
    u.dcf.KeyOn(f);
    EXPECT_GT(u.dcf.extraGain, 0.0f);
    EXPECT_NEAR(u.dcf.extraGain, 8 * std::pow(2.0, -254.0 / 16), 2e-5);
}

TEST(SvtgFilterUnit, ModulationFlagsPlaceTheEnvelopeAndTheLfo) {
    constexpr int32_t kOct = 0x10000;
    struct Case {
        const char* what;
        uint8_t a, b;
        int32_t m1, m2, m3;
        int32_t z;  // the cutoff the coefficient is taken at; -1: an octave below the ceiling
    } const cases[] = {
        {"envelope with flag A", 1, 1, kOct, 0, 0, 0xB0000},
        {"no envelope without it", 0, 1, kOct, 0, 0, 0xA0000},
        {"LFO centred by half its depth", 1, 1, 0, kOct, 2 * kOct, 0xB0000},
        {"no LFO without flag B", 1, 0, 0, kOct, 2 * kOct, 0xA0000},
        {"the LFO is added after the floor", 1, 1, -16 * kOct, kOct, 2 * kOct, 0x90000},
        {"and centred below the ceiling", 1, 1, 16 * kOct, kOct, 2 * kOct, -1},
    };
    for (const Case& c : cases) {
        Unit u;
        VtgFilter f;
        f.type = 0;
        f.cutoff = 12000;  // 0xA0000, above the 0x80000 floor
        f.resonance = 0;
        f.flagA = c.a;
        f.flagB = c.b;
        u.dcf.KeyOn(f, c.m1, c.m2, c.m3);
        ASSERT_EQ(u.dcf.current, 0xA0000) << c.what;
        ASSERT_GT(u.dcf.ceiling, 0xE0000) << c.what;
        ASSERT_LE(u.dcf.ceiling, u.dcf.top) << c.what;
        const int32_t z = c.z < 0 ? u.dcf.ceiling - kOct : c.z;
        EXPECT_FLOAT_EQ(u.dcf.coefNow, static_cast<float>(DcfCoefficient(z))) << c.what;
        u.dcf.Tick(c.m1, c.m2, c.m3);
        EXPECT_FLOAT_EQ(u.dcf.coefNow, static_cast<float>(DcfCoefficient(z))) << c.what << " (block)";
    }
}

TEST(SvtgFilterUnit, TheSecondFilterElementReachesNoUnit) {
    float mix[8 * kBlock] = {};
    std::unique_ptr<SQV048::CSvtgModel> m(SQV048::CSvtgModel::Create(mix));
    VtgChnl* rec = m->GetRecord(0);
    rec->filter.cutoff = 12000;
    rec->filter1.cutoff = 3000;
    m->KeyOn(rec);
    m->StartPending();
    const CSvtgUnitDcf_00& dcf = m->channel(m->boundChannel(rec)).dcf;
    const int32_t before = dcf.target;
    rec->filter.cutoff = 6000;
    m->Set(rec, VtgField::FilterCutoff, 1);
    EXPECT_EQ(dcf.target, before);
    m->Set(rec, VtgField::FilterCutoff, 0);
    EXPECT_NE(dcf.target, before);
}

}  // namespace
