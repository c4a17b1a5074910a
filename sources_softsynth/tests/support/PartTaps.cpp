// The tap's declarations as the hooked parts see them.
#define NW_TG_TEST_HOOKS 1
#include "sources_softsynth/tests/support/PartTaps.h"

#include "sources_softsynth/parts/TestTap.h"

#include <cstddef>

namespace nwtest {
namespace {

// A fixed pool, so that a record made while audio renders never allocates
// (the render tests count allocations): one list per owner and kind, found
// by a scan up to the highest list in use.
constexpr std::size_t kCapacity = 1024;
constexpr std::size_t kLists = 2048;

struct List {
    const void* owner = nullptr;  // nullptr: free
    Tap tap = Tap::kPartMsg;
    std::size_t count = 0;
    PartMsgCall items[kCapacity];
};

List gLists[kLists];
std::size_t gInUse = 0;  // lists [0, gInUse) may be taken

List* Find(const void* owner, Tap tap) {
    for (std::size_t i = 0; i < gInUse; ++i)
        if (gLists[i].owner == owner && gLists[i].tap == tap) return &gLists[i];
    return nullptr;
}

TapList View(const void* owner, Tap tap) {
    const List* l = Find(owner, tap);
    return l ? TapList(l->items, l->count) : TapList();
}

}  // namespace

void TapRecord(const void* owner, Tap tap, int a, int b, int c, int d) {
    List* l = Find(owner, tap);
    for (std::size_t i = 0; !l && i < kLists; ++i)
        if (!gLists[i].owner) {
            l = &gLists[i];
            l->owner = owner;
            l->tap = tap;
            l->count = 0;
            if (i >= gInUse) gInUse = i + 1;
        }
    if (l && l->count < kCapacity) l->items[l->count++] = {a, b, c, d};
}

void TapForget(const void* owner) {
    for (std::size_t i = 0; i < gInUse; ++i)
        if (gLists[i].owner == owner) gLists[i].owner = nullptr;
    while (gInUse > 0 && !gLists[gInUse - 1].owner) --gInUse;
}

TapList Calls(const PART_C& part) { return View(&part, Tap::kPartMsg); }
TapList ProgramChanges(const PART_C& part) { return View(&part, Tap::kProgramChange); }
TapList Resets(const PART_C& part) { return View(&part, Tap::kResetRows); }
TapList Calls(const ADP_C& part) { return View(&part, Tap::kAdpMsg); }
TapList SystemWords(const PartGroup& group) { return View(&group, Tap::kSystemWord); }
TapList GmWords(const PartGroup& group) { return View(&group, Tap::kGmWord); }

void ClearTaps() {
    for (std::size_t i = 0; i < gInUse; ++i) gLists[i].owner = nullptr;
    gInUse = 0;
}

}  // namespace nwtest
