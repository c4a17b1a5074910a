// A SoundFont 2 reader for the wave-table converter: presets, instruments,
// their zones with generators (instrument zones already combined with the
// global zone), sample headers and the 16-bit sample data. Build-time code.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace sf2 {

enum Gen : int {
    StartOffset = 0, EndOffset = 1, StartLoopOffset = 2, EndLoopOffset = 3, StartCoarse = 4, ModLfoToPitch = 5,
    VibLfoToPitch = 6, ModEnvToPitch = 7, FilterFc = 8, FilterQ = 9, ModLfoToFilterFc = 10, ModEnvToFilterFc = 11,
    EndCoarse = 12, ModLfoToVolume = 13, ChorusSend = 15, ReverbSend = 16, Pan = 17, DelayModLfo = 21,
    FreqModLfo = 22, DelayVibLfo = 23, FreqVibLfo = 24, DelayModEnv = 25, AttackModEnv = 26, HoldModEnv = 27,
    DecayModEnv = 28, SustainModEnv = 29, ReleaseModEnv = 30, KeyToModEnvHold = 31, KeyToModEnvDecay = 32,
    DelayVolEnv = 33, AttackVolEnv = 34, HoldVolEnv = 35, DecayVolEnv = 36, SustainVolEnv = 37,
    ReleaseVolEnv = 38, KeyToVolEnvHold = 39, KeyToVolEnvDecay = 40, InstrumentId = 41, KeyRange = 43,
    VelRange = 44, StartLoopCoarse = 45, Keynum = 46, Velocity = 47, Attenuation = 48, EndLoopCoarse = 50,
    CoarseTune = 51, FineTune = 52, SampleId = 53, SampleModes = 54, ScaleTuning = 56, ExclusiveClass = 57,
    RootKey = 58, GenCount = 61,
};

struct Zone {
    std::array<int32_t, GenCount> gen {};
    std::array<bool, GenCount> set {};
    int modulators = 0;
    uint8_t keyLo = 0, keyHi = 127, velLo = 0, velHi = 127;
};

struct Preset {
    std::string name;
    int program = 0, bank = 0;
    Zone global;
    std::vector<Zone> zones;
};

struct Instrument {
    std::string name;
    Zone global;
    std::vector<Zone> zones;
};

struct SampleHeader {
    std::string name;
    uint32_t start = 0, end = 0, loopStart = 0, loopEnd = 0, rate = 44100;
    uint8_t pitch = 60;
    int8_t correction = 0;
    uint16_t link = 0, type = 1;
};

struct SoundFont {
    std::vector<Preset> presets;
    std::vector<Instrument> instruments;
    std::vector<SampleHeader> samples;
    std::vector<int16_t> data;
};

// Instrument-level defaults of every generator.
int32_t DefaultGen(int g);

// Reads a whole file; false with a reason naming the file when it cannot be
// read (the OS reason) or on any structural fault.
bool Read(const std::string& path, SoundFont* out, std::string* error);

}  // namespace sf2
