/*
 * Turns the items of a cloud documents folder into the text lines that nw-cloud prints.
 * listingLines takes the kind from an item's address through kindOfAddress, the status from its
 * flags through statusText, and the printed text from its name, so kind and name come from
 * different fields. No state is kept between calls, and the counts line is added even when there
 * are no items.
 */
#include "tools/nw-cloud/CloudListing.h"

#include "platform/cloud/CloudAddress.h"
#include "platform/foundation/TextEncoding.h"

namespace nw::tools::cloud {

namespace {

// The precomposed last component of an address's decoded path; the raw
// decoded component when it is not UTF-8.
std::string lastComponent(const std::string& address) {
    auto path = nw::cloud::pathForFileUrl(address);
    // With no slash in the address, rfind gives npos and npos + 1 wraps to 0, so the whole address
    // is taken as the name.
    std::string name = path ? path->filename().string() : address.substr(address.rfind('/') + 1);
    return nw::foundation::precomposedText(name).value_or(name);
}

}  // namespace

ItemKind kindOfAddress(const std::string& address) {
    std::string name = lastComponent(address);
    if (name == "RatingDatabase.nwv4") return ItemKind::Ratings;
    // The last dot splits the name: "Song.nwv1.bak" has the extension "bak" and is Other, while
    // ".nwv1" has an empty stem and is still a Project.
    auto dot = name.rfind('.');
    if (dot == std::string::npos) return ItemKind::Other;
    std::string stem = name.substr(0, dot);
    std::string extension = name.substr(dot + 1);
    if (extension == "nwv1" && stem != ".editing") return ItemKind::Project;
    if (extension == "nwv2") return ItemKind::Phrase;
    if (extension == "nwv3") return ItemKind::PhraseSet;
    return ItemKind::Other;
}

const char* kindText(ItemKind kind) {
    switch (kind) {
        case ItemKind::Project: return "project";
        case ItemKind::Phrase: return "phrase";
        case ItemKind::PhraseSet: return "set";
        case ItemKind::Ratings: return "ratings";
        case ItemKind::Other: break;
    }
    return "other";
}

const char* statusText(const nw::cloud::CloudItem& item) {
    // The flag wins over the status, so an item under download does not show as not-downloaded.
    if (item.isDownloading) return "downloading";
    switch (item.status) {
        case nw::cloud::DownloadStatus::Current: return "current";
        case nw::cloud::DownloadStatus::NotDownloaded: return "not-downloaded";
        case nw::cloud::DownloadStatus::Other: break;
    }
    return "other";
}

std::vector<std::string> listingLines(const std::vector<nw::cloud::CloudItem>& items) {
    std::vector<std::string> lines;
    int projects = 0, phrases = 0, sets = 0;
    for (const auto& item : items) {
        ItemKind kind = kindOfAddress(item.address);
        // A true comparison adds 1; ratings and other items get a line but enter no count.
        projects += kind == ItemKind::Project;
        phrases += kind == ItemKind::Phrase;
        sets += kind == ItemKind::PhraseSet;
        std::string name = nw::foundation::precomposedText(item.name).value_or(item.name);
        lines.push_back(std::string(kindText(kind)) + " " + statusText(item) + " " + name);
    }
    lines.push_back("projects " + std::to_string(projects) + " phrases " + std::to_string(phrases) + " sets " +
                    std::to_string(sets));
    return lines;
}

}  // namespace nw::tools::cloud
