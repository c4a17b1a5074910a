/*
 * Works out where each cloud file belongs on the local disk and asks the cloud store to copy them
 * there. The path building is separate from the copy and touches no files itself.
 */
#include "mainscreen/UserContentDownload.h"

#include "mainscreen/cloud/CloudFileNames.h"

namespace nw::mainscreen {

std::vector<std::filesystem::path> userContentDestinations(const std::vector<std::string>& phraseAddresses,
                                                           const std::vector<std::string>& phraseSetAddresses,
                                                           const std::filesystem::path& phraseDirectory,
                                                           const std::filesystem::path& sectionDirectory) {
    std::vector<std::filesystem::path> destinations;
    // Phrase addresses come first and each list keeps its order; repeated names are not merged.
    for (const auto* list : {&phraseAddresses, &phraseSetAddresses}) {
        for (const std::string& address : *list) {
            const auto name = cloudFileName(address);
            if (!name) continue;
            // The folder follows from the file name, not from the list the address came in, so a
            // phrase file among the phrase sets still goes to the phrase folder.
            const bool phrase = userFileKind(*name) == UserFileKind::Phrase;
            destinations.push_back((phrase ? phraseDirectory : sectionDirectory) / *name);
        }
    }
    return destinations;
}

bool downloadAllUserContentToLocal(const std::vector<std::string>& phraseAddresses,
                                   const std::vector<std::string>& phraseSetAddresses,
                                   const std::filesystem::path& phraseDirectory,
                                   const std::filesystem::path& sectionDirectory, model::store::CloudStore& cloud) {
    const auto destinations =
        userContentDestinations(phraseAddresses, phraseSetAddresses, phraseDirectory, sectionDirectory);
    // With nothing to copy, the cloud store is not called at all.
    if (destinations.empty()) return false;
    return cloud.copyFileToLocalWithFilePaths(destinations);
}

}  // namespace nw::mainscreen
