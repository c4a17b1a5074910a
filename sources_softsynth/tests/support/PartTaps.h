// The records behind the parts' test tap (parts/TestTap.h): what each part,
// the A/D part and each part group was handed, by kind, in order, at most
// 1024 of each, in a fixed pool (a record never allocates). Only this test
// program's build of the parts (the Hooked*.cpp files beside this one)
// records; a list is empty until its first record and goes with its owner.
// Test thread (the parts' render thread here).
#pragma once

#include <span>

class PART_C;
class ADP_C;
class PartGroup;

struct PartMsgCall {
    int family, number, value, value2;
};

namespace nwtest {

// One list as it stands when asked for (later records are not in it).
using TapList = std::span<const PartMsgCall>;

// PartMsg calls: family, number, value, value2.
TapList Calls(const PART_C& part);
// ProgramChange calls: msb, lsb, program.
TapList ProgramChanges(const PART_C& part);
// ResetRows calls: first, last, kind.
TapList Resets(const PART_C& part);
// AdpMsg calls: family, number, value.
TapList Calls(const ADP_C& part);
// The words handed to a group, in `family`.
TapList SystemWords(const PartGroup& group);
TapList GmWords(const PartGroup& group);
// Every list of every owner emptied.
void ClearTaps();

}  // namespace nwtest
