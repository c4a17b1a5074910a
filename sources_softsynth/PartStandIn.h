// Stand-ins until the A/D part and the resource connection table land: they
// record what the main object and the parts hand them and answer reads from
// plain tables. The parts and part groups themselves are real (parts/).
// Render thread only; the records are preallocated and stop growing when full.
#pragma once

#include "sources_softsynth/parts/PartGroup.h"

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

// Stand-in for the resource connection table: records its calls.
class TgResources {
public:
    void FwdLevel(int part) { calls.add({'l', part, 0, 0}); }
    void ConnectRsc(int rsc, int part) { calls.add({'c', rsc, part, 0}); }
    void SetVarMode(int mode) { calls.add({'v', mode, 0, 0}); }
    // A part's pan, dry, reverb, chorus or variation send changed.
    void Forward(int what, int part) { calls.add({'f', what, part, 0}); }
    // A group reset: the part connections are rebuilt.
    void Rebuild() { calls.add({'r', 0, 0, 0}); }
    Recorder<PartMsgCall> calls;
};
