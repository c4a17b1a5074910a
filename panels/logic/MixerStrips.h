// The mixer's strips: one per part in display order, five knobs each, and
// what each knob shows of the part model, how it writes it and the control
// number that carries it. Any thread (pure).
#pragma once

#include <array>
#include <cstdint>

namespace nw::model {
class TrackModel;
}

namespace nw::panels {

inline constexpr std::size_t kMixerPartCount = 8;
inline constexpr std::size_t kMixerKnobCount = 5;

enum class MixerKnob { Volume, Pan, VariationSend, ChorusSend, ReverbSend };

struct MixerKnobRule {
    const char* caption;
    std::uint8_t controlNumber;
    std::int64_t (*read)(const model::TrackModel&);
    void (*write)(model::TrackModel&, std::int64_t);
};

const MixerKnobRule& mixerKnobRule(MixerKnob which);

// The part shown in strip `strip` (0 left) for the common model's part
// order: the part whose display row is `strip`; -1 when none is.
std::int64_t partOfStrip(const std::array<std::int64_t, kMixerPartCount>& rowOfPart, std::int64_t strip);

}  // namespace nw::panels
