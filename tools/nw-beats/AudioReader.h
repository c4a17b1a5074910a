// The audio reader of the analysis harnesses: decodes a sound file
// (libsndfile), mixes it to mono and resamples it to 44100 Hz
// (libsamplerate), handing the samples on in chunks as it goes.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace nwtools {

inline constexpr int kReaderRate = 44100;

using MonoSink = std::function<void(const float* samples, std::size_t count)>;

// False with the reason when the file cannot be opened or decoded: one line,
// "not readable audio" for a file libsndfile cannot read (its decoders' own
// notes are muted, so the caller's main thread only). What the sink throws
// passes through.
bool streamMono(const std::string& path, const MonoSink& sink, std::string& reason);

}  // namespace nwtools
