// A recording host for the effect-type library (tests, the nw-ueffect tool and
// the benchmarks): one instance of one module variant, created the host's way
// (descriptor applied, then message 0), with a delay memory of N words (bases
// 0 and N/2, or 0 and 0), a table memory that LoadTable fills only while table access is
// on, the coefficient and address images, the oscillator words, a scripted
// ReadRegister and a log of every host call.
//
// Single-threaded. With the log off (setLogging(false)) the host services
// allocate nothing, so a test can count the library's own allocations.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <string>
#include <utility>
#include <vector>

#include "uEffect/frame/up_frame.h"

namespace keff::up::testing {

struct HostCall {
    enum class Kind { Coefficients, Addresses, Control, TableAccess, LoadTable, Commit, Restart, Hold, Register };
    Kind kind;
    bool initialising;
    std::vector<std::pair<uint32_t, int64_t>> pairs;  // (slot, word), (oscillator, word pair), ...
    int64_t a = 0, b = 0, c = 0;                       // control: register, mode, value; table: base, count; ...
};

struct HostOptions {
    uint32_t sampleRate = 44100;
    uint32_t memoryWords = 65536;
    uint32_t tableSize = 4096;  // room for the largest loaded curve (2144 words)
    uint16_t tempo = 1200;
    uint8_t mode = 0;
    uint16_t memoryMode = 0;
    uint8_t connection = 0;
    uint8_t levelTrim = 64;
    // Both delay bases 0, for a module whose delay runs from its second base
    // over the whole memory; otherwise the second base is half the memory.
    bool sharedBase = false;
};

class RecordingHost {
public:
    static constexpr int kSlots = 1024;
    static constexpr int kOscillators = 32;

    // The instance of effect id `effectId`; null when TypeMap has no such id.
    static std::unique_ptr<RecordingHost> forEffectId(uint32_t effectId, const HostOptions& options = {});
    RecordingHost(const EffectTypeModule& module, int variant, const HostOptions& options = {});
    RecordingHost(const RecordingHost&) = delete;
    RecordingHost& operator=(const RecordingHost&) = delete;

    // Start values, before start(): parameters begin at their range's value nearest 64.
    void setStartParam(int index, uint16_t value) { prm_.param[index] = value; }
    void setStartExtra(int index, uint16_t value) { prm_.extra[index] = value; }
    // Applies the variant's program descriptor, then message 0.
    void start();

    void set(int index, uint16_t value);       // store, then message 1
    void setExtra(int index, uint16_t value);  // store, then message 2
    void event(int number);                    // message 20
    // One deferred-call tick: every linked entry counts down; those reaching 0
    // are unlinked, then called in list order.
    void tick();
    void ticks(int n) {
        for (int i = 0; i < n; ++i) tick();
    }

    Prm& prm() { return prm_; }
    const EffectTypeModule& module() const { return module_; }
    uint16_t range(int request, int index) { return module_.GetParamRange(&prm_, request, index); }
    int extraCount();

    void setLogging(bool on) { logging_ = on; }
    const std::vector<HostCall>& log() const { return log_; }
    void clearLog() { log_.clear(); }
    void setRegister(int number, uint32_t value) { registers_[static_cast<std::size_t>(number) & 0xFF] = value; }

    const std::array<int16_t, kSlots>& coefficients() const { return coefficients_; }
    const std::array<uint32_t, kSlots>& addresses() const { return addresses_; }
    const std::array<bool, kSlots>& addressWritten() const { return addressWritten_; }
    const std::array<uint16_t, 2 * kOscillators>& oscillators() const { return oscillators_; }
    const std::vector<int16_t>& tableMemory() const { return table_; }
    bool tableAccess() const { return tableAccess_; }
    // A host call the host refused: a slot past its images, a table load
    // without access or past the table memory. Empty when none.
    const std::string& fault() const { return fault_; }
    bool deferredPending() const { return head_ != nullptr; }

private:
    static RecordingHost& of(Prm* p);
    void record(HostCall::Kind kind, int64_t a = 0, int64_t b = 0, int64_t c = 0);
    void noteFault(const char* what);

    static uint32_t getMemorySize(Prm*, int, int);
    static void setTableAccess(Prm*, int on);
    static void writeControl(Prm*, int reg, int mode, int value);
    static void writeCoefficients(Prm*, int count, const int16_t* words, const uint16_t* slots);
    static void writeAddresses(Prm*, int count, const uint32_t* words, const uint16_t* slots);
    static void loadTable(Prm*, uint32_t base, int count, const int16_t* data);
    static void commitOscillators(Prm*, int kind, int count, const uint8_t* numbers);
    static void restartOscillators(Prm*);
    static void setHold(Prm*, int value);
    static uint32_t readRegister(Prm*, int number);

    // The host's instance record: the Prm first, so a service finds its host.
    struct Instance {
        Prm prm;
        RecordingHost* host;
    };
    Instance instance_;
    Prm& prm_ = instance_.prm;
    const EffectTypeModule& module_;
    HostOptions options_;
    MemoryRecord memory_;
    StateRecord state_;
    DeferredCall* head_ = nullptr;
    DeferredCall* tail_ = nullptr;
    std::array<int16_t, kSlots> coefficients_{};
    std::array<uint32_t, kSlots> addresses_{};
    std::array<bool, kSlots> addressWritten_{};
    std::array<uint16_t, 2 * kOscillators> oscillators_{};
    std::array<uint32_t, 256> registers_{};
    std::vector<int16_t> table_;
    bool tableAccess_ = false;
    bool logging_ = true;
    std::vector<HostCall> log_;
    std::string fault_;
};

}  // namespace keff::up::testing
