// Test helpers for independent tools: the system python (/usr/bin/python3, not
// whatever python3 comes first on PATH) and running a child process.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nw::testing {

struct ProcessResult {
    int exitCode = -1;       // -1 when the process could not be started or was killed
    std::string out;         // standard output
    std::string err;         // standard error
};

// Runs argv[0] with the given arguments (no shell), feeding `input` to its
// standard input, and collects its output.
ProcessResult runProcess(const std::vector<std::string>& argv, const std::string& input = {});

// Path of the system interpreter, or empty when it is missing.
std::string systemPython();

// Empty when the system python can import every module named; otherwise the
// reason (for NW_REQUIRE_AVAILABLE below).
std::string missingPythonModules(const std::vector<std::string>& modules);

// Runs a python script (text) with the system python and extra arguments.
ProcessResult runPython(const std::string& script, const std::vector<std::string>& args = {},
                        const std::string& input = {});

// Empty when `program` is found on PATH (or is an executable path); otherwise
// the reason, naming the Debian package that brings it when one is given.
std::string missingProgram(const std::string& program, const std::string& package = {});
// Empty when `path` exists; otherwise the reason, naming the package.
std::string missingFile(const std::string& path, const std::string& package = {});

// sox stat's RMS amplitude of the sound file at `path` over its whole length,
// after `effects` (say {"remix", "1"} for the first channel). A sox that
// fails or prints no figure fails the calling test and answers -1.
double soxRmsAmplitude(const std::string& path, const std::vector<std::string>& effects = {});

// Renders a MIDI file with fluidsynth (-ni -F, 44.1 kHz) and the SoundFont
// `font` into `wav` and answers sox stat's RMS amplitude of it. A fluidsynth
// that fails or says "error", or a sox without the figure, fails the calling
// test and answers -1.
double fluidsynthRenderedRms(const std::string& font, const std::string& mid, const std::string& wav);

// True when the CI variable is set (to anything but an empty value).
bool underCi();

}  // namespace nw::testing

// A test that needs an independent tool, module or data file says so with
// NW_REQUIRE_AVAILABLE(reason), where reason is empty when everything is
// there. Outside CI a missing one skips the test with the reason; under CI
// (CI set) it fails the test, so a CI run cannot pass by skipping. Usable in a
// test body or in SetUp. Conditions that a CI machine may lack by design (a
// running Avahi daemon, root) are not for this macro: they stay GTEST_SKIP.
#define NW_REQUIRE_AVAILABLE(reason)                                                       \
    do {                                                                                   \
        const std::string nwMissing_ = (reason);                                           \
        if (!nwMissing_.empty()) {                                                         \
            if (::nw::testing::underCi()) FAIL() << nwMissing_ << " (CI is set, so this fails)"; \
            GTEST_SKIP() << nwMissing_;                                                    \
        }                                                                                  \
    } while (0)

// The system python and the modules named (none: the interpreter alone).
#define NW_REQUIRE_PYTHON(...) NW_REQUIRE_AVAILABLE(::nw::testing::missingPythonModules({__VA_ARGS__}))
// A program on PATH, e.g. NW_REQUIRE_PROGRAM("fluidsynth", "fluidsynth").
#define NW_REQUIRE_PROGRAM(program, package) NW_REQUIRE_AVAILABLE(::nw::testing::missingProgram(program, package))
// A data file, e.g. a SoundFont from its package.
#define NW_REQUIRE_FILE(path, package) NW_REQUIRE_AVAILABLE(::nw::testing::missingFile(path, package))
