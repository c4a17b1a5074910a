// The music folder setting and its XDG default.
#include "platform/media/MusicFolder.h"

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/foundation/UserDefaults.h"

namespace nw::platform::media {

namespace {
// Finds the music folder: the stored setting first, then the XDG_MUSIC_DIR line of user-dirs.dirs,
// then "Music" under HOME. An empty path means "not known" from homePath() up to the final result,
// so callers must expect one.
std::filesystem::path homePath() {
    const char* home = std::getenv("HOME");
    return home && *home ? std::filesystem::path(home) : std::filesystem::path();
}

// One value of user-dirs.dirs: "…" with $HOME expanded, as the shell would.
std::filesystem::path userDirValue(std::string value, const std::filesystem::path& home) {
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    // Dropping five characters leaves the slash: with home /home/u, "$HOME/Songs" gives
    // /home/u/Songs.
    if (value.rfind("$HOME", 0) == 0) return home.string() + value.substr(5);
    if (!value.empty() && value.front() == '/') return value;
    return {};
}
}  // namespace

std::filesystem::path xdgMusicDirectory() {
    std::filesystem::path home = homePath();
    std::filesystem::path config;
    // A relative XDG_CONFIG_HOME is ignored in favour of .config.
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x == '/') config = x;
    else if (!home.empty()) config = home / ".config";
    if (!config.empty()) {
        std::ifstream in(config / "user-dirs.dirs");
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("XDG_MUSIC_DIR=", 0) != 0) continue;
            // 14 is the length of "XDG_MUSIC_DIR=". An unusable value gives an empty path, and the
            // search goes on to later lines.
            std::filesystem::path p = userDirValue(line.substr(14), home);
            if (!p.empty()) return p;
        }
    }
    return home.empty() ? std::filesystem::path() : home / "Music";
}

std::filesystem::path musicFolder(const foundation::UserDefaults& defaults) {
    if (auto set = defaults.stringForKey(kMusicFolderDefaultsKey); set && !set->empty()) return *set;
    return xdgMusicDirectory();
}

std::filesystem::path musicFolder() { return musicFolder(foundation::UserDefaults::standardUserDefaults()); }

}  // namespace nw::platform::media
