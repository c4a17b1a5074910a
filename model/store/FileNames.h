// Project names: the rule a name must pass, percent-decoding of cloud
// addresses, the name a cloud address gives, and the listing order
// (case-insensitive, digit runs compared as numbers).
#pragma once

#include <optional>
#include <string>

namespace nw::model::store {

// Refused: empty, beginning with ".", or holding \ / : * ? < > | " or the yen sign.
bool isValidProjectName(const std::string& name);
// "%20" and the like decoded; a "%" not followed by two hex digits stays.
std::string percentDecoded(const std::string& text);
// An address's project name: percent-decoded, precomposed, its last path
// component without extension. nullopt for text that is not UTF-8.
std::optional<std::string> projectNameOfAddress(const std::string& address);
// <0, 0, >0: letters compared without case, digit runs by their value.
int compareNumericCaseInsensitive(const std::string& a, const std::string& b);

}  // namespace nw::model::store
