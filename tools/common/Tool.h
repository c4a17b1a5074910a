// The conventions every command-line program here follows, in one place:
//   --help (or -h) prints the usage on standard output and exits 0;
//   a usage error prints one line, the reason and the synopsis, and exits 2;
//   any other failure prints one line "<tool>: <what failed>: <reason>" on
//   standard error and exits 1;
//   a write error on standard output is a failure (exit 1), also when it only
//   shows at the final flush;
//   nothing thrown leaves main: it becomes a one-line failure.
//
//   int main(int argc, char** argv) {
//       return nw::tools::runTool(kSpec, argc, argv, [](const nw::tools::Args& a) { ... return 0; });
//   }
//
// Main thread only (these programs have no other threads touching stdio).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace nw::tools {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

struct ToolSpec {
    const char* name;      // "nw-style"
    const char* synopsis;  // one line, without "usage: "
    const char* help;      // further lines for --help (may be empty)
};

using Args = std::vector<std::string>;  // the arguments after the program name

// Runs `body` under the conventions above and returns the exit status.
// "--help" or "-h" anywhere before a "--" prints the usage instead.
int runTool(const ToolSpec& spec, int argc, char** argv, const std::function<int(const Args&)>& body);

// "<tool>: <reason>; usage: <synopsis>" on standard error; returns 2.
int usageError(const ToolSpec& spec, const std::string& reason);
// "<tool>: <line>" on standard error; returns 1.
int failure(const ToolSpec& spec, const std::string& line);

// The whole of a regular file, or nullopt with "cannot read PATH: REASON" (the
// OS reason; a directory or a device is refused) in `error`.
std::optional<std::vector<std::uint8_t>> readInputFile(const std::string& path, std::string* error);

// A decimal integer from lo to hi, the whole text; nullopt otherwise (signs,
// spaces, hex and overflow included).
std::optional<long> parseInteger(const std::string& text, long lo, long hi);

// "Name (0x80003412)": a result code with its name.
std::string namedCode(const std::string& name, std::uint32_t code);

}  // namespace nw::tools
