/*
 * Connects the routing knobs and the effect type choice to the effect model's accessors. Knobs go
 * through a table of captions and function pointers, while types go through a switch on the block
 * number. Nothing is cached here: each read or write goes straight to the model passed in.
 */
#include "panels/logic/EffectRouting.h"

#include "model/EffectModel.h"

namespace nw::panels {

namespace {

using E = model::EffectModel;

}  // namespace

// The enum value is the row index, so the rows must stay in the order of RoutingKnob; a row moved
// alone would make a knob drive another value. The lambdas capture nothing, which lets them
// convert to plain function pointers, and the static table keeps the returned reference valid
// after the call.
const RoutingKnobRule& routingKnobRule(RoutingKnob which) {
    static const RoutingKnobRule rules[kRoutingKnobCount] = {
        {"VAR RETURN", false, [](const E& e) { return e.efxReturnVar(); },
         [](E& e, std::int64_t v) { e.setEfxReturnVar(v); }},
        {"CHO RETURN", false, [](const E& e) { return e.efxReturnCho(); },
         [](E& e, std::int64_t v) { e.setEfxReturnCho(v); }},
        {"REV RETURN", false, [](const E& e) { return e.efxReturnRev(); },
         [](E& e, std::int64_t v) { e.setEfxReturnRev(v); }},
        {"VAR PAN", true, [](const E& e) { return e.efxVarPan(); }, [](E& e, std::int64_t v) { e.setEfxVarPan(v); }},
        {"CHO PAN", true, [](const E& e) { return e.efxChoPan(); }, [](E& e, std::int64_t v) { e.setEfxChoPan(v); }},
        {"REV PAN", true, [](const E& e) { return e.efxRevPan(); }, [](E& e, std::int64_t v) { e.setEfxRevPan(v); }},
        {"VAR TO CHO", false, [](const E& e) { return e.efxVarToCho(); },
         [](E& e, std::int64_t v) { e.setEfxVarToCho(v); }},
        {"VAR TO REV", false, [](const E& e) { return e.efxVarToRev(); },
         [](E& e, std::int64_t v) { e.setEfxVarToRev(v); }},
        {"CHO TO REV", false, [](const E& e) { return e.efxChoToRev(); },
         [](E& e, std::int64_t v) { e.setEfxChoToRev(v); }},
    };
    return rules[static_cast<std::size_t>(which)];
}

// An unknown block gives -1, while setEffectTypeIndex ignores one without touching the model.
std::int64_t effectTypeIndex(const model::EffectModel& effects, std::int64_t block) {
    switch (block) {
        case model::kEffectBlockReverb: return effects.efxRevTypeIndex();
        case model::kEffectBlockChorus: return effects.efxChoTypeIndex();
        case model::kEffectBlockVariation: return effects.efxVarTypeIndex();
        default: return -1;
    }
}

void setEffectTypeIndex(model::EffectModel& effects, std::int64_t block, std::int64_t typeIndex) {
    switch (block) {
        case model::kEffectBlockReverb: effects.setEfxRevTypeIndex(typeIndex); break;
        case model::kEffectBlockChorus: effects.setEfxChoTypeIndex(typeIndex); break;
        case model::kEffectBlockVariation: effects.setEfxVarTypeIndex(typeIndex); break;
        default: break;
    }
}

// Counts by asking for type 0, 1, 2 and so on until the lookup turns negative: if 0 to 4 are found
// and 5 is not, the count is 5. This needs a table without holes, and each call walks it again.
std::int64_t effectTypeCount(std::int64_t block) {
    std::int64_t n = 0;
    while (model::EffectModel::typeMsbLsbFromEffectBlock(block, n) >= 0) ++n;
    return n;
}

}  // namespace nw::panels
