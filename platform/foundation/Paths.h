// Where things live: the home root with Documents/, Library/ and
// Library/Caches/, the temporary folder, and the bundle's resource folder.
#pragma once

#include <filesystem>
#include <string>

namespace nw::foundation {

// $NOTEWEAVE_HOME, else $XDG_DATA_HOME/noteweave, else ~/.local/share/noteweave.
std::filesystem::path homeDirectory();
std::filesystem::path documentsDirectory();   // home/Documents
std::filesystem::path libraryDirectory();     // home/Library
std::filesystem::path cachesDirectory();      // home/Library/Caches
// $NOTEWEAVE_HOME/tmp when NOTEWEAVE_HOME is set, else $TMPDIR, else /tmp.
std::filesystem::path temporaryDirectory();
// $NOTEWEAVE_RESOURCES, else the build's resource folder.
std::filesystem::path resourceDirectory();

// Creates the home root, Documents/, Library/, Library/Caches/ and the
// temporary folder when missing. False (with errno-style reason in `error`)
// when one cannot be made.
bool ensureHomeLayout(std::string* error = nullptr);

}  // namespace nw::foundation
