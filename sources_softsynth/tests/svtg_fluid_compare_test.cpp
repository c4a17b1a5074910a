// Single notes of the build's converted table rendered by our renderer
// against fluidsynth playing the SoundFont the table came from: the pitch of
// the spectral peak near the note and the onset agree.
#include "sources_softsynth/KsynIF.h"
#include "sources_softsynth/VoiceLibrary.h"
#include "sources_softsynth/WaveTableFormat.h"
#include "sources_softsynth/renderer/SvtgModel.h"
#include "sources_softsynth/tests/support/KeyOnStandIn.h"

#include "platform/testing/Process.h"
#include "platform/testing/TestHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace {

using namespace ksyn::spcm::svtg;
using namespace nwtbl;
using ksyn::spcm::svtg::SQV048::CSvtgModel;

const char* kSoundFont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";

constexpr int kPrograms[] = {0, 19, 40, 73}, kNotes[] = {48, 60, 72};
constexpr double kSpacing = 4.0;  // seconds from one note to the next

// Format 0, 480 ticks a quarter at 120 bpm (960 a second): note k starts at
// k x 4 s with its program change, velocity 100, ends 1 s later, and an all
// sound off 3 s in silences its tail before the next one.
std::string notesFile() {
    std::string t;
    auto put = [&](std::initializer_list<int> b) {
        for (int x : b) t.push_back(static_cast<char>(x));
    };
    auto delta = [&](int ticks) {
        put({0x80 | ((ticks >> 14) & 0x7F), 0x80 | ((ticks >> 7) & 0x7F), ticks & 0x7F});
    };
    for (int program : kPrograms)
        for (int note : kNotes) {
            delta(0);
            put({0xC0, program});
            delta(0);
            put({0x90, note, 100});
            delta(960);
            put({0x80, note, 0});
            delta(1920);
            put({0xB0, 120, 0});
            delta(960);
            put({0xB0, 121, 0});
        }
    delta(0);
    put({0xFF, 0x2F, 0x00});
    std::string f = "MThd";
    f += std::string("\0\0\0\6\0\0\0\1\1\xE0", 10);
    f += "MTrk";
    for (int s : {24, 16, 8, 0}) f.push_back(static_cast<char>((t.size() >> s) & 0xFF));
    return f + t;
}

double magnitude(const std::vector<float>& x, double f, double rate) {
    std::complex<double> s = 0;
    const size_t n = x.size();
    const std::complex<double> step = std::polar(1.0, -2 * M_PI * f / rate);
    std::complex<double> e = 1;
    for (size_t i = 0; i < n; ++i) {
        s += double(x[i]) * (0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(n - 1))) * e;
        e *= step;
        if ((i & 1023) == 0) e /= std::abs(e);
    }
    return std::abs(s);
}

// The spectral peak nearest `nominal`: the largest within a semitone, refined.
double peakNear(const std::vector<float>& x, double nominal, double rate) {
    double best = nominal, bestMag = -1;
    for (int k = -50; k <= 50; ++k) {
        double f = nominal * std::pow(2.0, k / 1200.0 * 2);
        double m = magnitude(x, f, rate);
        if (m > bestMag) bestMag = m, best = f;
    }
    double lo = best * std::pow(2.0, -2 / 1200.0), hi = best * std::pow(2.0, 2 / 1200.0);
    const double g = (std::sqrt(5.0) - 1) / 2;
    for (int i = 0; i < 20; ++i) {
        double a = hi - g * (hi - lo), b = lo + g * (hi - lo);
        if (magnitude(x, a, rate) > magnitude(x, b, rate)) hi = b;
        else lo = a;
    }
    return (lo + hi) / 2;
}

size_t onset(const std::vector<float>& x) {
    float peak = 0;
    for (float v : x) peak = std::max(peak, std::fabs(v));
    for (size_t i = 0; i < x.size(); ++i)
        if (std::fabs(x[i]) > peak / 100) return i;
    return x.size();
}

struct Table {
    std::vector<uint8_t> image;
    TgWaveConfig config;
    VCE_LIB lib;
    bool load(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        image.assign(std::istreambuf_iterator<char>(in), {});
        if (PrepareWaveTable(image.data(), image.size(), &config) != 0) return false;
        lib.InitVceLib(config.voiceLibrary, config.voiceLibraryLength);
        return true;
    }
};

// Our render of one note (mono sum of route 0), 1.2 s, key-off at 1 s.
std::vector<float> ours(const Table& t, int program, int note, float rate) {
    float mix[8 * kBlock] = {};
    std::unique_ptr<CSvtgModel> m(CSvtgModel::Create(mix));
    m->SetSampleRate(rate);
    const uint8_t* voice = t.lib.pvd.FindVce(0, 0, program);
    EXPECT_NE(voice, nullptr);
    if (!voice) return {};
    SelectedElement sel[4];
    const int n = t.lib.pvd.SelectElements(voice, note, 100, {}, sel, 4);
    EXPECT_GT(n, 0);
    for (int i = 0; i < n; ++i) {
        const uint8_t* e = sel[i].element;
        const uint8_t* b = t.lib.pvd.BlockB(e, sel[i].wave);
        const uint8_t* c = t.lib.pvd.BlockC(e, sel[i].wave);
        EXPECT_EQ(int16_t(rd16(b + kSubLfoPitch)), 0) << "program " << program;
        EXPECT_EQ(c[kPegDepth], 0) << "program " << program;
        FoundWave found;
        if (t.lib.wd.FindWave(rd16(sel[i].wave + kWeList), note, 100, &found) != 0) continue;
        VtgChnl* rec = m->GetRecord(i);
        nwtest::PlainRecordStandIn(rec);
        rec->wave = nwtest::WaveSetupStandIn(found.wave, t.config.waveData);
        rec->pitch = static_cast<int16_t>(nwtest::WavePitchCents(found.wave, note));
        rec->aegInitLevel = 255;
        rec->aegAttackRate = c[kAegRate1];
        rec->aegDecay1Rate = c[kAegRate2];
        rec->aegAttackLevel = c[kAegLevel1];
        rec->aegDecay1Level = rec->aegDecay2Level = c[kAegLevel2];
        m->KeyOn(rec);
    }
    m->StartPending();
    std::vector<float> out;
    const int blocks = static_cast<int>(1.2 * rate / kBlock);
    for (int k = 0; k < blocks; ++k) {
        if (k == static_cast<int>(rate / kBlock))
            for (int i = 0; i < n; ++i) m->KeyOff(m->GetRecord(i));
        std::fill(std::begin(mix), std::end(mix), 0.0f);  // as the core does
        m->Render();
        for (int f = 0; f < kBlock; ++f) out.push_back(mix[f] + mix[kBlock + f]);
    }
    return out;
}

// All the notes through fluidsynth at one rate, mono sums.
std::vector<float> fluid(const std::filesystem::path& dir, int rate) {
    const auto mid = dir / "notes.mid", raw = dir / "out.raw";
    std::ofstream(mid, std::ios::binary) << notesFile();
    nw::testing::ProcessResult r = nw::testing::runProcess({"fluidsynth", "-F", raw.string(), "-T", "raw", "-O", "float",
                                                            "-r", std::to_string(rate), "-ni", "-R", "0", "-C", "0",
                                                            kSoundFont, mid.string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::ifstream in(raw, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<float> mono(bytes.size() / 8);
    for (size_t i = 0; i < mono.size(); ++i) {
        float lr[2];
        std::memcpy(lr, bytes.data() + 8 * i, 8);
        mono[i] = lr[0] + lr[1];
    }
    return mono;
}

TEST(SvtgAgainstFluidsynth, SingleNotesAgreeInPitchAndOnset) {
    NW_REQUIRE_PROGRAM("fluidsynth", "fluidsynth");
    NW_REQUIRE_FILE(kSoundFont, "fluid-soundfont-gm");
    const std::filesystem::path tbl = std::filesystem::path(NW_RESOURCE_DIR) / "Noteweave.tbl";
    NW_REQUIRE_FILE(tbl.string(), "the build's Noteweave.tbl");
    Table t;
    ASSERT_TRUE(t.load(tbl));
    nw::testing::TestHome home;
    std::filesystem::create_directories(home.tmp());
    for (int rate : {44100, 48000}) {
        const std::vector<float> all = fluid(home.tmp(), rate);
        int k = 0;
        for (int program : kPrograms) {
            for (int note : kNotes) {
                SCOPED_TRACE(testing::Message() << "rate " << rate << " program " << program << " note " << note);
                std::vector<float> a = ours(t, program, note, float(rate));
                const size_t from = static_cast<size_t>(k++ * kSpacing * rate);
                ASSERT_GT(all.size(), from + size_t(1.2 * rate));
                std::vector<float> b(all.begin() + long(from), all.begin() + long(from + size_t(1.2 * rate)));
                ASSERT_GT(a.size(), size_t(rate));
                ASSERT_GT(b.size(), size_t(rate));
                auto window = [&](const std::vector<float>& x) {
                    return std::vector<float>(x.begin() + long(0.3 * rate), x.begin() + long(0.8 * rate));
                };
                const double nominal = 440.0 * std::pow(2.0, (note - 69) / 12.0);
                const double fa = peakNear(window(a), nominal, rate), fb = peakNear(window(b), nominal, rate);
                EXPECT_NEAR(1200 * std::log2(fa / fb), 0.0, 4.0) << fa << " Hz against " << fb << " Hz";
                const double oa = onset(a) * 1000.0 / rate, ob = onset(b) * 1000.0 / rate;
                EXPECT_NEAR(oa, ob, 3.0) << "onset " << oa << " ms against " << ob << " ms";
            }
        }
    }
}

}  // namespace
