// The shell's hook for opening a URL outside the app, such as a sign-in page
// in the user's browser: the desktop's handler for its scheme
// (QDesktopServices, so xdg-open on Linux). Tests put an opener of their own
// in its place. Main thread.
#pragma once

#include <functional>
#include <string>

namespace nw::app {

// Whether the URL was handed to an opener; false for a URL that does not parse.
bool openExternalURL(const std::string& url);

// Replaces the desktop's opener until called again; an empty one restores it.
void setExternalURLOpenerForTesting(std::function<bool(const std::string&)> opener);

}  // namespace nw::app
