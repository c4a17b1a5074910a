#include "sources_softsynth/renderer/StealPolicy.h"

namespace ksyn::spcm::svtg {

uint8_t LowestHeldNote(const uint8_t* notes, int count) {
    if (!notes || count < 2) return 254;
    uint8_t low = 255;
    int times = 0;
    for (int i = 0; i < count; ++i) {
        if (notes[i] < low) {
            low = notes[i];
            times = 1;
        } else if (notes[i] == low) {
            ++times;
        }
    }
    return times == 1 ? low : 254;
}

int StealPolicy(int policy, const StealCandidate* c, int count, const StealContext& ctx) {
    policy &= 31;
    const bool range = policy & 2, released = policy & 8, notLowest = policy & 16;
    if (released && range && !notLowest) return -1;
    int lo = 0, hi = ctx.rangeLimit;
    if (ctx.newNoteByte >= 0xC0) lo = 64;
    else if (ctx.newNoteByte >= 0x80) hi = 64;
    int best = -1;
    uint16_t oldest = 0;
    for (int i = 0; c && i < count; ++i) {
        const StealCandidate& k = c[i];
        if (k.age <= oldest) continue;  // age 0 is never taken; the first found wins ties
        if (range && (k.rangeValue < lo || k.rangeValue >= hi)) continue;
        if (released && !((k.flags & 0x88) == 0x80 || k.noteKeyState >= 0xC0)) continue;
        if (notLowest && k.part >= 0 && k.part < 17 && k.note == ctx.lowestNote[k.part]) continue;
        best = i;
        oldest = k.age;
    }
    return best;
}

}  // namespace ksyn::spcm::svtg
