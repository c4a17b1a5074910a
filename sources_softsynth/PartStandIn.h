// Stand-ins until the A/D part, the part groups and the resource connection
// table land: they record what the main object, the setup memory and the
// parts hand them and answer reads from plain tables. The parts themselves
// are real (parts/Part.h).
// Render thread only; the records are preallocated and stop growing when full.
#pragma once

#include "sources_softsynth/parts/Part.h"

#include <array>
#include <cstdint>
#include <vector>

class UTG_C;
class PartGroup;
struct SetupBlock;

// Stand-in for the A/D input part: records its parameter writes.
class ADP_C {
public:
    int PartMsg(int family, int number, int value, int value2) {
        calls.add({family, number, value, value2});
        return 0;
    }
    int Value(int family, int number) const;
    void Set(int family, int number, int value);
    int receiveChannel = 255;
    Recorder<PartMsgCall> calls;

private:
    std::array<uint8_t, 256> family2_ {}, family3_ {};
};

// Stand-in for a part group: its parts, drum setups, receive-mode flags and
// the settings GrpGet answers; records the system words it is handed.
class PartGroup {
public:
    int GrpGet(int kind, int number) const;
    void GrpSet(int kind, int number, int value);
    PartGroup() { derived_[4] = 127; }
    // Record the word and keep the value it writes for later reads.
    void HandleSystemWord(uint32_t word);
    void HandleGmWord(uint32_t word);
    int SystemValue(int parameter) const { return parameter >= 0 && parameter < 128 ? system_[parameter] : 255; }
    int GmValue(int parameter) const { return parameter >= 0 && parameter < 256 ? gm_[parameter] : 255; }
    // The drum setup a part mode selects: mode 2 and 3 the editable setups,
    // 130 or a setup beyond the group's count the default block.
    SetupBlock* SetupForMode(int mode) const;

    int number = 0;
    std::vector<PART_C*> parts;
    SetupBlock* setups[2] = {nullptr, nullptr};
    int setupCount = 0;
    SetupBlock* defaultBlock = nullptr;
    uint8_t receiveFlags = 0;  // bit 0 a part's receive channel was written, bit 1 the A/D part's
    uint8_t masterTune[4] = {0, 4, 0, 0};
    Recorder<PartMsgCall> systemWords;
    Recorder<PartMsgCall> gmWords;

private:
    std::array<int16_t, 32> derived_ {};  // kind 3
    std::array<uint8_t, 128> system_ {};
    std::array<uint8_t, 256> gm_ {};
};

// Stand-in for the resource connection table: records its calls.
class TgResources {
public:
    void FwdLevel(int part) { calls.add({'l', part, 0, 0}); }
    void ConnectRsc(int rsc, int part) { calls.add({'c', rsc, part, 0}); }
    void SetVarMode(int mode) { calls.add({'v', mode, 0, 0}); }
    // A part's pan, dry, reverb, chorus or variation send changed.
    void Forward(int what, int part) { calls.add({'f', what, part, 0}); }
    Recorder<PartMsgCall> calls;
};
