// A song's amplitude envelope for the chord-assist views: one byte per 200
// samples at 44100 Hz, each the mean absolute sample value times the
// amplitude scale (72 on tablets, 13 on phones). The screen makes the bytes;
// the views share them read-only. Any thread (the bytes never change).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace nw::chordassist {

struct WaveformData {
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;
    // Valid bytes: the vector's size, 0 without one.
    std::int64_t count() const { return bytes ? static_cast<std::int64_t>(bytes->size()) : 0; }
    std::uint8_t at(std::int64_t i) const { return (*bytes)[static_cast<std::size_t>(i)]; }
};

// The amplitude scale the bytes were made with on this device class.
double waveformAmplitudeScale();

}  // namespace nw::chordassist
