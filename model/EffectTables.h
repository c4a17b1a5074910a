// The built-in, read-only tables of the tone generator's three effect blocks:
// for each block the effect types the user can choose, for each type its name,
// its type number (MSB x 256 + LSB) and 16 parameter slots, for each slot its
// name, range, default and the texts shown for its values; and the note
// lengths of the tempo-synced delay. Built once on first use; read-only after.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace nw::model {

enum EffectBlock : std::int64_t { kEffectBlockReverb = 0, kEffectBlockChorus = 1, kEffectBlockVariation = 2 };

inline constexpr int kEffectParamSlots = 16;

struct ValueNameTable {
    std::vector<std::string> texts;  // the text of value v is texts[v]
};

struct EffectParamDesc {
    const char* name = nullptr;  // nullptr for an unnamed slot
    std::int64_t defaultValue = 0;
    std::int64_t minimum = 0;
    std::int64_t maximum = 0;
    const ValueNameTable* valueNames = nullptr;
};

struct EffectTypeDesc {
    std::string name;
    std::int64_t typeNumber = 0;  // MSB x 256 + LSB
    std::array<EffectParamDesc, kEffectParamSlots> params;
};

// The types of one block in index order; empty for a block outside 0..2.
std::span<const EffectTypeDesc> effectTypes(std::int64_t block);
// One type, or nullptr for a bad block or type index.
const EffectTypeDesc* effectType(std::int64_t block, std::int64_t typeIndex);

// The note length of a tempo-delay index 0..11 in beats; -1.0 outside.
double tempoDelayBeats(std::int64_t index);
// The delay of a tempo-delay index at a tempo in beats per minute, in units of
// 0.1 ms, truncated; 0 for an index outside 0..11 or a tempo that is not positive.
std::int64_t tempoDelayTime(std::int64_t index, std::int64_t tempo);

// The value-name tables, by the names the parameter table gives them.
namespace effect_texts {
const ValueNameTable& reverbTime();
const ValueNameTable& delay();
const ValueNameTable& frequency();
const ValueNameTable& balance();
const ValueNameTable& feedback();
const ValueNameTable& chorusFeedback();
const ValueNameTable& lfoFrequency();
const ValueNameTable& depth();
const ValueNameTable& delayOffset();
const ValueNameTable& gain();
const ValueNameTable& inputMode();
const ValueNameTable& phase();
const ValueNameTable& noteLength();
const ValueNameTable& tenths();
const ValueNameTable& level();
const ValueNameTable& inputSelect();
const ValueNameTable& erType();
const ValueNameTable& roomSize();
const ValueNameTable& gateType();
const ValueNameTable& ampType();
}  // namespace effect_texts

}  // namespace nw::model
