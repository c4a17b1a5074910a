// The user's preferred languages, as the platform lists them: languages
// without their regions ("ja_JP.UTF-8" is "ja"). Taken from LANGUAGE (its
// colon-separated entries), else from the first of LC_ALL, LC_MESSAGES and
// LANG that is set. Read anew at every call; any thread.
#pragma once

#include <string>
#include <vector>

namespace nw::foundation {

std::vector<std::string> preferredLanguages();

}  // namespace nw::foundation
