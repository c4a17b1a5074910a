#include "content/AppPurchaseManager.h"

#include "platform/foundation/Paths.h"

namespace nw::content {

AppPurchaseManager& AppPurchaseManager::sharedManager() {
    static AppPurchaseManager manager;
    return manager;
}

std::filesystem::path AppPurchaseManager::downloadedWaveDataFilePath() const {
    return foundation::cachesDirectory() / "DownloadedContents" / "voices" / "Downloaded.tbl";
}

}  // namespace nw::content
