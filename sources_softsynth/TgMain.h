// UTG_C, the tone generator's main object: it owns the parts, part groups,
// drum setups, the voice library set and the 10 ms timer list, decodes every
// four-byte parameter word through a table of handlers by its first byte, then
// hands the same word to the effect host. Render thread only; no locks.
#pragma once

#include "sources_softsynth/Renderer.h"
#include "sources_softsynth/SetupMemory.h"
#include "sources_softsynth/TgTimer.h"
#include "sources_softsynth/VoiceLibrary.h"
#include "sources_softsynth/keys/VoiceAssign.h"
#include "sources_softsynth/parts/AdPart.h"
#include "sources_softsynth/parts/PartGroup.h"
#include "sources_softsynth/parts/Resources.h"

#include <array>
#include <cstdint>

struct UtgInitRecord {
    const uint8_t* voiceLibrary;
    size_t voiceLibraryLength;
    const uint8_t* waveData;
    size_t waveDataLength;
    ksyn::spcm::CSuefIF* effectHost;
    ksyn::spcm::CSvtgIF* renderer;
    UTG_C* self;
};

inline constexpr uint32_t kUtgReady = 0xAAAA5555u;
inline constexpr int kUtgParts = 17;
inline constexpr int kUtgGroups = 2;
inline constexpr int kUtgAdPartId = 0xE0;

class UTG_C {
public:
    UTG_C();
    UTG_C(const UTG_C&) = delete;
    UTG_C& operator=(const UTG_C&) = delete;

    void InitTg(const UtgInitRecord& record);
    // Applies one parameter word; does nothing unless ready, unlocked and size 4.
    void SetTgParameter(const uint8_t* bytes, int size);
    // The same entry under the name the MIDI handlers use.
    void WriteRecord(const uint8_t* record, int length) { SetTgParameter(record, length); }
    uint8_t GetTgParameter(const uint8_t* word);
    void TgTick();
    TgVoiceInfo VceInfo(int msb, int lsb, int program) const { return voices.VceInfo(msb, lsb, program); }
    const uint8_t* waveData() const { return waveData_; }
    bool ready() const { return ready_ == kUtgReady; }
    uint8_t controlFlags() const { return flags_; }
    uint8_t keyControlPart() const { return keyControlPart_; }

    // The part a part id names (group x 64 + index), none otherwise.
    PART_C* PartById(int id);
    // The variation-control callback registered with the effect host.
    bool EffectPartQuery(int part, int16_t out[5]);
    // Block 0x02 with byte 1 = 1: variation connection of a part.
    void EffectAddressHook(const uint8_t* record);
    void InsSetting();
    int insertionEffects() const { return insertionTotal_; }

    // Timer operations for the objects that own nodes.
    TgTimerList* timerList() { return &timers_; }
    ksyn::spcm::CSuefIF* effectHost() const { return effectHost_; }

    std::array<PartGroup, kUtgGroups> groups;
    std::array<PART_C, kUtgParts> parts;
    std::array<SetupBlock, 4> setups;
    ADP_C adPart;
    TgResources resources;
    VCE_LIB voices;
    AOBJ_C aobj;

private:
    using Handler = void (UTG_C::*)(uint32_t word);
    void buildDispatch();
    void onSystem(uint32_t w);
    void onEffect(uint32_t w);
    void onPart(uint32_t w);
    void onAdPart(uint32_t w);
    void onDrumSetup(uint32_t w);
    void onRow173(uint32_t w);
    void onRows176(uint32_t w);
    void onGm(uint32_t w);
    void onGm2Part(uint32_t w);
    void onKeyDrum(uint32_t w);
    void onFlags(uint32_t w);
    void onChannel(uint32_t w);
    void onNothing(uint32_t) {}
    void sendPart(int id, int family, int number, int v1, int v2);
    void allSoundOff();
    SetupBlock* drumSetupOfWord(uint8_t b0);

    std::array<Handler, 256> dispatch_ {};
    TgTimerList timers_;
    const uint8_t* voiceLibrary_ = nullptr;
    const uint8_t* waveData_ = nullptr;
    ksyn::spcm::CSuefIF* effectHost_ = nullptr;
    ksyn::spcm::CSvtgIF* renderer_ = nullptr;
    uint32_t ready_ = 0;
    uint8_t tickGuard_ = 0;
    uint8_t keyControlPart_ = 127;
    uint8_t flags_ = 0;
    int insertionTotal_ = 0;
};

// The main object under the name the MIDI handlers and drivers use.
using TgMain = UTG_C;
