// The app's localised texts: resources/strings/en.strings (every key) and
// ja.strings (where a Japanese text is given), copied into the bundle's
// strings/ folder by the build. Each line is "key" = "text"; with the usual
// \" \\ and \n escapes; lines starting with // are comments. Japanese is used
// when the first preferred language is Japanese (isJapaneseLanguage) and the
// key has a Japanese text. Main thread only.
#pragma once

#include <string>

namespace nw::platform {
class LogChannel;
}

namespace nw::app {

// The text of `key`. A key neither file holds answers the key itself, and is
// logged once.
std::string localizedString(const std::string& key);

// Whether `key` has an English text (tests check their keys with it).
bool hasLocalizedString(const std::string& key);

// Where missing keys and unreadable lines are reported.
platform::LogChannel& localizationLog();

}  // namespace nw::app
