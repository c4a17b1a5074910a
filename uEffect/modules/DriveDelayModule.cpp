// The drive and delay module: a drive stage (waveshaper, fixed voicing
// filters, bass, middle and a presence section) into a feedback delay, with a
// free delay time (variants 0, 1) or one on the host tempo (2, 3), each in
// two voicings. Variants 4 and 5 are described but not handled. The free
// delay runs from the second delay base over the whole memory.
//
// Slot layout (ours): level pairs 0x00/0x01 (the level-fading slots) and
// 0x02/0x03, the zero word 0x04 and flag word 0x05, input high-pass 0x06 and
// its four full-scale words 0x09-0x0C, mix pair 0x0D/0x0E, low shelf L 0x10
// and R 0x13, high shelf L 0x16 and R 0x19, voicing high-pass 0x1C and
// low-pass 0x1F (first order), drive low-pass 0x22, output low-pass 0x27
// (first order), bass 0x2A, middle 0x2F, drive 0x34-0x36, edge 0x37-0x40,
// drive word 0x41 and pair 0x42/0x43, dry/wet four 0x44-0x47, delay mix pair
// 0x48/0x49, feedback 0x4A, delay level 0x4B/0x4C, presence 0x4D/0x4E,
// presence level 0x4F, slope 0x50, shape 0x51-0x54; the four delay addresses
// 0-3. Descriptor settings at 0x100 + i.
#include "uEffect/com/up_com.h"
#include "uEffect/families/up_drive_voicing.h"
#include "uEffect/families/up_envelope.h"
#include "uEffect/frame/up_module.h"
#include "uEffect/frame/up_modules.h"

namespace keff::up {
namespace {

constexpr uint32_t kCoefficients[4] = {0x80000100, 0x00000101, 0x20000102, 0x7FFF0103};
const ProgramImage<2> kImage{{}, {0x00, 0x01}};

constexpr uint16_t M = kRangeMemory;
#define FREE {129, 105, 106, 107, 108, 109, 110, 163, 163, 8, 115, 116, 117, 67, 163, 163}, FREE_RANGES
#define FREE_RANGES {M, 127, 127, 127, 127, 76, 76, 0, 0, 127, 127, 127, 120, 67, 0, 0}, \
                    {1, 1, 0, 0, 0, 52, 52, 0, 0, 1, 0, 0, 10, 52, 0, 0}
#define TEMPO {130, 105, 106, 107, 108, 109, 110, 127, 128, 8, 115, 116, 117, 67, 163, 163}, \
              {19, 127, 127, 127, 127, 76, 76, 127, 127, 127, 127, 127, 120, 67, 0, 0}, \
              {0, 1, 0, 0, 0, 52, 52, 1, 1, 1, 0, 0, 10, 52, 0, 0}
#define CODES_5_20 {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}
constexpr VariantParams kVariants[6] = {
    {0x6100, FREE}, {0x6101, FREE}, {0x6600, TEMPO}, {0x6601, TEMPO},
    {0xF304, CODES_5_20, FREE_RANGES}, {0xF305, CODES_5_20, FREE_RANGES},
};
#undef FREE
#undef FREE_RANGES
#undef TEMPO
#undef CODES_5_20
constexpr ModuleParams kParams = up_ParamsOf(kVariants, kLevelExtra);

const DriveVoicing& voicingOf(const Prm* p) { return kDriveVoicings[p->variant & 1]; }
bool tempoVariant(const Prm* p) { return p->variant == 2 || p->variant == 3; }
bool flagged(const Prm* p) { return p->mode == 1; }

void word(Prm* p, uint16_t slot, int16_t w) { p->WriteCoefficients(p, 1, &w, &slot); }
uint32_t delayBase(const Prm* p) { return p->memory ? p->memory->base[1] : 0; }

int wetOf(const Prm* p) { return p->connection == 1 ? 127 : p->param[9] > 127 ? 127 : p->param[9]; }
int dryIndex(const Prm* p) { return (p->param[3] & 0xFF) != 0 ? 64 : 67; }

void delayMix(Prm* p) {
    const int wet = wetOf(p);
    up_Coefs(p, {0x48, 0x49}, {up_GetWetCoe(0, wet, p->extra[0], 1), up_GetWetCoe(0, 128 - wet, dryIndex(p), 2)});
}

void driveGroup(Prm* p) {
    const bool x = flagged(p);
    const int drive = p->param[3] & 0xFF;
    int16_t w[3];
    up_CalDrive(drive, p->param[4], p->connection, x ? p->levelTrim - 3 : p->levelTrim, w);
    if (x) w[2] = up_Saturate(2 * w[2]);
    up_Coefs(p, {0x34, 0x35, 0x36}, {w[0], w[1], w[2]});
    int16_t block[13] = {};
    up_CalClipCurve(voicingOf(p).edge, block);
    const uint16_t edge[10] = {0x37, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40};
    p->WriteCoefficients(p, 10, block + 3, edge);
    const int16_t g = up_GetLvlCoe(64, 1);
    if (p->connection == 1) {
        p->wetForced = 1;
        up_Coefs(p, {0x41, 0x42, 0x43}, {static_cast<int16_t>(x ? 8191 : 16383), g, g});
    } else {
        p->wetForced = 0;
        const auto h = static_cast<int16_t>(static_cast<float>(g) * 0.70710677f);
        up_Coefs(p, {0x41, 0x42, 0x43}, {static_cast<int16_t>(x ? 5792 : 11585), h, h});
    }
    const int control = drive != 0 ? 0x3600 : 10240;
    p->WriteControl(p, 88, 0, control);
    p->WriteControl(p, 91, 0, control);
    const int wet = wetOf(p);
    const int16_t d = up_GetWetCoe(0, 128 - wet, dryIndex(p), 2), v = up_GetWetCoe(0, wet, p->extra[0], 2);
    up_Coefs(p, {0x44, 0x45, 0x46, 0x47}, {d, d, v, v});
    delayMix(p);
}

void freeDelay(Prm* p) {
    const uint32_t a = delayBase(p) + up_CalDly10(p->sampleRate, p->param[0]);
    up_Addrs(p, {0, 1, 2, 3}, {a, a, a, a});
}

void tempoUpdate(Prm* p) {
    up_WriteTempoDelays(p, delayBase(p), 0, {0, 1, 2, 3});
    delayMix(p);
}
void tempoDelay(Prm* p) { up_MuteThenApply(p, tempoUpdate, 1, {0x48, 0x49}); }

void presence(Prm* p) {
    const int v = p->param[10] > 127 ? 127 : p->param[10];
    const float g = up_Gain(p->levelTrim);
    if (flagged(p)) {
        // A steep ramp to 32, a gentle one above, on a floor of 4096.
        const float a = v <= 32 ? 144.0f * static_cast<float>(v) : 9.0f * static_cast<float>(v) - 288.0f;
        const float b = v <= 32 ? 4096.0f : 4096.0f + 144.0f * 32.0f;
        up_Coefs(p, {0x4D, 0x4E}, {static_cast<int16_t>(v < 92 ? v * 360 : 32767), up_Saturate(static_cast<int>(g * a + b))});
    } else {
        up_Coefs(p, {0x4D, 0x4E}, {32767, up_Saturate(static_cast<int>(g * 258.0f * static_cast<float>(v)))});
    }
}

void parameter(Prm* p, int index) {
    const bool x = flagged(p);
    const DriveVoicing& r = voicingOf(p);
    switch (index) {
    case 0:
        if (tempoVariant(p)) tempoDelay(p);
        else freeDelay(p);
        break;
    case 1: word(p, 0x4A, static_cast<int16_t>(up_CalCentred(x ? 516 : 500, p->param[1]) >> 1)); break;
    case 2: {
        const int16_t w = up_GetOutCoe(1, p->param[2], 64, 2);
        up_Coefs(p, {0x4B, 0x4C}, {w, w});
        break;
    }
    case 3:
    case 4:
    case 9: driveGroup(p); break;
    case 5: up_WriteFilter(p, 2, 4, 2, r.bass, p->param[5], 7, 0x2A); break;
    case 6: up_WriteFilter(p, 2, 1, 10, r.middle, p->param[6], 10, 0x2F); break;
    case 7:
    case 8:
        if (tempoVariant(p)) tempoDelay(p);
        break;
    case 10: presence(p); break;
    case 11: {
        const int v = p->param[11] > 127 ? 127 : p->param[11];
        word(p, 0x4F, static_cast<int16_t>(x ? ((v * 3277) >> 4) + 6731 : ((v * 3117) >> 4) + 8005));
        break;
    }
    case 12: {
        const int s = p->param[12];
        word(p, 0x50, s > 10 ? static_cast<int16_t>(-327680 / s) : static_cast<int16_t>(-32768));
        break;
    }
    case 13: {
        const int i = p->param[13] < 52 ? 0 : p->param[13] > 67 ? 15 : p->param[13] - 52;
        const int u = PresenceShapeTable[i];
        up_Coefs(p, {0x51, 0x52, 0x53, 0x54},
                 {static_cast<int16_t>(u), static_cast<int16_t>(u), up_Saturate(x ? -2 * u : 32768 - u), 0});
        break;
    }
    default: break;
    }
}

void initialise(Prm* p) {
    p->initialising = 1;
    const bool x = flagged(p);
    const DriveVoicing& r = voicingOf(p);
    const int16_t l = up_GetLvlCoe(64, 2);
    up_Coefs(p, {0x00, 0x01, 0x02, 0x03}, {l, l, l, l});
    up_Coefs(p, {0x04, 0x05}, {0, static_cast<int16_t>(x ? 0 : 128)});
    up_WriteFilter(p, 1, 1, 1, 0, x ? 70 : 64, 7, 0x06);
    up_Coefs(p, {0x09, 0x0A, 0x0B, 0x0C}, {32767, 32767, 32767, 32767});
    int16_t mix[2];
    up_CalMixPair(1, 0, 10, 64, mix);
    up_Coefs(p, {0x0D, 0x0E}, {mix[0], mix[1]});
    up_WriteFilter(p, 1, 1, 2, 28, 66, 7, 0x10);
    up_WriteFilter(p, 1, 1, 2, 28, 66, 7, 0x13);
    up_WriteFilter(p, 1, 2, 3, 46, 64, 7, 0x16);
    up_WriteFilter(p, 1, 2, 3, 46, 64, 7, 0x19);
    up_WriteFilter(p, 1, 1, 1, r.highPass, 64, 7, 0x1C);
    up_WriteFilter(p, 1, 1, 0, r.lowPass, 64, 7, 0x1F);
    up_WriteFilter(p, 2, 1, x ? 0 : 4, r.driveLowPass, 64, x ? 10 : 7, 0x22);
    up_WriteFilter(p, 1, 1, 0, x ? 51 : 54, x ? 73 : 64, 7, 0x27);
    if (tempoVariant(p)) {
        for (int index : {0, 1, 2, 5, 6, 9, 10, 11, 12, 13}) parameter(p, index);
    } else {
        for (int index : {0, 1, 2, 3, 5, 6, 10, 11, 12, 13}) parameter(p, index);
    }
    driveGroup(p);
    p->initialising = 0;
}

void getProgram(Prm* p, ProgramDescriptor* d) {
    if (p->variant > 3) *d = ProgramDescriptor{};
    else SetProgramDescriptor(d, sizeof kCoefficients, kCoefficients, 0, nullptr, 0, nullptr, 0, nullptr);
}

void dispatch(Prm* p, int message, int argument) {
    if (p->variant > 3) return;
    if (message == 0) initialise(p);
    else if (message == 1 && argument >= 0 && argument <= 13) parameter(p, argument);
    else if (message == 2 && argument == 0) driveGroup(p);
    else if (message == 20 && argument == 11 && tempoVariant(p)) tempoDelay(p);
}

}  // namespace

const EffectTypeModule DriveDelayModule = up_ModuleRecord<ModuleEntries<kParams>>(6, kImage, getProgram, dispatch);

}  // namespace keff::up
