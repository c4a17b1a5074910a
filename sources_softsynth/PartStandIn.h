// Stand-ins until the parts, part groups, resources and channel notifier land
// with the MIDI-input issue. They record what the main object, the setup
// memory and the controller state hand them and answer row reads from a table,
// so those can be built and tested now. Each part embeds the real CTRL_C.
// Render thread only; the records are preallocated and stop growing when full.
#pragma once

#include "sources_softsynth/CtrlState.h"

#include <array>
#include <cstdint>
#include <vector>

class UTG_C;
class PartGroup;
struct SetupBlock;

struct PartMsgCall {
    int family, number, value, value2;
};
struct NoticeCall {
    int kind, note;
};

template <class T>
struct Recorder {
    Recorder() { items.reserve(1024); }
    void add(const T& t) {
        if (items.size() < items.capacity()) items.push_back(t);
    }
    std::vector<T> items;
};

// Stand-in for PART_C: parameter rows (PART_PRM_TBL numbering) in a table,
// QV multi-part parameters (families 4 and 5) in another.
class PART_C {
public:
    void InitPart(UTG_C* main, PartGroup* group, int id);

    // Records every call; family 8 writes a row, family 4 a multi-part
    // parameter. Answers 0.
    int PartMsg(int family, int number, int value, int value2);
    // The read path: family 8 rows, 4 multi-part parameters, others 255.
    int PartRead(int family, int number) const;
    int GetPrm(int row) const { return row >= 0 && row < 256 ? rows_[row] : 0; }
    void SetPrm(int row, int value) {
        if (row >= 0 && row < 256) rows_[row] = static_cast<uint8_t>(value);
    }
    int receiveChannel() const { return multi_[4]; }
    // Stand-in for a reset of rows first..last with a reset kind: recorded.
    void ResetRows(int first, int last, int kind) { resets.add({first, last, kind, 0}); }

    // Hooks the controller state and the setup memory call.
    TgTimerList* timerList() const;
    void NotifyPart(int kind, int note) { notices.add({kind, note}); }
    void FwdLevel();
    int GroupGet(int kind, int number) const;
    int GroupAttOffset() const { return 0; }
    bool VariationInsertion() const { return variationInsertion; }
    const uint8_t* DrumNoteData(int note) const;
    void UpdateVariationControl();
    void ProgramChange(int msb, int lsb, int program) { programChanges.add({msb, lsb, program, 0}); }

    CTRL_C ctrl;
    int id = 0;
    PartGroup* group = nullptr;
    UTG_C* main = nullptr;
    bool variationInsertion = false;
    Recorder<PartMsgCall> calls;
    Recorder<NoticeCall> notices;
    Recorder<PartMsgCall> programChanges;
    Recorder<PartMsgCall> resets;

private:
    std::array<uint8_t, 256> rows_ {};
    std::array<uint8_t, 256> multi_ {};
};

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
    Recorder<PartMsgCall> calls;
};
