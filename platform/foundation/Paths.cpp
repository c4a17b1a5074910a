#include "platform/foundation/Paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>
#include <vector>

namespace nw::foundation {
namespace {

std::filesystem::path envPath(const char* name) {
    const char* v = std::getenv(name);
    return (v && *v) ? std::filesystem::path(v) : std::filesystem::path();
}

// The user's home folder from the password database, empty when the user has
// no entry (or an entry without an absolute home).
std::filesystem::path passwordHome() {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry {};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir)
        return {};
    std::filesystem::path home(found->pw_dir);
    return home.is_absolute() ? home : std::filesystem::path();
}

std::filesystem::path absoluteEnvPath(const char* name) {
    auto p = envPath(name);
    return p.is_absolute() ? p : std::filesystem::path();
}

}  // namespace

std::filesystem::path homeDirectory() {
    if (auto p = envPath("NOTEWEAVE_HOME"); !p.empty()) {
        std::error_code ec;
        return p.is_absolute() ? p : std::filesystem::absolute(p, ec);
    }
    // A relative XDG_DATA_HOME or HOME is not a place: both are ignored.
    if (auto p = absoluteEnvPath("XDG_DATA_HOME"); !p.empty()) return p / "noteweave";
    auto home = absoluteEnvPath("HOME");
    if (home.empty()) home = passwordHome();
    if (home.empty()) return {};
    return home / ".local" / "share" / "noteweave";
}

std::filesystem::path documentsDirectory() { return homeDirectory() / "Documents"; }
std::filesystem::path libraryDirectory() { return homeDirectory() / "Library"; }
std::filesystem::path cachesDirectory() { return libraryDirectory() / "Caches"; }

std::filesystem::path temporaryDirectory() {
    if (!envPath("NOTEWEAVE_HOME").empty()) return homeDirectory() / "tmp";
    if (auto p = envPath("TMPDIR"); !p.empty()) return p;
    return "/tmp";
}

std::filesystem::path resourceDirectory() {
    if (auto p = envPath("NOTEWEAVE_RESOURCES"); !p.empty()) return p;
    return NW_BUILD_RESOURCE_DIR;
}

bool ensureHomeLayout(std::string* error) {
    const auto home = homeDirectory();
    if (home.empty()) {
        if (error)
            *error = "no home folder: HOME is not set and the password database has no home for user " +
                     std::to_string(::getuid()) + "; set NOTEWEAVE_HOME to a folder";
        return false;
    }
    // Fixed once, so that a later change of the working folder cannot move it.
    if (auto given = envPath("NOTEWEAVE_HOME"); !given.empty() && !given.is_absolute())
        ::setenv("NOTEWEAVE_HOME", home.c_str(), 1);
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
