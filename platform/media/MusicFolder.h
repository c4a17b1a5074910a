// Where the music library lives: the user-defaults setting "music_folder",
// else the user's XDG music folder (XDG_MUSIC_DIR of
// $XDG_CONFIG_HOME/user-dirs.dirs, the file xdg-user-dir reads), else
// ~/Music. Any thread.
#pragma once

#include <filesystem>

namespace nw::foundation {
class UserDefaults;
}

namespace nw::platform::media {

inline constexpr const char* kMusicFolderDefaultsKey = "music_folder";

std::filesystem::path xdgMusicDirectory();
std::filesystem::path musicFolder(const foundation::UserDefaults& defaults);
std::filesystem::path musicFolder();  // from the standard user defaults

}  // namespace nw::platform::media
