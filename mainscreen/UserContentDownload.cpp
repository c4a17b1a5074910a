#include "mainscreen/UserContentDownload.h"

#include "model/store/FileNames.h"
#include "platform/foundation/TextEncoding.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace nw::mainscreen {

namespace {

// The file name an address gives, or none.
std::optional<std::string> fileNameOfAddress(const std::string& address) {
    auto text = foundation::precomposedText(model::store::percentDecoded(address));
    if (!text) return std::nullopt;
    std::string name = *text;
    while (!name.empty() && name.back() == '/') name.pop_back();
    if (const auto slash = name.rfind('/'); slash != std::string::npos) name = name.substr(slash + 1);
    if (name.empty()) return std::nullopt;
    return name;
}

bool isPhraseFileName(const std::string& name) {
    const auto dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    std::string extension = name.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == "nwv2";
}

}  // namespace

std::vector<std::filesystem::path> userContentDestinations(const std::vector<std::string>& phraseAddresses,
                                                           const std::vector<std::string>& phraseSetAddresses,
                                                           const std::filesystem::path& phraseDirectory,
                                                           const std::filesystem::path& sectionDirectory) {
    std::vector<std::filesystem::path> destinations;
    for (const auto* list : {&phraseAddresses, &phraseSetAddresses}) {
        for (const std::string& address : *list) {
            const auto name = fileNameOfAddress(address);
            if (!name) continue;
            destinations.push_back((isPhraseFileName(*name) ? phraseDirectory : sectionDirectory) / *name);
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
    if (destinations.empty()) return false;
    return cloud.copyFileToLocalWithFilePaths(destinations);
}

}  // namespace nw::mainscreen
