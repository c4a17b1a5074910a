// The voice renderer's sound path: oscillator stepping, pitch against the
// output rate (measured by a DFT written here), the low-pass filter on white
// noise against the cutoff mapping, and silence where nothing should sound.
#include "sources_softsynth/KsynIF.h"
#include "sources_softsynth/SvtgTables.h"
#include "sources_softsynth/VoiceLibrary.h"
#include "sources_softsynth/WaveTableFormat.h"
#include "sources_softsynth/renderer/SvtgModel.h"
#include "sources_softsynth/testing/SyntheticWaveTable.h"
#include "sources_softsynth/tests/support/KeyOnStandIn.h"
#include "sources_softsynth/tests/support/ModelRig.h"
#include "sources_softsynth/tests/support/PreparedTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <iterator>
#include <memory>
#include <random>
#include <vector>

namespace {

using namespace ksyn::spcm::svtg;
using namespace nwtbl;
using ksyn::spcm::svtg::SQV048::CSvtgModel;

struct Model : nwtest::ModelRig {
    using ModelRig::ModelRig;
    VtgChnl* start(int r, const VtgWave& w) {
        VtgChnl* rec = m->GetRecord(r);
        nwtest::PlainRecordStandIn(rec);
        rec->wave = w;
        return rec;
    }
    // Route 0 left of `blocks` blocks.
    std::vector<float> render(int blocks) {
        std::vector<float> out;
        out.reserve(size_t(blocks) * kBlock);
        for (int b = 0; b < blocks; ++b) {
            block();
            out.insert(out.end(), mix, mix + kBlock);
        }
        return out;
    }
};

// 16-bit words looped over `loopLen` (mode 0) or played once (mode 1).
VtgWave Words(const int16_t* data, int32_t loopLen, uint8_t mode = 0) {
    VtgWave w;
    w.format = 3;
    w.data = data;
    w.loopLen = loopLen;
    w.mode = mode;
    return w;
}

// An oscillator on `cmn` reading `w` from word `pos` at fraction `frac`,
// `step` (in 1/32768 words) a frame.
void Arm(CSvtgUnitOsc00_16& osc, CSvtgCmn& cmn, const VtgWave& w, int32_t pos, int32_t frac, int32_t step) {
    osc.Setup(&cmn);
    osc.SetWave(w);
    osc.pos = pos;
    osc.frac = frac;
    osc.step = step;
}

// A 16-bit lane's block read out frame by frame with the interpolation
// table's weights: its frames, where it then stands and whether a one-shot
// reached its last word.
struct ReadOutBlock {
    std::vector<float> frames;
    int32_t pos, frac;
    bool ended = false;
};
ReadOutBlock ReadOutAlone(const CSvtgCmn& cmn, const std::vector<int16_t>& data, int32_t len, uint8_t mode, int32_t pos,
                          int32_t frac, int32_t step) {
    ReadOutBlock r;
    int32_t p = pos, f = frac;
    const float unit = 1.0f / 32768.0f;
    for (int n = 0; n < kBlock; ++n) {
        const float* wt = cmn.interp[f >> 5];
        r.frames.push_back(unit * (float(data[size_t(p)]) * wt[0]) + unit * (float(data[size_t(p + 1)]) * wt[1]));
        const int32_t t = f + step;
        if (mode == 0) {
            p += t >> 15;
            f = t & 0x7FFF;
            if (p >= len) p -= len;
        } else if (p + (t >> 15) < len - 1) {
            p += t >> 15;
            f = t & 0x7FFF;
        } else {
            r.ended = true;
        }
    }
    r.pos = p;
    r.frac = f;
    return r;
}

// The lane's frames in `cmn`, bit for bit as `want`.
void ExpectLaneFrames(CSvtgCmn& cmn, int lane, const std::vector<float>& want) {
    const float* out = cmn.LaneOut(lane);
    for (int n = 0; n < kBlock; ++n) {
        uint32_t got, expected;
        std::memcpy(&got, &out[n * kLanes], 4);
        std::memcpy(&expected, &want[size_t(n)], 4);
        ASSERT_EQ(got, expected) << "frame " << n << ": " << out[n * kLanes] << " for " << want[size_t(n)];
    }
}

// |DTFT| of a Hann-windowed signal at f Hz.
double magnitude(const std::vector<float>& x, double f, double rate) {
    std::complex<double> s = 0;
    const double w = 2 * M_PI * f / rate;
    const size_t n = x.size();
    for (size_t i = 0; i < n; ++i) {
        double hann = 0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(n - 1));
        s += double(x[i]) * hann * std::polar(1.0, -w * double(i));
    }
    return std::abs(s);
}

// The spectral peak near `guess` (within +/- span Hz), refined by golden-section search.
double peakNear(const std::vector<float>& x, double guess, double span, double rate) {
    // Coarse scan, then refine around the best bin.
    double best = guess, bestMag = -1;
    for (int k = -40; k <= 40; ++k) {
        double f = guess + span * k / 40.0;
        double m = magnitude(x, f, rate);
        if (m > bestMag) bestMag = m, best = f;
    }
    double lo = best - span / 40.0, hi = best + span / 40.0;
    const double g = (std::sqrt(5.0) - 1) / 2;
    for (int i = 0; i < 40; ++i) {
        double a = hi - g * (hi - lo), b = lo + g * (hi - lo);
        if (magnitude(x, a, rate) > magnitude(x, b, rate)) hi = b;
        else lo = a;
    }
    return (lo + hi) / 2;
}

struct Image : nwtest::PreparedTable {
    nwtest::SyntheticIds ids;
    Image() : PreparedTable(nwtest::SyntheticImage()) { nwtest::SyntheticBuilder(&ids); }
    const uint8_t* wave(int node) const { return lib.wd.Node(node) + kNodeHeader; }
};

TEST(SvtgOscillator, StepsOneSampleAFrameAndStopsAtTheEndOfAOneShot) {
    float mix[8 * kBlock] = {};
    CSvtgCmn cmn(mix);
    std::vector<int16_t> data(1200, 0);
    struct Case {
        const char* what;
        uint8_t mode;
        int32_t loopLen, pos, step;
    } cases[] = {
        {"one sample a frame", 0, 1000, 0, 32768},
        {"one-shot end", 1, 1000, 900, 3 * 32768},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CSvtgUnitOsc00_16 osc;
        Arm(osc, cmn, Words(data.data(), c.loopLen, c.mode), c.pos, 123, c.step);
        if (c.mode == 0 && c.step == 32768) {
            EXPECT_EQ(osc.Step(0), 0);
            EXPECT_EQ(osc.pos, 64);
            EXPECT_EQ(osc.frac, 123);
        } else {
            // 900 + 3k: 996 is the last position below 999 (999 itself is
            // never taken); it then stays.
            EXPECT_EQ(osc.Step(0), 1);
            EXPECT_EQ(osc.pos, 996);
            EXPECT_EQ(osc.frac, 123);
            EXPECT_EQ(osc.Step(0), 1);  // and in every later block
            EXPECT_EQ(osc.pos, 996);
        }
    }
}

// Every frame of a block reads its two words at the weights of its fraction,
// whether the block stays clear of the loop's end, wraps or ends on its last
// step; a frame's read-out is the one it would get alone.
TEST(SvtgOscillator, EveryFrameReadsItsOwnWordsNearAndAcrossTheEnd) {
    float mix[8 * kBlock] = {};
    CSvtgCmn cmn(mix);
    constexpr int32_t kLen = 1000;
    std::vector<int16_t> data(kLen + 2);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<int16_t>((i * 7919) % 65536 - 32768);
    const int32_t step = 32768 + 4321;  // a little over a word a frame
    // Where the position stands after a block from `pos` at fraction 0x1234.
    const int32_t advance = int32_t((0x1234 + int64_t(step) * kBlock) >> 15);
    struct Case {
        const char* what;
        uint8_t mode;  // 0 loop, 1 one-shot
        int32_t pos;
        int ended;
    } cases[] = {
        {"loop, clear of the end", 0, 10, 0},
        {"loop, last step lands on the last word", 0, kLen - 1 - advance, 0},
        {"loop, last step wraps", 0, kLen - advance, 0},
        {"loop, wraps mid-block", 0, kLen - advance / 2, 0},
        {"one-shot, last step stops short of the end", 1, kLen - 2 - advance, 0},
        {"one-shot, last step would reach the end", 1, kLen - 1 - advance, 1},
        {"one-shot, ends mid-block", 1, kLen - advance / 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CSvtgUnitOsc00_16 osc;
        Arm(osc, cmn, Words(data.data(), kLen, c.mode), c.pos, 0x1234, step);
        EXPECT_EQ(osc.Step(0), c.ended);
        const ReadOutBlock want = ReadOutAlone(cmn, data, kLen, c.mode, c.pos, 0x1234, step);
        ExpectLaneFrames(cmn, 0, want.frames);
        EXPECT_EQ(want.ended, c.ended == 1);
        EXPECT_EQ(osc.pos, want.pos);
        EXPECT_EQ(osc.frac, want.frac);
    }
}

// Stepped through Process, a 16-bit block clear of the loop's end is left to
// the flush and stepped there with its group's other lanes: every lane reads
// out as it would alone, whether its group went four side by side, part side
// by side and part alone, or was left short.
TEST(SvtgOscillator, LanesLeftToTheFlushReadOutAsTheyWouldAlone) {
    constexpr int32_t kLen = 4000;
    std::vector<int16_t> data(kLen + 2);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<int16_t>((i * 7919 + 13) % 65536 - 32768);
    const int32_t word = 32768;
    struct Lane {
        const char* what;
        uint8_t mode;  // 0 loop, 1 one-shot
        int32_t pos, frac, step;
        bool deferred;  // stepped at the flush
        int ended;      // what Process answers
    };
    // Lanes 0-3 all clear, 4-7 with one lane wrapping and one ending, 8-9 a
    // group left short.
    const Lane lanes[] = {
        {"clear, a word a frame", 0, 10, 0, word, true, 0},
        {"clear, slow", 0, 300, 0x7FFF, 37, true, 0},
        {"clear, three words and more", 0, 1000, 0x0123, 3 * word + 4321, true, 0},
        {"clear, one-shot short of its end", 1, kLen - 2 - ((0x4000 + int64_t(word) * kBlock) >> 15), 0x4000, word, true, 0},
        {"clear, next to a wrapping lane", 0, 2000, 0x2A2A, word / 3, true, 0},
        {"wraps mid-block", 0, kLen - 20, 0x1000, word, false, 0},
        {"one-shot reaching its end", 1, kLen - 1 - ((0x0800 + int64_t(word) * kBlock) >> 15), 0x0800, word, false, 1},
        {"clear, after an ending lane", 0, 3000, 0x7000, word * 2, true, 0},
        {"clear, in a short group", 0, 50, 0x0101, word + 1, true, 0},
        {"clear, last lane", 1, 700, 0x5555, 5 * word, true, 0},
    };
    constexpr int kCount = sizeof lanes / sizeof lanes[0];
    float mix[8 * kBlock] = {};
    CSvtgCmn cmn(mix);
    cmn.BeginBlock();
    std::vector<CSvtgUnitOsc00_16> osc(kCount);
    for (int i = 0; i < kCount; ++i) {
        const Lane& l = lanes[i];
        SCOPED_TRACE(l.what);
        Arm(osc[size_t(i)], cmn, Words(data.data(), kLen, l.mode), l.pos, l.frac, l.step);
        EXPECT_EQ(osc[size_t(i)].Process(i), l.ended);
        EXPECT_EQ(cmn.deferredOsc[i] == &osc[size_t(i)], l.deferred);
    }
    CSvtgUnitOsc::RunDeferred(&cmn, kCount);
    for (int i = 0; i < kCount; ++i) {
        const Lane& l = lanes[i];
        SCOPED_TRACE(l.what);
        EXPECT_EQ(cmn.deferredOsc[i], nullptr);
        const ReadOutBlock want = ReadOutAlone(cmn, data, kLen, l.mode, l.pos, l.frac, l.step);
        ExpectLaneFrames(cmn, i, want.frames);
        EXPECT_EQ(osc[size_t(i)].pos, want.pos);
        EXPECT_EQ(osc[size_t(i)].frac, want.frac);
    }
}

TEST(SvtgOscillator, LoopContinuesAtTwoFromNinetyNine) {
    float mix[8 * kBlock] = {};
    CSvtgCmn cmn(mix);
    std::vector<int16_t> data(102);
    for (int i = 0; i < 102; ++i) data[size_t(i)] = static_cast<int16_t>(i);
    CSvtgUnitOsc00_16 osc;
    // A quarter of the way: each frame reads 3/4 of its word and 1/4 of the next.
    Arm(osc, cmn, Words(data.data(), 100), 99, 0x2000, 3 * 32768);
    osc.Step(0);
    const float* out = cmn.LaneOut(0);
    const float unit = 1.0f / 32768.0f;
    EXPECT_EQ(out[0], 99.25f * unit);  // 100 is the guard after the loop
    EXPECT_EQ(out[kLanes], 2.25f * unit);
    EXPECT_EQ(out[2 * kLanes], 5.25f * unit);
}

TEST(SvtgRenderer, SineLoopSoundsAtItsPitchAtEveryOutputRate) {
    Image img;
    const uint8_t* w = img.wave(img.ids.sine16);
    ASSERT_EQ(FormatWidth(w[kWrFormat]), 2);
    const double loopLen = rd32(w + kWrEnd) - rd32(w + kWrLoop);
    // The synthetic sine holds one cycle in its loop.
    const double cycles = 1.0;
    const double expected = cycles * 44100.0 / loopLen;
    for (float rate : {44100.0f, 48000.0f, 22050.0f}) {
        SCOPED_TRACE(rate);
        Model m(rate);
        VtgChnl* rec = m.start(0, nwtest::WaveSetupStandIn(w, img.config.waveData));
        m.play(rec);
        std::vector<float> x = m.render(int(rate / kBlock / 2));  // half a second
        x.erase(x.begin(), x.begin() + 1024);
        double f = peakNear(x, expected, 20.0, rate);
        EXPECT_NEAR(1200 * std::log2(f / expected), 0.0, 1.0) << f << " Hz";
    }
}

// Renders white noise (one sample a frame) through the filter and estimates
// |H(f)| from the cross spectrum with the known input.
struct NoiseFilter {
    std::vector<int16_t> noise;
    std::vector<float> in, out;
    NoiseFilter(int type, int cutoff, int resonance, int blocks = 1600, bool firstVariant = false) {
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> d(-12000, 12000);
        noise.resize(size_t(blocks) * kBlock + 2);
        for (int16_t& s : noise) s = static_cast<int16_t>(d(rng));
        Model m;
        VtgChnl* rec = m.start(0, Words(noise.data(), static_cast<int32_t>(noise.size() - 1)));
        rec->filter.type = static_cast<int16_t>(type);
        rec->filter.cutoff = static_cast<int16_t>(cutoff);
        rec->filter.resonance = static_cast<int16_t>(resonance);
        rec->filter.firstVariant = firstVariant ? 1 : 0;
        m.play(rec);
        out = m.render(blocks);
        for (size_t i = 0; i < out.size(); ++i) in.push_back(noise[i] / 32768.0f);
    }
    double gain(double f) const {
        const size_t seg = 4096;
        std::complex<double> xy = 0;
        double xx = 0;
        for (size_t s0 = 4096; s0 + seg <= out.size(); s0 += seg / 2) {
            std::complex<double> X = 0, Y = 0;
            for (size_t i = 0; i < seg; ++i) {
                double hann = 0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(seg - 1));
                auto e = std::polar(hann, -2 * M_PI * f / 44100.0 * double(i));
                X += double(in[s0 + i]) * e;
                Y += double(out[s0 + i]) * e;
            }
            xy += Y * std::conj(X);
            xx += std::norm(X);
        }
        return std::abs(xy) / xx;
    }
    // The frequency where the gain falls to 1/sqrt(2) of the low-frequency gain.
    double minus3dB() const {
        const double ref = gain(60.0) / std::sqrt(2.0);
        double lo = 60, hi = 20000;
        for (int i = 0; i < 30; ++i) {
            double mid = std::sqrt(lo * hi);
            (gain(mid) > ref ? lo : hi) = mid;
        }
        return std::sqrt(lo * hi);
    }
};

TEST(SvtgRenderer, LowPassCornerFollowsTheCutoffMapping) {
    ASSERT_NEAR(ResonanceWordToDamping(13), 1.406, 0.001);
    for (double hz : {500.0, 2000.0, 5000.0}) {
        SCOPED_TRACE(hz);
        int word = 9600;
        while (word < 19200 && CutoffWordToHz(word, 44100.0, 13) < hz) ++word;
        const double documented = CutoffWordToHz(word, 44100.0, 13);
        ASSERT_NEAR(documented, hz, hz * 0.01);
        NoiseFilter n(0, word, 13);
        EXPECT_NEAR(n.minus3dB(), documented, documented * 0.05);
    }
}

TEST(SvtgRenderer, SilentWhereNothingShouldSound) {
    // Filter types other than the low-passes 0 and 8 are silent.
    for (int type : {1, 2, 5, 7, 9}) {
        NoiseFilter n(type, 12000, 13, 20);
        for (float v : n.out) ASSERT_EQ(v, 0.0f) << "type " << type;
    }
    NoiseFilter low8(8, 12000, 13, 20);
    double energy = 0;
    for (float v : low8.out) energy += double(v) * v;
    EXPECT_GT(energy, 0.0);
    // A lane no oscillator wrote reads silence: exact zeros even with its
    // route enabled.
    float mix[8 * kBlock] = {};
    CSvtgCmn cmn(mix);
    cmn.BeginBlock();
    cmn.route[0].enable[2] = 1.0f;
    cmn.route[0].gainL[2] = cmn.route[0].gainR[2] = 1.0f;
    cmn.dcfGain[2] = 1.0f;
    cmn.dcfDamp[2] = 1.0f;
    cmn.dcfF1[2] = cmn.dcfF2[2] = 0.5f;
    cmn.LaneDone();
    cmn.LaneDone();
    cmn.LaneDone();
    cmn.Flush();
    for (float v : mix) ASSERT_EQ(v, 0.0f);
}

// Tremolo: the LFO's amplitude output moves the route gains block by block
// while every level, pan and send stands still (the output step's level sums
// must follow it, not keep the first block's).
TEST(SvtgRenderer, AmplitudeLfoMovesTheRouteGainsOnSteadyLevels) {
    std::vector<int16_t> dc(4098, 16000);
    Model m;
    VtgChnl* rec = m.m->GetRecord(0);
    nwtest::LoopRecordStandIn(rec, dc.data(), 4096, false);
    rec->lfo.wave = 2;  // square: full depth at once
    rec->lfo.speed = 1000;  // 10 Hz: a swing every 50 ms
    rec->lfo.voiceAmp = 64;
    rec->lfo.scaled[1] = 0;
    m.play(rec);
    std::vector<float> out = m.render(200);
    float lo = 1.0f, hi = 0.0f;
    for (size_t i = 4096; i < out.size(); ++i) {
        lo = std::min(lo, std::fabs(out[i]));
        hi = std::max(hi, std::fabs(out[i]));
    }
    ASSERT_GT(hi, 0.0f);
    // Depth 64 of a level code swings 64 / 16 octaves: far more than 6 dB.
    EXPECT_LT(lo, hi * 0.5f) << lo << " " << hi;
}

}  // namespace

namespace {

// Power-weighted mean frequency of n frames from `from` (plain DFT).
double centroid(const std::vector<float>& x, size_t from, size_t n) {
    double num = 0, den = 0;
    for (size_t k = 1; k < n / 2; ++k) {
        std::complex<double> s = 0;
        for (size_t i = 0; i < n; ++i) s += double(x[from + i]) * std::polar(1.0, -2 * M_PI * double(k * i) / double(n));
        const double p = std::norm(s);
        num += double(k) * 44100.0 / double(n) * p;
        den += p;
    }
    return den > 0 ? num / den : 0;
}

TEST(SvtgRenderer, FilterEnvelopeLowersTheSpectralCentroid) {
    std::vector<int16_t> noise(64 * 700 + 2);
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> d(-12000, 12000);
    for (int16_t& s : noise) s = static_cast<int16_t>(d(rng));
    Model m;
    VtgChnl* rec = m.start(0, Words(noise.data(), static_cast<int32_t>(noise.size() - 1)));
    rec->filter.cutoff = 17000;
    rec->filter.resonance = 13;
    rec->feg.on = 1;
    rec->feg.rate[0] = 40;
    rec->feg.level[0] = -4800;
    rec->feg.level[1] = rec->feg.level[2] = -4800;
    m.play(rec);
    std::vector<float> x = m.render(700);
    double c0 = centroid(x, 512, 512), c1 = centroid(x, x.size() / 2, 512), c2 = centroid(x, x.size() - 512, 512);
    EXPECT_GT(c0, c1 * 1.2) << c0 << " " << c1;
    EXPECT_GT(c1, c2 * 1.2) << c1 << " " << c2;
}

TEST(SvtgRenderer, PitchEnvelopeRatesAreLimitedToTheTable) {
    std::vector<double> steps[2];
    for (int i = 0; i < 2; ++i) {
        Model m;
        std::vector<int16_t> silent(70, 0);
        VtgChnl* rec = m.start(0, Words(silent.data(), 64));
        rec->peg.on = 1;
        rec->peg.rate[0] = static_cast<int16_t>(i == 0 ? 200 : 127);
        rec->peg.level[0] = rec->peg.level[1] = rec->peg.level[2] = 9600;
        m.play(rec);
        CSvtgCh& ch = m.m->channel(0);
        for (int b = 0; b < 8; ++b) {
            m.render(1);
            steps[i].push_back(ch.peg.value);
        }
    }
    EXPECT_EQ(steps[0], steps[1]);
    EXPECT_GT(steps[1][0], 0.0);
    EXPECT_LT(steps[1][0], steps[1][1]);  // it moves at a finite rate
}

}  // namespace

namespace {

TEST(SvtgRenderer, AZoneWithoutAFilterPassesTheWholeBand) {
    // First variant, cutoff 19200, resonance word 32: flat within 1 dB up to 16 kHz.
    NoiseFilter open(0, 19200, 32, 400, true);
    for (double f : {200.0, 2000.0, 8000.0, 16000.0}) {
        SCOPED_TRACE(f);
        EXPECT_NEAR(20 * std::log10(open.gain(f)), 0.0, 1.0);
    }
}

}  // namespace
