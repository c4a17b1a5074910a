// The part panel's fifteen sliders, in their order on the panel (the order
// the main screen's part observer addresses them by): what each shows of the
// part model, how it writes it, and the tone generator's control number that
// carries it (received controllers with that number write the same value
// back, so a held slider names it in its touch notice). The dry level is a
// part parameter, not a controller: it has no number. Any thread (pure).
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace nw::model {
class TrackModel;
}

namespace nw::panels {

inline constexpr std::size_t kPartSliderCount = 15;

struct PartSlider {
    const char* key;      // the part model's key
    const char* caption;  // shown above the slider
    std::optional<std::uint8_t> controlNumber;
    std::int64_t (*read)(const model::TrackModel&);
    void (*write)(model::TrackModel&, std::int64_t);
};

// Slider 0 filter cutoff, 1 resonance, 2 attack, 3 decay, 4 release,
// 5 vibrato rate, 6 vibrato depth, 7 vibrato delay, 8 volume, 9 pan,
// 10 dry level, 11 variation send, 12 chorus send, 13 reverb send,
// 14 portamento time.
const std::array<PartSlider, kPartSliderCount>& partSliders();

// The slider showing a part model key, or none.
std::optional<std::int32_t> partSliderOfKey(const char* key);

}  // namespace nw::panels
