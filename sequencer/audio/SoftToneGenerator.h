// The engine's handle on the tone generator: reads the wave table whole
// ("Downloaded.tbl" of the installed voices when it exists, else the
// bundle's "Noteweave.tbl"), prepares it in place and creates one core over
// it. Every call answers the core's status, or kNoToneGenerator without a core.
//
// Threads: construction and destruction on the main thread while the graph
// is stopped; the rest on the render thread (and reset() on the main thread
// after the graph stopped).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "sources_softsynth/KsynIF.h"

namespace nw::sequencer {

inline constexpr std::uint32_t kNoToneGenerator = 0x80000004u;

struct ToneGeneratorFactory {
    // Where installed voices keep their wave data; the app gives
    // AppPurchaseManager's downloadedWaveDataFilePath.
    std::function<std::filesystem::path()> downloadedWaveDataFilePath;
    std::function<std::uint32_t(std::uint8_t*, std::size_t, TgWaveConfig*)> prepare = PrepareWaveTable;
    std::function<CKsynIF*(const TgWaveConfig*)> create = CreateTgCore;
};

class SoftToneGenerator {
public:
    SoftToneGenerator(float sampleRate, const ToneGeneratorFactory& factory);
    ~SoftToneGenerator();
    SoftToneGenerator(const SoftToneGenerator&) = delete;
    SoftToneGenerator& operator=(const SoftToneGenerator&) = delete;

    bool hasCore() const { return core_ != nullptr; }
    // The file the wave data came from (empty when none was read).
    const std::filesystem::path& waveDataPath() const { return path_; }

    std::uint32_t setSampleRate(float rate);
    std::uint32_t reset();
    std::uint32_t process(float* left, float* right, std::int32_t frames);
    std::uint32_t processMidiMessage(const std::uint8_t* bytes, std::uint64_t length);
    // The core's parameters have no sub-index; `sub` is kept for callers.
    std::uint32_t setParameterAtIndex(std::int32_t index, std::int32_t sub, float value);
    std::uint32_t getParameterAtIndex(std::int32_t index, std::int32_t sub, float* value);
    std::uint32_t setAdditionalDataAtIndex(std::int32_t kind, void* data, std::uint64_t size);
    std::uint32_t getAdditionalDataAtIndex(std::int32_t kind, void* data, std::uint64_t size);

private:
    std::vector<std::uint8_t> voiceData_;  // the core works on these bytes in place
    std::unique_ptr<CKsynIF> core_;
    std::filesystem::path path_;
};

}  // namespace nw::sequencer
