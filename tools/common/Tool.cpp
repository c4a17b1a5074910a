/*
 * Turns the outcome of a tool's body into one exit status and at most one error line of its own.
 * runTool() answers a help request or calls the body, converts exceptions into failures, and
 * flushes standard output last, since buffered text may only fail to be written then. The
 * reporting helpers return the status they stand for, so a body can return their result directly.
 */
#include "tools/common/Tool.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>

#include "platform/foundation/AtomicFile.h"

namespace nw::tools {
namespace {

void printUsage(const ToolSpec& spec) {
    std::cout << "usage: " << spec.synopsis << "\n";
    // The tests for null and empty come first, because strlen() - 1 on an empty text would index
    // far outside it.
    if (spec.help && *spec.help) std::cout << spec.help << (spec.help[std::strlen(spec.help) - 1] == '\n' ? "" : "\n");
}

// Flushes standard output; false when anything written to it was lost.
bool finishStandardOutput(int* reason) {
    // Cleared so that an error left by earlier work is not given as the reason.
    errno = 0;
    std::cout.flush();
    const bool streamOk = std::cout.good();
    const bool flushed = std::fflush(stdout) == 0;
    *reason = errno;
    return streamOk && flushed && !std::ferror(stdout);
}

}  // namespace

int usageError(const ToolSpec& spec, const std::string& reason) {
    std::cerr << spec.name << ": " << reason << "; usage: " << spec.synopsis << std::endl;
    return kExitUsage;
}

int failure(const ToolSpec& spec, const std::string& line) {
    std::cerr << spec.name << ": " << line << std::endl;
    return kExitFailure;
}

int runTool(const ToolSpec& spec, int argc, char** argv, const std::function<int(const Args&)>& body) {
    // With argc 0 both ends are argv itself, which gives an empty list.
    Args args(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
    int status = kExitFailure;
    try {
        bool help = false;
        for (const auto& a : args) {
            if (a == "--") break;
            help = help || a == "--help" || a == "-h";
        }
        if (help) {
            printUsage(spec);
            status = kExitOk;
        } else {
            status = body(args);
        }
    } catch (const std::bad_alloc&) {
        return failure(spec, "out of memory");
    } catch (const std::exception& e) {
        return failure(spec, std::string("internal error: ") + e.what());
    } catch (...) {
        return failure(spec, "internal error");
    }
    int reason = 0;
    // The flush runs whatever the status, but a body that already failed keeps its status and gets
    // no second error line.
    if (!finishStandardOutput(&reason) && status == kExitOk)
        return failure(spec, std::string("cannot write standard output: ") +
                                 (reason ? std::strerror(reason) : "write error"));
    return status;
}

std::optional<std::vector<std::uint8_t>> readInputFile(const std::string& path, std::string* error) {
    return foundation::readRegularFile(path, error);
}

std::optional<long> parseInteger(const std::string& text, long lo, long hi) {
    // Eighteen digits stay below the limit of a 64-bit long, about 9.2e18, so the sum below cannot
    // overflow there. Leading zeros count towards the length.
    if (text.empty() || text.size() > 18) return std::nullopt;
    long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    if (v < lo || v > hi) return std::nullopt;
    return v;
}

std::string namedCode(const std::string& name, std::uint32_t code) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08X", code);
    return name + " (" + hex + ")";
}

}  // namespace nw::tools
