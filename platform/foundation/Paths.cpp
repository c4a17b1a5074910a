#include "platform/foundation/Paths.h"

#include <cstdlib>
#include <system_error>

namespace nw::foundation {
namespace {

std::filesystem::path envPath(const char* name) {
    const char* v = std::getenv(name);
    return (v && *v) ? std::filesystem::path(v) : std::filesystem::path();
}

}  // namespace

std::filesystem::path homeDirectory() {
    if (auto p = envPath("NOTEWEAVE_HOME"); !p.empty()) return p;
    if (auto p = envPath("XDG_DATA_HOME"); !p.empty()) return p / "noteweave";
    if (auto p = envPath("HOME"); !p.empty()) return p / ".local" / "share" / "noteweave";
    return std::filesystem::path("/tmp") / "noteweave";
}

std::filesystem::path documentsDirectory() { return homeDirectory() / "Documents"; }
std::filesystem::path libraryDirectory() { return homeDirectory() / "Library"; }
std::filesystem::path cachesDirectory() { return libraryDirectory() / "Caches"; }

std::filesystem::path temporaryDirectory() {
    if (auto p = envPath("NOTEWEAVE_HOME"); !p.empty()) return p / "tmp";
    if (auto p = envPath("TMPDIR"); !p.empty()) return p;
    return "/tmp";
}

std::filesystem::path resourceDirectory() {
    if (auto p = envPath("NOTEWEAVE_RESOURCES"); !p.empty()) return p;
    return NW_BUILD_RESOURCE_DIR;
}

bool ensureHomeLayout(std::string* error) {
    for (const auto& dir : {documentsDirectory(), cachesDirectory(), temporaryDirectory()}) {
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        if (ec || !std::filesystem::is_directory(dir)) {
            if (error) *error = dir.string() + ": " + (ec ? ec.message() : std::string("not a folder"));
            return false;
        }
    }
    return true;
}

}  // namespace nw::foundation
