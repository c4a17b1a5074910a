// The user content the cloud mirror holds, brought back into the local
// content folders when the cloud switch goes off: each cloud address's file
// name (cloudFileName: its last path component, cut before percent escapes
// are removed, in canonical precomposed form) inside the phrase folder for
// phrases (".nwv2" in any case), else inside the section folder. Main thread.
#pragma once

#include "model/store/StoreServices.h"

#include <filesystem>
#include <string>
#include <vector>

namespace nw::mainscreen {

// The local destinations of the phrase addresses, then the phrase-set
// addresses, in that order; an address whose name is not UTF-8, is empty,
// is "." or "..", or holds "/" (an escaped one) has none.
std::vector<std::filesystem::path> userContentDestinations(const std::vector<std::string>& phraseAddresses,
                                                           const std::vector<std::string>& phraseSetAddresses,
                                                           const std::filesystem::path& phraseDirectory,
                                                           const std::filesystem::path& sectionDirectory);

// Hands the destinations to the cloud's copy when there is at least one;
// false when there was none or the copy refused.
bool downloadAllUserContentToLocal(const std::vector<std::string>& phraseAddresses,
                                   const std::vector<std::string>& phraseSetAddresses,
                                   const std::filesystem::path& phraseDirectory,
                                   const std::filesystem::path& sectionDirectory, model::store::CloudStore& cloud);

}  // namespace nw::mainscreen
