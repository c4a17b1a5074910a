// The module frame: the host's instance record (`Prm`) with its host services,
// the deferred-call entry, the program descriptor and the module record. Every
// module and the type manager share these layouts; a host builds its own
// instance record around a `Prm` and fills the service pointers.
//
// Threads: the library has none. Each entry point works on one `Prm`; a host
// that reaches one instance from several threads serialises those calls. No
// routine here allocates, frees, locks or waits.
#pragma once

#include <cstddef>
#include <cstdint>

namespace keff::up {

struct Prm;

using PrmFunction = void (*)(Prm*);

// One entry of the host's deferred-call list. The host sets `head` and `tail`
// (its list holders); ArmDeferredCall and CancelDeferredCall link and unlink.
struct DeferredCall {
    uint8_t countdown = 0;
    uint8_t reload = 0;
    uint32_t priority = 0;
    uint32_t linked = 0;  // 127 while linked, 0 otherwise
    PrmFunction function = nullptr;
    Prm* argument = nullptr;
    DeferredCall* previous = nullptr;
    DeferredCall* next = nullptr;
    DeferredCall** head = nullptr;
    DeferredCall** tail = nullptr;
};

// Host record of the two delay bases that modules add to their addresses.
struct MemoryRecord {
    uint32_t base[2] = {0, 0};
};

// Host record of module state: two floats (the dual rotor's current speeds)
// and a second deferred-call entry (speed steps, the auto-off poll).
struct StateRecord {
    float value[2] = {0.0f, 0.0f};
    DeferredCall call;
};

constexpr int kMainParameterCount = 16;
constexpr int kMaxExtraParameters = 20;

// The instance record, in the host's field order.
struct Prm {
    uint16_t memoryMode = 0;  // 1: reduced delay memory
    uint8_t connection = 0;   // 1: fully wet
    uint8_t mode = 0;         // host flag changing per-module limits and scales
    uint32_t tableBase = 0;
    DeferredCall deferred;
    uint8_t variant = 0;
    uint16_t param[kMainParameterCount] = {};
    uint16_t extra[kMaxExtraParameters] = {};

    // Host services.
    uint32_t (*GetMemorySize)(Prm*, int, int) = nullptr;  // the two integers carry no meaning
    void (*SetTableAccess)(Prm*, int on) = nullptr;
    void (*WriteControl)(Prm*, int reg, int mode, int value) = nullptr;
    void (*WriteCoefficients)(Prm*, int count, const int16_t* words, const uint16_t* slots) = nullptr;
    void (*WriteAddresses)(Prm*, int count, const uint32_t* words, const uint16_t* slots) = nullptr;
    void (*LoadTable)(Prm*, uint32_t tableBase, int count, const int16_t* data) = nullptr;
    void (*CommitOscillators)(Prm*, int kind, int count, const uint8_t* numbers) = nullptr;
    void (*RestartOscillators)(Prm*) = nullptr;
    void (*SetHold)(Prm*, int value) = nullptr;
    uint32_t (*ReadRegister)(Prm*, int number) = nullptr;

    uint32_t TableSize = 0;
    const int16_t* coefficientImage = nullptr;
    MemoryRecord* memory = nullptr;
    uint16_t* oscillatorWords = nullptr;  // two words per oscillator
    StateRecord* state = nullptr;
    uint32_t sampleRate = 44100;
    uint16_t tempo = 1200;  // tenths of a beat per minute
    uint8_t levelTrim = 64;
    uint8_t initialising = 0;
    uint8_t wetForced = 0;
    void (*loadHook)(Prm*) = nullptr;
    int (*readoutHook)(Prm*, uint16_t* out) = nullptr;
};

// Filled by GetProgram: initial coefficient, address and oscillator settings
// and a fourth list no module fills. Counts are records, not bytes.
struct AddressSetting {
    uint32_t slot;
    uint32_t value;
};
struct OscillatorSetting {
    uint16_t number;
    uint16_t word0;
    uint16_t word1;
};
struct ProgramDescriptor {
    uint16_t coefficientCount = 0;
    const uint32_t* coefficients = nullptr;  // slot in the low 16 bits, value in the high
    uint16_t addressCount = 0;
    const AddressSetting* addresses = nullptr;
    uint16_t oscillatorCount = 0;
    const OscillatorSetting* oscillators = nullptr;
    uint16_t fourthCount = 0;
    const void* fourth = nullptr;
};

// Module entry points.
using GetProgramFn = void (*)(Prm*, ProgramDescriptor* out);
using GetParamMapFn = void (*)(Prm*, int request, uint16_t* count, const uint16_t** list);
using GetParamRangeFn = uint16_t (*)(Prm*, int request, int index);
using GetTypeNumberFn = uint16_t (*)(Prm*, int request);
using DispatchFn = void (*)(Prm*, int message, int argument);

// One record per module, in the host's field order.
struct EffectTypeModule {
    uint64_t variantCount;
    const uint8_t* programImage;  // opaque to the library; the level slots lie behind it
    GetProgramFn GetProgram;
    GetParamMapFn GetParamMap;
    GetParamRangeFn GetParamRange;
    GetTypeNumberFn GetTypeNumber;
    DispatchFn Dispatch;
    const uint16_t* levelSlots;
    uint64_t levelSlotCount;
};

constexpr std::size_t kProgramImageBytes = 1152;

// A module's program image with its level slot list directly behind it. No
// host program exists here, so the image is zero bytes.
template <std::size_t LevelCount>
struct ProgramImage {
    uint8_t program[kProgramImageBytes];
    uint16_t levelSlots[LevelCount];
};

}  // namespace keff::up
