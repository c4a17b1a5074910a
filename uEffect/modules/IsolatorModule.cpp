// The three-band isolator: a fixed crossover network (400 Hz and 3.6 kHz)
// splits the signal into low, mid and high bands, each with a level and a kill
// switch, under a master on switch. Every parameter recomputes the same words.
//
// Slot layout (ours; the host's program keeps these groups): crossover filter
// k left at 10k..10k+4 and right at 10k+5..10k+9; the fixed six-word sets at
// 40-45/46-51 and 52-57/58-63; band words low, mid, high, dry at 64-67 (left)
// and 68-71 (right); the descriptor's settings at 72-108.
#include <array>

#include "uEffect/com/up_com.h"
#include "uEffect/com/up_curves.h"
#include "uEffect/frame/up_module.h"
#include "uEffect/frame/up_modules.h"

namespace keff::up {
namespace {

constexpr uint16_t kInitValues[37] = {0x0800, 0x0050, 0x1050, 0x4000, 0x4000, 0x4000, 0x4000, 0,      0,      0x4000,
                                     0x4000, 0x4000, 0x4000, 0,      0,      0x4000, 0x4000, 0x4000, 0x4000, 0,
                                     0,      0x4000, 0x4000, 0x4000, 0x4000, 0,      0,      0x2000, 0x2000, 0x2000,
                                     0,      0x2000, 0x2000, 0x2000, 0,      0x2000, 0x2000};
constexpr auto kInitCoefficients = up_Settings(kInitValues, 72);
constexpr AddressSetting kInitAddresses[6] = {{0, 0}, {1, 0}, {2, 0}, {3, 0x100}, {4, 0}, {5, 0}};
const ProgramImage<4> kImage{{}, {64, 65, 66, 67}};

constexpr VariantParams kVariants[1] = {{0x7300,
                                       {196, 197, 198, 199, 200, 201, 202, 163, 163, 164, 163, 163, 163, 163, 163, 163},
                                       {1, 127, 127, 127, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                                       {}}};
constexpr ModuleParams kParams = up_ParamsOf(kVariants, kLevelExtra);

// The band-level curve: our monotone curve through the quoted points, close to (i/127)^2.3.
constexpr curves::Anchor kCurveAnchors[] = {{0, 0},       {1, 0.0001}, {2, 0.0002},  {3, 0.0005},
                                            {4, 0.0008},  {5, 0.0013}, {16, 0.0135}, {32, 0.054},
                                            {64, 0.2091}, {96, 0.5425}, {127, 1.0}};
constexpr auto kBandCurve = [] {
    std::array<float, 128> c{};
    for (int i = 0; i < 128; ++i) c[i] = static_cast<float>(curves::monotoneAt(kCurveAnchors, i));
    return c;
}();

int16_t saturate(int64_t v) { return static_cast<int16_t>(v > 32767 ? 32767 : v < -32768 ? -32768 : v); }

void bandWords(Prm* p) {
    const int s = p->param[0] != 0 ? 127 : 0;
    const auto d = static_cast<int16_t>(static_cast<uint16_t>(up_GetWetCoe(1, 128 - s, 64, 2)) >> 3);
    const float x = up_GetWetCoe(1, s, p->extra[0], 2);
    auto level = [](int i) { return kBandCurve[i > 127 ? 127 : i]; };
    // A band word is a level word: at the top of the output level the shifted
    // product would pass 16 bits, so it saturates instead of wrapping.
    const int16_t low = p->param[4] == 1 ? 0 : saturate(static_cast<int64_t>(static_cast<double>(x * level(p->param[1])) * 0.2865) << 1);
    const int16_t mid = p->param[5] == 1 ? 0 : saturate(static_cast<int64_t>(x * level(p->param[2])) << 1);
    const int16_t high = p->param[6] == 1 ? 0 : saturate(static_cast<int64_t>(static_cast<double>(x * level(p->param[3])) * 0.2942) << 2);
    up_Coefs(p, {64, 65, 66, 67, 68, 69, 70, 71}, {low, mid, high, d, low, mid, high, d});
}

void initialise(Prm* p) {
    p->initialising = 1;
    struct Crossover {
        int kind, frequency;
    } crossovers[4] = {{5, 26}, {4, 26}, {5, 45}, {4, 45}};
    for (int k = 0; k < 4; ++k) {
        int16_t w[5];
        up_CalFilter(p->sampleRate, 2, 1, 1, crossovers[k].kind, crossovers[k].frequency, 64, 7, w);
        if (k == 3) {
            w[1] = static_cast<int16_t>(w[1] * 2);
            w[2] = static_cast<int16_t>(w[2] * 2);
        }
        const auto base = static_cast<uint16_t>(10 * k);
        const uint16_t left[5] = {base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2),
                                  static_cast<uint16_t>(base + 3), static_cast<uint16_t>(base + 4)};
        const uint16_t right[5] = {static_cast<uint16_t>(base + 5), static_cast<uint16_t>(base + 6),
                                   static_cast<uint16_t>(base + 7), static_cast<uint16_t>(base + 8),
                                   static_cast<uint16_t>(base + 9)};
        p->WriteCoefficients(p, 5, w, left);
        p->WriteCoefficients(p, 5, w, right);
    }
    const int16_t a[6] = {0x7AF0, 0x03A5, 0x03A5, 0x03A5, 0x5A3D, static_cast<int16_t>(0x8000)};
    const int16_t b[6] = {0x58E8, 0x2190, 0x2190, 0x2190, 0x5A3D, static_cast<int16_t>(0x8000)};
    const uint16_t slots[4][6] = {{40, 41, 42, 43, 44, 45}, {46, 47, 48, 49, 50, 51},
                                  {52, 53, 54, 55, 56, 57}, {58, 59, 60, 61, 62, 63}};
    p->WriteCoefficients(p, 6, a, slots[0]);
    p->WriteCoefficients(p, 6, a, slots[1]);
    p->WriteCoefficients(p, 6, b, slots[2]);
    p->WriteCoefficients(p, 6, b, slots[3]);
    bandWords(p);
    bandWords(p);
    p->initialising = 0;
}

void dispatch(Prm* p, int message, int argument) {
    if (p->variant != 0) return;
    if (message == 0) initialise(p);
    else if ((message == 1 && argument >= 0 && argument <= 6) || (message == 2 && argument == 0)) bandWords(p);
}

}  // namespace

const EffectTypeModule IsolatorModule =
    up_ModuleRecord<ModuleEntries<kParams>>(1, kImage, up_FixedProgram<kInitCoefficients, kInitAddresses>, dispatch);

}  // namespace keff::up
