#include "sources_softsynth/testing/SyntheticWaveTable.h"

#include "sources_softsynth/SetupMemory.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

using namespace nwtbl;

namespace nwtest {

namespace {

std::vector<int32_t> sine(int n, int width) {
    double full = std::ldexp(1.0, 8 * width - 1) - 1;
    std::vector<int32_t> s(n);
    for (int i = 0; i < n; ++i) s[i] = static_cast<int32_t>(std::lround(full * std::sin(2 * M_PI * i / n)));
    return s;
}

std::vector<int32_t> saw(int n, int width) {
    double full = std::ldexp(1.0, 8 * width - 1) - 1;
    std::vector<int32_t> s(n);
    for (int i = 0; i < n; ++i) s[i] = static_cast<int32_t>(std::lround(full * (2.0 * i / n - 1.0)));
    return s;
}

std::vector<int32_t> noise(int n) {
    std::vector<int32_t> s(n);
    uint32_t x = 12345;
    for (int i = 0; i < n; ++i) {
        x = x * 1664525u + 1013904223u;
        s[i] = static_cast<int16_t>(x >> 16);
    }
    return s;
}

WaveSpec looped(std::vector<int32_t> s, int width, uint32_t loopStart) {
    WaveSpec w;
    w.width = width;
    w.looped = true;
    w.loopStart = loopStart;
    w.loopEnd = static_cast<uint32_t>(s.size());
    w.samples = std::move(s);
    return w;
}

// Blocks that sound at once: fastest attack, no decay, a medium release.
ElementBlocks playing() {
    ElementBlocks b = DefaultBlocks();
    b.c[kAegRate1] = b.c[kAegRate2] = b.c[kAegRate3] = 127;
    b.c[kAegRelease] = b.c[kAegReleaseDamper] = 64;
    return b;
}

ElementSpec element(std::vector<int> lists, uint8_t bits, uint8_t channels = 1) {
    ElementSpec e;
    e.blockBits = bits;
    e.channels = channels;
    e.common = playing();
    for (int l : lists) {
        WaveEntrySpec we;
        we.list = l;
        we.own = playing();
        e.waves.push_back(we);
    }
    return e;
}

VoiceSpec voice(const char* name, std::vector<int> elements) {
    VoiceSpec v;
    v.name = name;
    v.hold = 0x30;  // the sustain pedal holds its notes
    for (int e : elements) {
        SlotSpec s;
        s.element = e;
        v.slots.push_back(s);
    }
    return v;
}

}  // namespace

WaveTableBuilder SyntheticBuilder(SyntheticIds* out) {
    WaveTableBuilder b;
    SyntheticIds ids;
    ids.sine16 = b.addWave(looped(sine(64, 2), 2, 0));
    ids.sine8 = b.addWave(looped(sine(32, 1), 1, 0));
    // An attack of 7 samples before the loop: odd, so the builder pads it.
    ids.saw24 = b.addWave(looped(saw(71, 3), 3, 7));
    ids.saw32 = b.addWave(looped(saw(48, 4), 4, 16));
    WaveSpec n;
    n.width = 2;
    n.samples = noise(500);
    ids.noise = b.addWave(n);
    WaveSpec left = looped(sine(64, 2), 2, 0), right = looped(saw(64, 2), 2, 0);
    left.pan = 0;
    right.pan = 127;
    ids.stereoR = b.addWave(right);
    left.companion = ids.stereoR;
    ids.stereoL = b.addWave(left);

    int lSine = b.addList({ids.sine16});
    int l8 = b.addList({ids.sine8});
    int l24 = b.addList({ids.saw24});
    int l32 = b.addList({ids.saw32});
    int lNoise = b.addList({ids.noise});
    int lStereo = b.addList({ids.stereoL});

    int eSine = b.addElement(element({lSine}, 0x00));
    ElementSpec layered = element({l24, l32}, 0xF0);  // every block in each wave entry
    layered.waves[0].velHigh = 63;
    layered.waves[1].velLow = 64;
    int eLayer = b.addElement(layered);
    int eStereo = b.addElement(element({lStereo}, 0xA0, 2));
    int e8 = b.addElement(element({l8}, 0x50));
    int eNoise = b.addElement(element({lNoise}, 0x00));

    std::array<uint8_t, kCurveSize> linear {};
    for (int i = 0; i < 128; ++i) linear[i] = static_cast<uint8_t>(i);
    b.addCurve(linear);
    b.addVelocityCurve(linear);

    VoiceSpec piano = voice("Synth Sine", {eSine});
    piano.velCurve = 0;
    b.map(0, 0, 0, b.addVoice(piano));
    b.map(0, 0, 1, b.addVoice(voice("Synth Layer", {eLayer})));
    b.map(0, 0, 2, b.addVoice(voice("Synth Stereo", {eStereo})));
    b.map(64, 0, 10, b.addVoice(voice("Synth 8bit", {e8})));
    b.map(121, 0, 0, b.addVoice(voice("Synth GM2 Sine", {eSine, eNoise})));

    // The piano (type 2) at (0,0,3): a sine string whose damper level moves
    // it (flag 0x10) and, answering only their element groups, a resonance
    // string (group 8, flag 0x08), key-off noises (groups 2 and 32, flags
    // 0x02 and 0x20) and a pedal noise (group 128, flag 0x80): 8-bit
    // resonance, 16-bit noise for the key-off, 32-bit saw for the short
    // key-off and 24-bit saw for the pedal.
    auto grouped = [&](int list, uint8_t group, uint8_t flag) {
        ElementSpec e = element({list}, 0x00);
        e.flags = flag;
        e.waves[0].cond = group;
        return b.addElement(e);
    };
    ElementSpec string = element({lSine}, 0x00);
    string.flags = 0x10;
    const int eString = b.addElement(string);
    // Each group plays a wave of its own width, so a record shows which sounds.
    const int eResonance = grouped(l8, 8, 0x08), eKeyOff = grouped(lNoise, 2, 0x02),
              eShortKeyOff = grouped(l32, 32, 0x20), ePedal = grouped(l24, 128, 0x80);
    // Tables of the piano record, rows 1-5 of the curves: the sustain and age
    // damper tables, the resonance intervals (octave, fifth and twelfth
    // sound as themselves) and their levels, and a flat zero row.
    std::array<uint8_t, kCurveSize> sustainRow {}, ageRow {}, intervalRow {}, levelRow {}, zeroRow {};
    for (int i = 0; i < 128; ++i) {
        sustainRow[i] = static_cast<uint8_t>(i / 4);
        ageRow[i] = static_cast<uint8_t>(std::max(0, 20 - i / 4));
    }
    for (int interval : {-19, -12, -7, 7, 12, 19}) {
        intervalRow[interval + 64] = static_cast<uint8_t>(static_cast<int8_t>(interval));
        levelRow[interval + 64] = 100;
    }
    const auto row = [&](const std::array<uint8_t, kCurveSize>& r) { return static_cast<uint16_t>(b.addCurve(r)); };
    const uint16_t rSustain = row(sustainRow), rAge = row(ageRow), rInterval = row(intervalRow), rLevel = row(levelRow),
                   rZero = row(zeroRow);
    std::array<uint8_t, kSubRecordSize> pianoRecord {};
    const std::pair<size_t, uint16_t> words[] = {
        {kPnoSustainTable, rSustain}, {kPnoAgeTable, rAge},         {kPnoResInterval1, rInterval},
        {kPnoResInterval2, rLevel},   {kPnoResVelocity, rZero},     {kPnoResNote, rZero},
        {kPnoKeyOffAge, rZero},       {kPnoKeyOffDamper, rZero},    {kPnoPriorityVel, kNone16},
        {kPnoPriorityKey, kNone16}};
    for (auto [at, id] : words) wr16(pianoRecord.data() + at, id);
    pianoRecord[kPnoDamperRelease] = 100;  // pedal up: the damper levels fall by 54
    pianoRecord[kPnoRiseDivisor] = 4;
    pianoRecord[kPnoFallDivisor] = 2;
    pianoRecord[kPnoKeyOffTime] = 10;
    VoiceSpec grand = voice("Synth Piano", {eString, eResonance, eKeyOff, eShortKeyOff, ePedal});
    grand.type = 2;
    grand.hold = 0;
    grand.keyOff = 0x20;  // key-off type 2: the damper follows the pedal
    grand.subRecord = static_cast<uint16_t>(b.addSubRecord(pianoRecord));
    ids.piano = b.addVoice(grand);
    b.map(0, 0, 3, ids.piano);

    // Drum kit: notes 36 (noise, level 100) and 38 (saw 32) in no alternate
    // group (0: neither cuts the other), 42 (noise) in group 1. The fallback
    // parameters carry group 64, which would put the kick and snare in one
    // group, so the kit sets the groups of its own notes.
    DrumTable drums {};
    for (int k = 0; k < kDrumNoteCount; ++k) std::memcpy(drums.data() + k * 24, kDrumFallbackPrm, 24);
    drums[(36 - 13) * 24 + 3] = 0;
    drums[(38 - 13) * 24 + 3] = 0;
    drums[(42 - 13) * 24 + 3] = 1;
    drums[(36 - 13) * 24 + 2] = 100;
    int table = b.addDrumTable(drums);
    ElementSpec kick = element({lNoise}, 0x00), snare = element({l32}, 0x00), hat = element({lNoise}, 0x00);
    int eKick = b.addElement(kick), eSnare = b.addElement(snare), eHat = b.addElement(hat);
    VoiceSpec kit = voice("Synth Kit", {eKick, eSnare, eHat});
    kit.drum = true;
    kit.hold = 0;
    kit.drumTable = static_cast<uint16_t>(table);
    const int notes[3] = {36, 38, 42};
    for (int i = 0; i < 3; ++i) kit.slots[i].noteLow = kit.slots[i].noteHigh = static_cast<uint8_t>(notes[i]);
    ids.drumKit = b.addVoice(kit);
    b.map(127, 0, 0, ids.drumKit);
    b.alias(120, 127);
    if (out) *out = ids;
    return b;
}

std::vector<uint8_t> SyntheticPlainImage() { return SyntheticBuilder().buildPlain(nullptr); }
std::vector<uint8_t> SyntheticImage() { return SyntheticBuilder().build(nullptr); }

}  // namespace nwtest
