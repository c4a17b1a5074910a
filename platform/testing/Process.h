// Test helpers for independent tools: the system python (/usr/bin/python3, not
// whatever python3 comes first on PATH) and running a child process.
#pragma once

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
// reason, for GTEST_SKIP().
std::string missingPythonModules(const std::vector<std::string>& modules);

// Runs a python script (text) with the system python and extra arguments.
ProcessResult runPython(const std::string& script, const std::vector<std::string>& args = {},
                        const std::string& input = {});

}  // namespace nw::testing

// Skips the current test, with the reason, when the system python or one of the
// modules is missing.
#define NW_REQUIRE_PYTHON(...)                                                              \
    do {                                                                                    \
        const std::string nwMissing_ = ::nw::testing::missingPythonModules({__VA_ARGS__}); \
        if (!nwMissing_.empty()) GTEST_SKIP() << nwMissing_;                                \
    } while (0)
