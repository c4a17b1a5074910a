/*
 * Keeps the type, pan, send, return and parameter values of three effect blocks, and answers
 * questions about the built-in effect types. The stored values go through a field table, whose 48
 * parameter rows are generated in a loop over three arrays. Access by block number goes through
 * paramArray, which picks the array. The static functions touch no instance: they look up a type
 * or slot in the built-in tables and turn a null result into -1 or an empty optional.
 */
#include "model/EffectModel.h"

#include "model/ModelCoding.h"

#include <cstdio>

namespace nw::model {
namespace {

// Starting values for slots 1 to 16. They match the built-in defaults of the starting types set in
// fields() (variation 9, chorus 1, reverb 1) except in slot 10, which holds 32, 64 and 40 here and
// 127 there. A change of starting type needs a matching change here.
constexpr std::int64_t kVarDefaults[] = {7, 10, 7, 7, 87, 10, 0, 0, 0, 32, 0, 0, 28, 64, 46, 64};
constexpr std::int64_t kChoDefaults[] = {6, 54, 77, 106, 0, 28, 64, 46, 64, 64, 0, 0, 0, 0, 0, 0};
constexpr std::int64_t kRevDefaults[] = {18, 10, 8, 13, 49, 0, 0, 0, 0, 40, 0, 3, 50, 0, 64, 0};

// Shared lookup of the static functions below; null means a bad block, type or slot. An unnamed
// slot still gives a descriptor, with a null name.
const EffectParamDesc* param(std::int64_t block, std::int64_t typeIndex, std::int64_t paramIndex) {
    const EffectTypeDesc* type = effectType(block, typeIndex);
    if (!type || paramIndex < 0 || paramIndex >= kEffectParamSlots) return nullptr;
    return &type->params[static_cast<std::size_t>(paramIndex)];
}

}  // namespace

const FieldTable<EffectModel>& EffectModel::fields() {
    using M = EffectModel;
    using I = std::int64_t;
    // Built once, on first use. The pushes fix the row order as variation, chorus, reverb: 7 + 16
    // + 3 + 16 + 2 + 16 = 60 rows.
    static const FieldTable<M> table = [] {
        constexpr Write D = Write::UnlessDefault;
        FieldTable<M> t{
            field("efxReturnVar", "CODE_KEY_EFX_RTN_VAR", D, &M::efxReturnVar_, I{64}),
            field("efxReturnCho", "CODE_KEY_EFX_RTN_CHO", D, &M::efxReturnCho_, I{64}),
            field("efxReturnRev", "CODE_KEY_EFX_RTN_REV", D, &M::efxReturnRev_, I{64}),
            field("efxVarTypeIndex", "CODE_KEY_EFX_VAR_TYPE", D, &M::efxVarTypeIndex_, I{9}),
            field("efxVarPan", "CODE_KEY_EFX_VAR_PAN", D, &M::efxVarPan_, I{64}),
            field("efxVarToCho", "CODE_KEY_EFX_VAR_TOCHO", D, &M::efxVarToCho_, I{0}),
            field("efxVarToRev", "CODE_KEY_EFX_VAR_TOREV", D, &M::efxVarToRev_, I{0}),
        };
        auto params = [&t](const char* block, const char* keyBlock, I(M::*array)[kEffectParamSlots],
                           const I* defaults) {
            for (int i = 0; i < kEffectParamSlots; ++i) {
                char name[32], key[40];
                // Names count from 1, so i = 0 gives "efxVarParam1" and "CODE_KEY_EFX_VAR_PRM1".
                // The name has to equal the key path that setValue and the generated setters pass
                // to assign.
                std::snprintf(name, sizeof name, "efx%sParam%d", block, i + 1);
                std::snprintf(key, sizeof key, "CODE_KEY_EFX_%s_PRM%d", keyBlock, i + 1);
                // The accessor captures array and i by value because it outlives this loop.
                t.push_back(Field<M>{name, key, D,
                                     Member<M, I>{[array, i](M& m) -> I& { return (m.*array)[i]; }, defaults[i]}});
            }
        };
        params("Var", "VAR", &M::varParams_, kVarDefaults);
        t.push_back(field("efxChoTypeIndex", "CODE_KEY_EFX_CHO_TYPE", D, &M::efxChoTypeIndex_, I{1}));
        t.push_back(field("efxChoPan", "CODE_KEY_EFX_CHO_PAN", D, &M::efxChoPan_, I{64}));
        t.push_back(field("efxChoToRev", "CODE_KEY_EFX_CHO_TOREV", D, &M::efxChoToRev_, I{0}));
        params("Cho", "CHO", &M::choParams_, kChoDefaults);
        t.push_back(field("efxRevTypeIndex", "CODE_KEY_EFX_REV_TYPE", D, &M::efxRevTypeIndex_, I{1}));
        t.push_back(field("efxRevPan", "CODE_KEY_EFX_REV_PAN", D, &M::efxRevPan_, I{64}));
        params("Rev", "REV", &M::revParams_, kRevDefaults);
        return t;
    }();
    return table;
}

EffectModel::EffectModel() { Fields::initialise(*this, fields()); }

void EffectModel::encodeWithCoder(foundation::KeyedArchiver& coder) const { Coding::encode(*this, coder, fields()); }

void EffectModel::initWithCoder(foundation::KeyedUnarchiver& coder) { Coding::decode(*this, coder, fields()); }

void EffectModel::copyModel(EffectModel& target) const { Fields::copy(*this, target, fields(), allFields); }

void EffectModel::clear() { Fields::reset(*this, fields(), allFields); }

std::int64_t* EffectModel::paramArray(std::int64_t block) {
    switch (block) {
        case kEffectBlockReverb: return revParams_;
        case kEffectBlockChorus: return choParams_;
        case kEffectBlockVariation: return varParams_;
        default: return nullptr;
    }
}

std::int64_t EffectModel::valueOfParameterAtIndex(std::int64_t index, std::int64_t block) const {
    // The cast only lets const code share paramArray; nothing is written through the pointer.
    const std::int64_t* array = const_cast<EffectModel*>(this)->paramArray(block);
    if (!array || index < 0 || index >= kEffectParamSlots) return 0;
    return array[index];
}

void EffectModel::setValue(std::int64_t value, std::int64_t index, std::int64_t block) {
    std::int64_t* array = paramArray(block);
    // This test must come before blockNames is indexed: a non-null array proves that block is one
    // of the three known ones.
    if (!array || index < 0 || index >= kEffectParamSlots) return;
    // Indexed by block number, so the order relies on reverb, chorus and variation being 0, 1 and
    // 2.
    static const char* const blockNames[] = {"Rev", "Cho", "Var"};
    char keyPath[32];
    std::snprintf(keyPath, sizeof keyPath, "efx%sParam%d", blockNames[block], static_cast<int>(index) + 1);
    // The value is stored without a check against the current type's range. Index 4 of the reverb
    // block is assigned as "efxRevParam5".
    assign(array[index], value, keyPath);
}

std::int64_t EffectModel::typeMsbLsbFromEffectBlock(std::int64_t block, std::int64_t typeIndex) {
    const EffectTypeDesc* type = effectType(block, typeIndex);
    // -1 cannot be mistaken for a type, since "No Effect" has number 0.
    return type ? type->typeNumber : -1;
}

std::optional<std::string> EffectModel::typeNameStringFromEffectBlock(std::int64_t block, std::int64_t typeIndex) {
    const EffectTypeDesc* type = effectType(block, typeIndex);
    if (!type) return std::nullopt;
    return type->name;
}

std::optional<std::string> EffectModel::paramNameStringFromEffectBlock(std::int64_t block, std::int64_t typeIndex,
                                                        std::int64_t paramIndex) {
    const EffectParamDesc* p = param(block, typeIndex, paramIndex);
    // An unnamed slot and a bad index look the same to the caller; the count and index functions
    // below build on that.
    if (!p || !p->name) return std::nullopt;
    return std::string(p->name);
}

std::int64_t EffectModel::minimumValueFromEffectBlock(std::int64_t block, std::int64_t typeIndex, std::int64_t paramIndex) {
    const EffectParamDesc* p = param(block, typeIndex, paramIndex);
    // An unnamed slot is not an error here: it returns its held value, such as 127 for slot 10 of
    // a real type.
    return p ? p->minimum : -1;
}

std::int64_t EffectModel::maximumValueFromEffectBlock(std::int64_t block, std::int64_t typeIndex, std::int64_t paramIndex) {
    const EffectParamDesc* p = param(block, typeIndex, paramIndex);
    return p ? p->maximum : -1;
}

std::int64_t EffectModel::defaultValueFromEffectBlock(std::int64_t block, std::int64_t typeIndex, std::int64_t paramIndex) {
    const EffectParamDesc* p = param(block, typeIndex, paramIndex);
    return p ? p->defaultValue : -1;
}

std::int64_t EffectModel::paramCountFromEffectBlock(std::int64_t block, std::int64_t typeIndex) {
    std::int64_t count = 0;
    for (std::int64_t i = 0; i < kEffectParamSlots; ++i)
        if (paramNameStringFromEffectBlock(block, typeIndex, i)) ++count;
    return count;
}

// Turns a position among the named slots into a slot index. Variation type 9 names slots 1 to 6
// and 13 to 16, so viewIndex 6 skips the gap and returns 12. A negative or too large viewIndex
// matches nothing.
std::int64_t EffectModel::paramIndexFromEffectBlock(std::int64_t block, std::int64_t typeIndex, std::int64_t viewIndex) {
    std::int64_t n = 0;
    for (std::int64_t i = 0; i < kEffectParamSlots; ++i) {
        if (!paramNameStringFromEffectBlock(block, typeIndex, i)) continue;
        if (n == viewIndex) return i;
        ++n;
    }
    return -1;
}

std::optional<std::string> EffectModel::paramValueStringFromEffectBlock(std::int64_t block, std::int64_t typeIndex,
                                                         std::int64_t paramIndex, std::int64_t value) {
    const EffectParamDesc* p = param(block, typeIndex, paramIndex);
    if (!p) return std::nullopt;
    // Only the delay times have a maximum this high (3550 or 7150), so the range itself selects
    // the format: 2500 becomes "250.0ms".
    if (p->maximum > 1000) {
        // Delay times in units of 0.1 ms, formatted in single precision.
        char text[32];
        std::snprintf(text, sizeof text, "%.1fms", static_cast<double>(static_cast<float>(value) / 10.0f));
        return std::string(text);
    }
    // The texts are indexed by the raw value, not by its distance from the minimum.
    if (p->valueNames && value >= 0 && static_cast<std::size_t>(value) < p->valueNames->texts.size())
        return p->valueNames->texts[static_cast<std::size_t>(value)];
    return std::nullopt;
}

std::int64_t EffectModel::delayTimeFromIndex(std::int64_t index, std::int64_t tempo) { return tempoDelayTime(index, tempo); }

}  // namespace nw::model
