// Stand-in until the resource connection table lands: it records what the
// parts and the main object hand it. The parts, the A/D part and the part
// groups themselves are real (parts/).
// Render thread only; the records are preallocated and stop growing when full.
#pragma once

#include "sources_softsynth/parts/AdPart.h"
#include "sources_softsynth/parts/PartGroup.h"

#include <array>
#include <cstdint>
#include <vector>

class UTG_C;
class PartGroup;
struct SetupBlock;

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
