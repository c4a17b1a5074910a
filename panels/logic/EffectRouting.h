// The effect routing page's nine knobs: which effect model value each shows
// and writes. Any thread (pure).
#pragma once

#include <cstdint>

namespace nw::model {
class EffectModel;
}

namespace nw::panels {

enum class RoutingKnob {
    ReturnVariation, ReturnChorus, ReturnReverb,
    VariationPan, ChorusPan, ReverbPan,
    VariationToChorus, VariationToReverb, ChorusToReverb,
};
inline constexpr std::size_t kRoutingKnobCount = 9;

struct RoutingKnobRule {
    const char* caption;
    bool pan;  // shown as L63..C..R63
    std::int64_t (*read)(const model::EffectModel&);
    void (*write)(model::EffectModel&, std::int64_t);
};

const RoutingKnobRule& routingKnobRule(RoutingKnob which);

// The effect model's type index of a block (0 reverb, 1 chorus, 2 variation)
// and its writer.
std::int64_t effectTypeIndex(const model::EffectModel& effects, std::int64_t block);
void setEffectTypeIndex(model::EffectModel& effects, std::int64_t block, std::int64_t typeIndex);
// The number of types in a block's table.
std::int64_t effectTypeCount(std::int64_t block);

}  // namespace nw::panels
