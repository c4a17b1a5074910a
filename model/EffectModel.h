// EffectModel: one project's settings of the tone generator's three system
// effect blocks (reverb, chorus, variation): type, pan, return level, sends
// and 16 parameters each; and, as class functions, every answer about the
// built-in type and parameter tables the effect screens need.
#pragma once

#include "model/EffectTables.h"
#include "model/Model.h"
#include "model/ModelFields.h"

#include <optional>

namespace nw::model {

// The parameter properties efx<Block>Param1..16, kept in arrays.
#define NW_EFFECT_PARAM(Block, array, n)                                                        \
public:                                                                                         \
    std::int64_t efx##Block##Param##n() const { return array[n - 1]; }                          \
    void setEfx##Block##Param##n(std::int64_t value) { assign(array[n - 1], value, "efx" #Block "Param" #n); }

class EffectModel : public Model {
public:
    EffectModel();
    ModelClass modelClass() const override { return ModelClass::EffectModel; }

    std::string archiveClassName() const override { return "EffectModel"; }
    void encodeWithCoder(foundation::KeyedArchiver& coder) const override;
    void initWithCoder(foundation::KeyedUnarchiver& coder) override;

    void copyModel(EffectModel& target) const;  // all 60 values, in table order
    void clear();                               // every default, through the setters

    // Parameter index 0..15 of a block; 0 (and no change) for anything else.
    std::int64_t valueOfParameterAtIndex(std::int64_t index, std::int64_t block) const;
    void setValue(std::int64_t value, std::int64_t index, std::int64_t block);

    static const FieldTable<EffectModel>& fields();

    // The built-in tables. A bad block, type or parameter index gives -1 for
    // numbers and nothing for texts.
    static std::int64_t typeMsbLsbFromEffectBlock(std::int64_t block, std::int64_t typeIndex);
    static std::optional<std::string> typeNameStringFromEffectBlock(std::int64_t block, std::int64_t typeIndex);
    static std::optional<std::string> paramNameStringFromEffectBlock(std::int64_t block, std::int64_t typeIndex, std::int64_t paramIndex);
    static std::int64_t minimumValueFromEffectBlock(std::int64_t block, std::int64_t typeIndex, std::int64_t paramIndex);
    static std::int64_t maximumValueFromEffectBlock(std::int64_t block, std::int64_t typeIndex, std::int64_t paramIndex);
    static std::int64_t defaultValueFromEffectBlock(std::int64_t block, std::int64_t typeIndex, std::int64_t paramIndex);
    // The number of named slots (0..16), and the slot of the n-th named one (-1).
    static std::int64_t paramCountFromEffectBlock(std::int64_t block, std::int64_t typeIndex);
    static std::int64_t paramIndexFromEffectBlock(std::int64_t block, std::int64_t typeIndex, std::int64_t viewIndex);
    // The text shown for a value; nothing when the number itself is shown.
    static std::optional<std::string> paramValueStringFromEffectBlock(std::int64_t block, std::int64_t typeIndex,
                                                       std::int64_t paramIndex, std::int64_t value);
    // A tempo-synced delay in units of 0.1 ms; 0 for an index outside 0..11.
    static std::int64_t delayTimeFromIndex(std::int64_t index, std::int64_t tempo);

    NW_MODEL_PROPERTY(std::int64_t, efxReturnVar, EfxReturnVar)
    NW_MODEL_PROPERTY(std::int64_t, efxReturnCho, EfxReturnCho)
    NW_MODEL_PROPERTY(std::int64_t, efxReturnRev, EfxReturnRev)
    NW_MODEL_PROPERTY(std::int64_t, efxVarTypeIndex, EfxVarTypeIndex)
    NW_MODEL_PROPERTY(std::int64_t, efxVarPan, EfxVarPan)
    NW_MODEL_PROPERTY(std::int64_t, efxVarToCho, EfxVarToCho)
    NW_MODEL_PROPERTY(std::int64_t, efxVarToRev, EfxVarToRev)
    NW_MODEL_PROPERTY(std::int64_t, efxChoTypeIndex, EfxChoTypeIndex)
    NW_MODEL_PROPERTY(std::int64_t, efxChoPan, EfxChoPan)
    NW_MODEL_PROPERTY(std::int64_t, efxChoToRev, EfxChoToRev)
    NW_MODEL_PROPERTY(std::int64_t, efxRevTypeIndex, EfxRevTypeIndex)
    NW_MODEL_PROPERTY(std::int64_t, efxRevPan, EfxRevPan)
    NW_EFFECT_PARAM(Var, varParams_, 1)
    NW_EFFECT_PARAM(Var, varParams_, 2)
    NW_EFFECT_PARAM(Var, varParams_, 3)
    NW_EFFECT_PARAM(Var, varParams_, 4)
    NW_EFFECT_PARAM(Var, varParams_, 5)
    NW_EFFECT_PARAM(Var, varParams_, 6)
    NW_EFFECT_PARAM(Var, varParams_, 7)
    NW_EFFECT_PARAM(Var, varParams_, 8)
    NW_EFFECT_PARAM(Var, varParams_, 9)
    NW_EFFECT_PARAM(Var, varParams_, 10)
    NW_EFFECT_PARAM(Var, varParams_, 11)
    NW_EFFECT_PARAM(Var, varParams_, 12)
    NW_EFFECT_PARAM(Var, varParams_, 13)
    NW_EFFECT_PARAM(Var, varParams_, 14)
    NW_EFFECT_PARAM(Var, varParams_, 15)
    NW_EFFECT_PARAM(Var, varParams_, 16)
    NW_EFFECT_PARAM(Cho, choParams_, 1)
    NW_EFFECT_PARAM(Cho, choParams_, 2)
    NW_EFFECT_PARAM(Cho, choParams_, 3)
    NW_EFFECT_PARAM(Cho, choParams_, 4)
    NW_EFFECT_PARAM(Cho, choParams_, 5)
    NW_EFFECT_PARAM(Cho, choParams_, 6)
    NW_EFFECT_PARAM(Cho, choParams_, 7)
    NW_EFFECT_PARAM(Cho, choParams_, 8)
    NW_EFFECT_PARAM(Cho, choParams_, 9)
    NW_EFFECT_PARAM(Cho, choParams_, 10)
    NW_EFFECT_PARAM(Cho, choParams_, 11)
    NW_EFFECT_PARAM(Cho, choParams_, 12)
    NW_EFFECT_PARAM(Cho, choParams_, 13)
    NW_EFFECT_PARAM(Cho, choParams_, 14)
    NW_EFFECT_PARAM(Cho, choParams_, 15)
    NW_EFFECT_PARAM(Cho, choParams_, 16)
    NW_EFFECT_PARAM(Rev, revParams_, 1)
    NW_EFFECT_PARAM(Rev, revParams_, 2)
    NW_EFFECT_PARAM(Rev, revParams_, 3)
    NW_EFFECT_PARAM(Rev, revParams_, 4)
    NW_EFFECT_PARAM(Rev, revParams_, 5)
    NW_EFFECT_PARAM(Rev, revParams_, 6)
    NW_EFFECT_PARAM(Rev, revParams_, 7)
    NW_EFFECT_PARAM(Rev, revParams_, 8)
    NW_EFFECT_PARAM(Rev, revParams_, 9)
    NW_EFFECT_PARAM(Rev, revParams_, 10)
    NW_EFFECT_PARAM(Rev, revParams_, 11)
    NW_EFFECT_PARAM(Rev, revParams_, 12)
    NW_EFFECT_PARAM(Rev, revParams_, 13)
    NW_EFFECT_PARAM(Rev, revParams_, 14)
    NW_EFFECT_PARAM(Rev, revParams_, 15)
    NW_EFFECT_PARAM(Rev, revParams_, 16)

private:
    std::int64_t* paramArray(std::int64_t block);
    std::int64_t varParams_[kEffectParamSlots]{};
    std::int64_t choParams_[kEffectParamSlots]{};
    std::int64_t revParams_[kEffectParamSlots]{};
};

#undef NW_EFFECT_PARAM

}  // namespace nw::model
