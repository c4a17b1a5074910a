/*
 * Reads a wave table into one byte vector, has the factory fill a TgWaveConfig from it and builds
 * a single core on that config. When a step fails the constructor still returns normally and core_
 * stays null, which the forwarding methods test before they touch the core. Those methods pass the
 * core's status back unchanged; the ones taking a 64-bit length first check that it fits the
 * core's int.
 */
#include "sequencer/audio/SoftToneGenerator.h"

#include <fstream>
#include <limits>
#include <system_error>

#include "platform/foundation/Paths.h"

namespace nw::sequencer {
namespace {

// On failure `out` may already be resized or partly filled, so the caller clears it.
bool readWhole(const std::filesystem::path& path, std::vector<std::uint8_t>& out) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    const auto size = in.tellg();
    // tellg() answers -1 on failure, so this one test turns away both that and an empty file.
    if (size <= 0) return false;
    out.resize(static_cast<std::size_t>(size));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(out.data()), size);
    return static_cast<bool>(in);
}

// Compared in 64 bits, before the narrowing cast: 2147483647 passes, 2147483648 does not.
constexpr bool fitsInt(std::uint64_t v) { return v <= static_cast<std::uint64_t>(std::numeric_limits<int>::max()); }

}  // namespace

SoftToneGenerator::SoftToneGenerator(float sampleRate, const ToneGeneratorFactory& factory) {
    std::filesystem::path path;
    std::error_code ec;
    if (factory.downloadedWaveDataFilePath) {
        const auto downloaded = factory.downloadedWaveDataFilePath();
        // Existence alone decides: a downloaded file that exists but cannot be read is not
        // replaced by the bundle's.
        if (!downloaded.empty() && std::filesystem::exists(downloaded, ec)) path = downloaded;
    }
    if (path.empty()) path = foundation::resourceDirectory() / "Noteweave.tbl";
    if (!readWhole(path, voiceData_)) {
        voiceData_.clear();
        return;
    }
    // Set before preparation, so waveDataPath() can name a file while hasCore() is false.
    path_ = path;
    TgWaveConfig config;
    if (!factory.prepare || factory.prepare(voiceData_.data(), voiceData_.size(), &config) != 0) return;
    if (factory.create) core_.reset(factory.create(&config));
    if (core_) core_->SetSampleRate(sampleRate);
}

SoftToneGenerator::~SoftToneGenerator() {
    core_.reset();  // before the wave data it reads
}

std::uint32_t SoftToneGenerator::setSampleRate(float rate) { return core_ ? core_->SetSampleRate(rate) : kNoToneGenerator; }

std::uint32_t SoftToneGenerator::reset() { return core_ ? core_->Reset() : kNoToneGenerator; }

std::uint32_t SoftToneGenerator::process(float* left, float* right, std::int32_t frames) {
    if (!core_) return kNoToneGenerator;
    float* out[2] = {left, right};
    return core_->Process(out, frames);
}

std::uint32_t SoftToneGenerator::processMidiMessage(const std::uint8_t* bytes, std::uint64_t length) {
    if (!core_) return kNoToneGenerator;
    // Tested after the core, so without one even an oversized length answers kNoToneGenerator.
    if (!fitsInt(length)) return kKsynBadArgument;
    return core_->MidiIn(bytes, static_cast<int>(length));
}

std::uint32_t SoftToneGenerator::setParameterAtIndex(std::int32_t index, std::int32_t, float value) {
    return core_ ? core_->SetParameter(index, value) : kNoToneGenerator;
}

std::uint32_t SoftToneGenerator::getParameterAtIndex(std::int32_t index, std::int32_t, float* value) {
    return core_ ? core_->GetParameter(index, value) : kNoToneGenerator;
}

std::uint32_t SoftToneGenerator::setAdditionalDataAtIndex(std::int32_t kind, void* data, std::uint64_t size) {
    if (!core_) return kNoToneGenerator;
    if (!fitsInt(size)) return kKsynBadArgument;
    return core_->SetAdditionalData(kind, data, static_cast<int>(size));
}

std::uint32_t SoftToneGenerator::getAdditionalDataAtIndex(std::int32_t kind, void* data, std::uint64_t size) {
    if (!core_) return kNoToneGenerator;
    if (!fitsInt(size)) return kKsynBadArgument;
    return core_->GetAdditionalData(kind, data, static_cast<int>(size));
}

}  // namespace nw::sequencer
