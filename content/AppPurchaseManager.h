// The content-pack catalogue. Holds, so far, where the installed voice pack's
// wave data lives. Any thread.
#pragma once

#include <filesystem>

namespace nw::content {

class AppPurchaseManager {
public:
    static AppPurchaseManager& sharedManager();
    // <caches>/DownloadedContents/voices/Downloaded.tbl, whether or not the file exists.
    std::filesystem::path downloadedWaveDataFilePath() const;
};

}  // namespace nw::content
