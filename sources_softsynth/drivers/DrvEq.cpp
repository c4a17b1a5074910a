// The channel's part EQ (the EQ driver): a low and a high shelf whose
// coefficients come from CEQ_COEF_TABLE by the part's EQ frequency and gain.
// The table is built once when the library loads; lookups only read it.
#include "sources_softsynth/drivers/DrvCh.h"

#include "sources_softsynth/parts/Part.h"

#include <algorithm>
#include <cmath>

using ksyn::spcm::svtg::VtgField;

namespace {

constexpr int kEqRows = 28, kEqSteps = 65;
constexpr double kEqRate = 44100.0;

// CEQ_COEF_TABLE: per band (0 low, 1 high), frequency row and gain step, a
// first-order shelf b0, b1, a1 in 1/8192 (y = b0 x + b1 x' - a1 y').
struct CeqCoefTable {
    int16_t c[2][kEqRows][kEqSteps][3];
    CeqCoefTable() {
        for (int band = 0; band < 2; ++band)
            for (int row = 0; row < kEqRows; ++row)
                for (int step = 0; step < kEqSteps; ++step) {
                    const double gain = std::pow(10.0, DrvEqGainDb(step) / 20.0);
                    const double k = std::tan(M_PI * DrvEqFrequency(row) / kEqRate);
                    // H(s) = (p s + q) / (r s + t) with s normalised to the
                    // shelf frequency; a cut mirrors the boost's curve.
                    double p = 1, q = 1, r = 1, t = 1;
                    if (band == 0) (gain >= 1 ? q : t) = gain >= 1 ? gain : 1 / gain;
                    else (gain >= 1 ? p : r) = gain >= 1 ? gain : 1 / gain;
                    const double d0 = r + t * k, d1 = t * k - r;
                    const double b0 = (p + q * k) / d0, b1 = (q * k - p) / d0, a1 = d1 / d0;
                    int16_t* out = c[band][row][step];
                    out[0] = Word(b0);
                    out[1] = Word(b1);
                    out[2] = Word(a1);
                }
    }
    static int16_t Word(double v) { return static_cast<int16_t>(std::clamp(std::lround(v * 8192.0), -32768L, 32767L)); }
};

const CeqCoefTable kCeqCoefTable;

}  // namespace

double DrvEqFrequency(int row) { return 20.0 * std::exp2((4 + 2 * std::clamp(row, 0, kEqRows - 1)) / 6.0); }

double DrvEqGainDb(int step) { return (std::clamp(step, 0, kEqSteps - 1) - 32) * 12.0 / 32.0; }

void DrvEqCoefficients(int band, int rateCode, int frequency, int gain, int16_t out[3]) {
    out[0] = 8192;
    out[1] = out[2] = 0;
    if (rateCode != 2 || (band != 1 && band != 2)) return;
    const int row = std::min(((frequency - 4) >> 1) & 0x7F, kEqRows - 1);
    const int step = std::min(((gain == 127 ? 128 : gain) >> 1) & 0x7F, kEqSteps - 1);
    const int16_t* c = kCeqCoefTable.c[band - 1][row][step];
    for (int i = 0; i < 3; ++i) out[i] = c[i];
}

void DRV_CH_C::EqBands() {
    DrvEqCoefficients(1, model_->GetRateCode(), Row(116), Row(114), rec_->eq[0].coef);
    DrvEqCoefficients(2, model_->GetRateCode(), Row(117), Row(115), rec_->eq[1].coef);
}

void DRV_CH_C::EqChange() {
    EqBands();
    Send(VtgField::EqBand0);
    Send(VtgField::EqBand1);
}
