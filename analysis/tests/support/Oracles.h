// Independent tools for the analysis tests (system python with mido,
// fluidsynth with the General MIDI SoundFont, aubio's beat tracker). A
// missing tool skips the test with the reason, except under CI (CI set),
// where it fails.
#pragma once

#include <gtest/gtest.h>

#include "platform/testing/Process.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace nw::analysis::testing {

inline const char* kSoundFont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";

// Empty when every program is found on PATH (or as a file) and python has
// the modules; otherwise the reason.
std::string missingOracles(const std::vector<std::string>& programs, const std::vector<std::string>& pythonModules,
                           const std::vector<std::string>& files = {});

// A fresh temporary folder, removed by the destructor.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string path(const std::string& name) const { return dir_ + "/" + name; }

private:
    std::string dir_;
};

// Mono samples of a sound file (channels averaged), and its rate.
std::vector<float> readMono(const std::string& path, int* rate);

// Beat F-measure with a +-tolerance window: each reference beat matches at
// most one detected beat.
double fMeasure(const std::vector<double>& detected, const std::vector<double>& reference, double tolerance);

std::vector<double> parseTimes(const std::string& text);

}  // namespace nw::analysis::testing

#define NW_REQUIRE_ORACLES(...) NW_REQUIRE_AVAILABLE(::nw::analysis::testing::missingOracles(__VA_ARGS__))
