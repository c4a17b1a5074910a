// How the user-content bookkeeping names files: the name a cloud address
// gives (its last path component, percent escapes removed, in canonical
// precomposed form), the kinds by extension ("nwv1" projects, "nwv2"
// phrases, "nwv3" phrase sets, compared without regard to case), and which
// names may be joined to a folder at all. Any thread.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace nw::mainscreen {

enum class UserFileKind { Project, Phrase, PhraseSet, Other };

// A name that stays inside the folder it is joined to: not empty, not "."
// or "..", and holding no "/".
bool isJoinableFileName(const std::string& name);

// The name of a cloud address: the text after its last "/", decoded and
// precomposed. None when it is not UTF-8 or not joinable ("…/Documents/",
// "…/..", "…/a%2Fb").
std::optional<std::string> cloudFileName(const std::string& address);

// A name (from a report or a folder listing) precomposed; none when it is not
// UTF-8 or not joinable.
std::optional<std::string> joinableFileName(const std::string& name);

UserFileKind userFileKind(const std::string& name);
// The name without its last extension ("Riff.nwv2" -> "Riff").
std::string nameWithoutExtension(const std::string& name);

// The local path of a "file://" address (decoded); none for another scheme.
std::optional<std::filesystem::path> localPathOfAddress(const std::string& address);

}  // namespace nw::mainscreen
