// The tone generator's one outside interface, CKsynIF, its factory and the
// wave-table preparation that must run before it. The audio engine's wrapper
// is the only caller; everything behind it runs on the audio render thread.
#pragma once

#include <cstddef>
#include <cstdint>

using KsynStatus = uint32_t;
inline constexpr KsynStatus kKsynOk = 0;
inline constexpr KsynStatus kKsynNotImplemented = 0x80000001u;  // only the effect blocks answer it
inline constexpr KsynStatus kKsynBadArgument = 0x80000002u;

// Filled by PrepareWaveTable; the core reads the first and the third field.
// Both point into the prepared image, which must outlive the core unmoved.
struct TgWaveConfig {
    const uint8_t* waveData = nullptr;     // start of the wave sample data
    uintptr_t waveDataLength = 0;          // its length in bytes
    const uint8_t* voiceLibrary = nullptr; // start of the voice library
    uintptr_t voiceLibraryLength = 0;      // its length in bytes
};

// Prepares a wave-table file image in place (unscrambles it) and fills the
// record. Answers 0 for an accepted image; any other value names the first
// check that refused it (WaveTableError), and then every field stays null.
uint32_t PrepareWaveTable(uint8_t* image, size_t length, TgWaveConfig* config);

namespace ksyn::spcm {
class CSvtgIF;
class CSuefIF;
}  // namespace ksyn::spcm

// Records passed through the additional-data operations.
struct TgParameterBytes {  // SetAdditionalData type 0
    const uint8_t* bytes;
    uint32_t length;
};
struct TgParameterQuery {  // GetAdditionalData type 1
    const uint8_t* word;   // four bytes
    uint8_t result;
};
struct TgVoiceInfo {
    uint32_t kind;
    uint16_t information;
};
struct TgVoiceQuery {      // GetAdditionalData type 2
    uint8_t msb, lsb, program;
    TgVoiceInfo* result;
};

class CKsynIF {
public:
    virtual ~CKsynIF() = default;
    virtual KsynStatus GetVersion(int* a, int* b, int* c, int* d) = 0;
    virtual KsynStatus Reset() = 0;
    virtual KsynStatus SetSampleRate(float rate) = 0;
    virtual KsynStatus SetParameter(int index, float value) = 0;
    virtual KsynStatus GetParameter(int index, float* value) = 0;
    virtual KsynStatus SetAdditionalData(int type, void* data, int size) = 0;
    virtual KsynStatus GetAdditionalData(int type, void* data, int size) = 0;
    virtual KsynStatus MidiIn(const uint8_t* bytes, int length) = 0;
    virtual KsynStatus Process(float* const* out, int frames) = 0;
    // Set-up and clock operations that only the core itself calls.
    virtual int Allocate() = 0;
    virtual ksyn::spcm::CSvtgIF* CreateRenderer(float* mixBuffer) = 0;
    virtual ksyn::spcm::CSuefIF* CreateEffectHost(float* mixBuffer) = 0;
    virtual void ControlTick() = 0;
    virtual int Initialize(const TgWaveConfig* config) = 0;
};

// Null when the configuration is null or refused, or when anything fails to
// allocate; never a core that is not initialised.
CKsynIF* CreateTgCore(const TgWaveConfig* config);
