#include "uEffect/up_module.h"

namespace keff::up {

uint16_t up_MemoryRangeMax(Prm* p) {
    if (p->sampleRate == 0 || p->GetMemorySize == nullptr) return 0;
    const uint64_t tenths = static_cast<uint64_t>(p->GetMemorySize(p, 0, 0)) * 10000u / p->sampleRate;
    return tenths > 65535u ? 65535u : static_cast<uint16_t>(tenths);
}

namespace {
const VariantSpec* variantOf(const ModuleSpec& spec, const Prm* p) {
    return p->variant < spec.variantCount ? &spec.variants[p->variant] : nullptr;
}
uint16_t resolve(const ModuleSpec& spec, Prm* p, uint16_t stored, bool extra, int index) {
    if (stored < kRangeOtherMarker || stored == 0xFFFE) return stored;
    if (spec.resolveMarker) return spec.resolveMarker(p, stored, extra, index);
    return stored == kRangeMemory ? up_MemoryRangeMax(p) : 0;
}
}  // namespace

void up_SpecParamMap(const ModuleSpec& spec, Prm* p, int request, uint16_t* count, const uint16_t** list) {
    *count = 0;
    *list = nullptr;
    if (request == 0) {
        if (const VariantSpec* v = variantOf(spec, p)) *count = 16, *list = v->codes;
    } else if (request == 1) {
        *count = spec.extraCount;
        *list = spec.extraCodes;
    }
}

uint16_t up_SpecParamRange(const ModuleSpec& spec, Prm* p, int request, int index) {
    if (request == 0 || request == 1) {
        const VariantSpec* v = variantOf(spec, p);
        if (!v || index < 0 || index > 15) return 0;
        return request == 0 ? resolve(spec, p, v->max[index], false, index) : v->min[index];
    }
    if (request == 2 || request == 3) {
        if (index < 0 || index >= spec.extraCount) return 0;
        return request == 2 ? resolve(spec, p, spec.extraMax[index], true, index) : spec.extraMin[index];
    }
    return 0;
}

uint16_t up_SpecTypeNumber(const ModuleSpec& spec, Prm* p, int request) {
    const VariantSpec* v = variantOf(spec, p);
    return request == 0 && v ? v->typeNumber : 0;
}

}  // namespace keff::up
