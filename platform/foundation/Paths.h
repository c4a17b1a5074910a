// Where things live: the home root with Documents/, Library/ and
// Library/Caches/, the temporary folder, and the bundle's resource folder.
#pragma once

#include <filesystem>
#include <string>

namespace nw::foundation {

// $NOTEWEAVE_HOME (a relative one against the working folder), else
// $XDG_DATA_HOME/noteweave, else ~/.local/share/noteweave with ~ from $HOME or,
// when HOME is unset, from the password database. Empty when there is no
// home at all (never a shared folder such as /tmp); a relative XDG_DATA_HOME
// or HOME is ignored.
std::filesystem::path homeDirectory();
std::filesystem::path documentsDirectory();   // home/Documents
std::filesystem::path libraryDirectory();     // home/Library
std::filesystem::path cachesDirectory();      // home/Library/Caches
// $NOTEWEAVE_HOME/tmp when NOTEWEAVE_HOME is set, else $TMPDIR, else /tmp.
std::filesystem::path temporaryDirectory();
// $NOTEWEAVE_RESOURCES, else the build's resource folder.
std::filesystem::path resourceDirectory();

// Called at start, before other threads run: refuses a process without a home,
// makes a relative NOTEWEAVE_HOME absolute for the rest of the process (it
// sets the variable), then creates the home root, Documents/, Library/,
// Library/Caches/ and the temporary folder when missing. False (with the
// reason in `error`) when there is no home or a folder cannot be made.
bool ensureHomeLayout(std::string* error = nullptr);

}  // namespace nw::foundation
