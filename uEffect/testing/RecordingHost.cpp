#include "uEffect/testing/RecordingHost.h"

#include <cstddef>

#include "uEffect/com/up_com.h"
#include "uEffect/frame/up_base_effect_type_manager.h"

namespace keff::up::testing {

std::unique_ptr<RecordingHost> RecordingHost::forEffectId(uint32_t effectId, const HostOptions& options) {
    const EffectTypeRow* row = up_FindEffectType(effectId);
    if (!row) return nullptr;
    return std::make_unique<RecordingHost>(*row->module, row->variant, options);
}

RecordingHost::RecordingHost(const EffectTypeModule& module, int variant, const HostOptions& options)
    : instance_{Prm{}, this}, module_(module), options_(options), table_(options.tableSize) {
    // Standard layout puts the Prm at the same address as its Instance, which the cast in of()
    // depends on.
    static_assert(std::is_standard_layout_v<Instance>);
    Prm& p = prm_;
    p.variant = static_cast<uint8_t>(variant);
    p.sampleRate = options.sampleRate;
    p.tempo = options.tempo;
    p.connection = options.connection;
    p.mode = options.mode;
    p.memoryMode = options.memoryMode;
    p.levelTrim = options.levelTrim;
    p.tableBase = 0;
    p.TableSize = options.tableSize;
    memory_.base[0] = 0;
    // With 65536 words the second base is 32768, unless both delays share base 0.
    memory_.base[1] = options.sharedBase ? 0 : options.memoryWords / 2;
    p.memory = &memory_;
    p.state = &state_;
    p.oscillatorWords = oscillators_.data();
    p.coefficientImage = coefficients_.data();
    // The Prm and the state record both point at this host's one head and tail, so entries linked
    // through either are seen by tick().
    p.deferred.head = &head_;
    p.deferred.tail = &tail_;
    state_.call.head = &head_;
    state_.call.tail = &tail_;
    p.GetMemorySize = getMemorySize;
    p.SetTableAccess = setTableAccess;
    p.WriteControl = writeControl;
    p.WriteCoefficients = writeCoefficients;
    p.WriteAddresses = writeAddresses;
    p.LoadTable = loadTable;
    p.CommitOscillators = commitOscillators;
    p.RestartOscillators = restartOscillators;
    p.SetHold = setHold;
    p.ReadRegister = readRegister;
    // Clamps 64 into the range: 0 to 20 gives 20, 70 to 100 gives 70, 0 to 127 gives 64. It must
    // follow the assignments above, because range() and extraCount() hand this Prm to the module.
    auto nearest64 = [](uint16_t lo, uint16_t hi) -> uint16_t { return 64 < lo ? lo : 64 > hi ? hi : 64; };
    for (int i = 0; i < kMainParameterCount; ++i) p.param[i] = nearest64(range(1, i), range(0, i));
    for (int i = 0; i < extraCount(); ++i) p.extra[i] = nearest64(range(3, i), range(2, i));
}

// A null list counts as no extras, whatever count the module reported.
int RecordingHost::extraCount() {
    uint16_t count = 0;
    const uint16_t* list = nullptr;
    module_.GetParamMap(&prm_, 1, &count, &list);
    return list ? count : 0;
}

void RecordingHost::start() {
    ProgramDescriptor d;
    module_.GetProgram(&prm_, &d);
    for (int i = 0; i < d.coefficientCount; ++i) {
        // Each entry packs the slot in the low half and the signed word in the high half:
        // 0xFFFF0003 puts -1 in slot 3. Going through writeCoefficients gives descriptor words the
        // same slot check and log as the module's own writes.
        const uint16_t slot = static_cast<uint16_t>(d.coefficients[i] & 0xFFFF);
        const auto word = static_cast<int16_t>(d.coefficients[i] >> 16);
        writeCoefficients(&prm_, 1, &word, &slot);
    }
    for (int i = 0; i < d.addressCount; ++i) {
        const auto slot = static_cast<uint16_t>(d.addresses[i].slot);
        writeAddresses(&prm_, 1, &d.addresses[i].value, &slot);
    }
    for (int i = 0; i < d.oscillatorCount; ++i) {
        const OscillatorSetting& o = d.oscillators[i];
        if (o.number >= kOscillators) {
            noteFault("oscillator setting past the oscillator words");
            continue;
        }
        // Oscillator n owns words 2n and 2n + 1, so the last one, 31, uses 62 and 63.
        oscillators_[2 * o.number] = o.word0;
        oscillators_[2 * o.number + 1] = o.word1;
    }
    // Sent last, so the module finds the descriptor's words in place and its own writes win over
    // them.
    module_.Dispatch(&prm_, 0, 0);
}

// The value is stored unclamped and the message goes out even if it is unchanged, so repeating a
// value makes the module handle it again.
void RecordingHost::set(int index, uint16_t value) {
    prm_.param[index] = value;
    module_.Dispatch(&prm_, 1, index);
}

void RecordingHost::setExtra(int index, uint16_t value) {
    prm_.extra[index] = value;
    module_.Dispatch(&prm_, 2, index);
}

void RecordingHost::event(int number) { module_.Dispatch(&prm_, 20, number); }

// An entry armed with 4 runs on the fourth tick. At most eight run per tick; further ones stay
// linked at 0 and come due on the next. Entries linked by the calls themselves are first counted
// on the next tick, as the list is not walked again.
void RecordingHost::tick() {
    DeferredCall* due[8];
    int n = 0;
    for (DeferredCall* e = head_; e; e = e->next) {
        if (e->countdown > 0) --e->countdown;
        if (e->countdown == 0 && n < 8) due[n++] = e;
    }
    for (int i = 0; i < n; ++i) {
        // Unlinked before the calls, so a call may re-arm itself or cancel another.
        CancelDeferredCall(due[i]);
    }
    for (int i = 0; i < n; ++i)
        if (due[i]->function) due[i]->function(due[i]->argument);
}

// Valid only for the Prm inside an Instance; a separate copy of the Prm has no host pointer behind
// it.
RecordingHost& RecordingHost::of(Prm* p) { return *reinterpret_cast<Instance*>(p)->host; }

// Pairs start empty; the writing services add theirs to the newest entry afterwards.
void RecordingHost::record(HostCall::Kind kind, int64_t a, int64_t b, int64_t c) {
    if (!logging_) return;
    log_.push_back(HostCall{kind, prm_.initialising != 0, {}, a, b, c});
}

void RecordingHost::noteFault(const char* what) {
    // The first fault is kept, since later ones may only follow from it.
    if (fault_.empty()) fault_ = what;
}

uint32_t RecordingHost::getMemorySize(Prm* p, int, int) { return of(p).options_.memoryWords; }

void RecordingHost::setTableAccess(Prm* p, int on) {
    RecordingHost& h = of(p);
    h.tableAccess_ = on != 0;
    h.record(HostCall::Kind::TableAccess, on);
}

void RecordingHost::writeControl(Prm* p, int reg, int mode, int value) {
    of(p).record(HostCall::Kind::Control, reg, mode, value);
}

void RecordingHost::writeCoefficients(Prm* p, int count, const int16_t* words, const uint16_t* slots) {
    RecordingHost& h = of(p);
    // Logged before the loop so that log_.back() is this call's entry. A call whose slots are all
    // refused still leaves an entry, with no pairs.
    h.record(HostCall::Kind::Coefficients);
    for (int i = 0; i < count; ++i) {
        if (slots[i] >= kSlots) {
            h.noteFault("coefficient slot past the image");
            continue;
        }
        h.coefficients_[slots[i]] = words[i];
        if (h.logging_) h.log_.back().pairs.emplace_back(slots[i], words[i]);
    }
}

void RecordingHost::writeAddresses(Prm* p, int count, const uint32_t* words, const uint16_t* slots) {
    RecordingHost& h = of(p);
    h.record(HostCall::Kind::Addresses);
    for (int i = 0; i < count; ++i) {
        if (slots[i] >= kSlots) {
            h.noteFault("address slot past the image");
            continue;
        }
        h.addresses_[slots[i]] = words[i];
        // Tells a slot written with 0 from one never written.
        h.addressWritten_[slots[i]] = true;
        if (h.logging_) h.log_.back().pairs.emplace_back(slots[i], words[i]);
    }
}

void RecordingHost::loadTable(Prm* p, uint32_t base, int count, const int16_t* data) {
    RecordingHost& h = of(p);
    // Logged ahead of the checks, so a refused load shows in the log too.
    h.record(HostCall::Kind::LoadTable, base, count);
    if (!h.tableAccess_) return h.noteFault("table load without table access");
    // The sum is taken in 64 bits: base 0xFFFFFFFF plus 2 would wrap to 1 in 32 bits and pass. A
    // load that does not fit is refused whole.
    if (count < 0 || static_cast<uint64_t>(base) + static_cast<uint64_t>(count) > h.table_.size())
        return h.noteFault("table load past the table memory");
    for (int i = 0; i < count; ++i) h.table_[base + static_cast<uint32_t>(i)] = data[i];
}

void RecordingHost::commitOscillators(Prm* p, int kind, int count, const uint8_t* numbers) {
    RecordingHost& h = of(p);
    h.record(HostCall::Kind::Commit, kind);
    for (int i = 0; i < count; ++i) {
        if (numbers[i] >= kOscillators) {
            h.noteFault("oscillator past the oscillator words");
            continue;
        }
        // The log keeps the words as they stand at commit time, first word low: 0x1234 and 0x5678
        // become 0x56781234.
        const uint32_t pair = static_cast<uint32_t>(h.oscillators_[2 * numbers[i]]) |
                              (static_cast<uint32_t>(h.oscillators_[2 * numbers[i] + 1]) << 16);
        if (h.logging_) h.log_.back().pairs.emplace_back(numbers[i], pair);
    }
}

void RecordingHost::restartOscillators(Prm* p) { of(p).record(HostCall::Kind::Restart); }

void RecordingHost::setHold(Prm* p, int value) { of(p).record(HostCall::Kind::Hold, value); }

uint32_t RecordingHost::readRegister(Prm* p, int number) {
    RecordingHost& h = of(p);
    h.record(HostCall::Kind::Register, number);
    // The mask matches setRegister(), so number 256 reads register 0.
    return h.registers_[static_cast<std::size_t>(number) & 0xFF];
}

}  // namespace keff::up::testing
