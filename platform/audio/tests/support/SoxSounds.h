// Sounds for tests, made by sox in a folder of the test's own that goes away
// with it, and the bytes of a file. The caller checks that sox is there
// (NW_REQUIRE_PROGRAM) first.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace nw::platform::audio::test {

std::vector<std::uint8_t> readBytes(const std::filesystem::path& path);

// True when this sox writes MP3 (it needs libsox-fmt-mp3).
bool soxWritesMp3();

class SoxSounds {
public:
    // A fresh folder named after the running test.
    SoxSounds();
    ~SoxSounds();
    SoxSounds(const SoxSounds&) = delete;
    SoxSounds& operator=(const SoxSounds&) = delete;

    const std::filesystem::path& dir() const { return dir_; }
    // `args`: the output's options, then from "synth" on the effects, as in
    // `sox -n <options> <dir>/<name> synth ...`. A sox failure fails the test.
    std::filesystem::path make(const std::string& name, const std::vector<std::string>& args) const;

private:
    std::filesystem::path dir_;
};

}  // namespace nw::platform::audio::test
