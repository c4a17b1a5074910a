// The content-pack catalogue. Holds, so far, where the installed voice pack's
// wave data and the installed projects live. Any thread.
#pragma once

#include <filesystem>
#include <optional>

namespace nw::content {

class AppPurchaseManager {
public:
    static AppPurchaseManager& sharedManager();
    // <caches>/DownloadedContents/voices/Downloaded.tbl, whether or not the file exists.
    std::filesystem::path downloadedWaveDataFilePath() const;
    // The folder of installed items of a kind (0 projects):
    // <caches>/DownloadedContents/projects; nullopt while it is missing or
    // for another kind.
    std::optional<std::filesystem::path> downloadedItemDirectoryPathForType(int kind) const;
};

}  // namespace nw::content
