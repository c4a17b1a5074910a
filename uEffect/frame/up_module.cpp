/*
 * Answers the queries for a module's codes, ranges and type number from its constant tables, and
 * turns filter, wet and tempo settings into words for the instance's service pointers. Nothing is
 * cached here: stored range maxima that are markers are resolved at each query, so the answer
 * follows the instance's current memory and sample rate. An unknown request or variant yields zero
 * or an empty list.
 */
#include "uEffect/frame/up_module.h"

#include "uEffect/com/up_com.h"

namespace keff::up {

uint16_t up_MemoryRangeMax(Prm* p, uint64_t share) {
    if (p->sampleRate == 0 || p->GetMemorySize == nullptr) return 0;
    // Multiplies in 64 bits before dividing: 44100 words at 44100 Hz give 44100 * 10000 / 44100 =
    // 10000 tenths, one second. A 32-bit product would wrap from 429497 words on.
    const uint64_t tenths = static_cast<uint64_t>(p->GetMemorySize(p, 0, 0)) * share / p->sampleRate;
    return tenths > 65535u ? 65535u : static_cast<uint16_t>(tenths);
}

void up_WriteFilter(Prm* p, int form, int shift, int kind, int frequency, int gain, int q, uint16_t first,
                    int mirrorFirst) {
    const int n = form == 1 ? 3 : 5;
    uint16_t s[5], m[5];
    for (int i = 0; i < n; ++i) {
        s[i] = static_cast<uint16_t>(first + i);
        m[i] = static_cast<uint16_t>(mirrorFirst + i);
    }
    // With a negative `mirrorFirst` the slots in `m` are wrapped values, so null is passed and
    // they go unused.
    up_WriteFilterTo(p, form, shift, kind, frequency, gain, q, s, n, mirrorFirst < 0 ? nullptr : m);
}

void up_WriteFilterTo(Prm* p, int form, int shift, int kind, int frequency, int gain, int q, const uint16_t* slots,
                      int count, const uint16_t* mirror) {
    int16_t w[5];
    up_CalFilter(p->sampleRate, form, shift, shift, kind, frequency, gain, q, w);
    p->WriteCoefficients(p, count, w, slots);
    if (mirror) p->WriteCoefficients(p, count, w, mirror);
}

DryWetWords up_DryWetWords(const Prm* p, int table, int wet) {
    // The dry amount counts down from 128, so wet 0 gives 128 and wet 127 still gives 1.
    return {up_GetWetCoe(table, 128 - wet, 64, 2), up_GetWetCoe(table, wet, p->extra[0], 2)};
}

void up_WriteTempoDelays(Prm* p, uint32_t base, int noteIndex, const uint16_t (&slots)[4]) {
    uint32_t l[3];
    up_CalTempoDelays(p->sampleRate, p->tempo, p->GetMemorySize(p, 0, 0), p->param[noteIndex], p->param[7],
                      p->param[8], l);
    const uint32_t a[4] = {base + l[2], base + l[0], base + l[2], base + l[1]};
    p->WriteAddresses(p, 4, a, slots);
}

int up_WetByConnection(Prm* p, int value) {
    if (p->connection == 1) {
        p->wetForced = 1;
        return 127;
    }
    p->wetForced = 0;
    return value > 127 ? 127 : value;
}

namespace {
const VariantParams* variantOf(const ModuleParams& params, const Prm* p) {
    return p->variant < params.variantCount ? &params.variants[p->variant] : nullptr;
}
uint16_t resolve(const ModuleParams& params, Prm* p, uint16_t stored, bool extra, int index) {
    // 0xFFFE lies among the markers but is returned as a plain maximum.
    if (stored < kRangeOtherMarker || stored == 0xFFFE) return stored;
    if (params.resolveMarker) return params.resolveMarker(p, stored, extra, index);
    // Without a resolver, 0xFFFC and 0xFFFD become 0.
    return stored == kRangeMemory ? up_MemoryRangeMax(p) : 0;
}
}  // namespace

void up_ParamMapOf(const ModuleParams& params, Prm* p, int request, uint16_t* count, const uint16_t** list) {
    *count = 0;
    *list = nullptr;
    if (request == 0) {
        if (const VariantParams* v = variantOf(params, p)) *count = 16, *list = v->codes;
    } else if (request == 1) {
        *count = params.extraCount;
        *list = params.extraCodes;
    }
}

uint16_t up_ParamRangeOf(const ModuleParams& params, Prm* p, int request, int index) {
    if (request == 0 || request == 1) {
        const VariantParams* v = variantOf(params, p);
        if (!v || index < 0 || index > 15) return 0;
        // Only maxima can hold markers; minima are returned as stored.
        return request == 0 ? resolve(params, p, v->max[index], false, index) : v->min[index];
    }
    if (request == 2 || request == 3) {
        if (index < 0 || index >= params.extraCount) return 0;
        return request == 2 ? resolve(params, p, params.extraMax[index], true, index) : params.extraMin[index];
    }
    return 0;
}

uint16_t up_TypeNumberOf(const ModuleParams& params, Prm* p, int request) {
    const VariantParams* v = variantOf(params, p);
    return request == 0 && v ? v->typeNumber : 0;
}

}  // namespace keff::up
