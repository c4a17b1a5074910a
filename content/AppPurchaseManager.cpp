/*
 * Builds the paths of downloaded content under the caches directory from fixed folder names,
 * keeping no state between calls and creating no folders.
 */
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

std::optional<std::filesystem::path> AppPurchaseManager::downloadedItemDirectoryPathForType(int kind) const {
    if (kind != 0) return std::nullopt;
    const auto folder = foundation::cachesDirectory() / "DownloadedContents" / "projects";
    std::error_code ec;
    // With the error_code overload a failed lookup does not throw; it gives nullopt, as a missing
    // folder does.
    if (!std::filesystem::is_directory(folder, ec)) return std::nullopt;
    return folder;
}

}  // namespace nw::content
