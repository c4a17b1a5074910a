#include "app/StoreWiring.h"

#include <memory>

#include "content/AppPurchaseManager.h"
#include "content/ContentsManager.h"
#include "model/ModelManager.h"
#include "model/store/FileManager.h"
#include "model/store/HubStoreSequencer.h"

namespace nw::app {

void wireProjectStore() {
    using model::store::FileManager;
    // The catalogue lives for the whole run; the model only borrows it.
    content::ContentsManager& contents = content::ContentsManager::sharedManager();
    model::ModelManager::sharedManager().setContentCatalog(
        std::shared_ptr<const model::ContentCatalog>(std::shared_ptr<void>(), &contents));
    FileManager::setInstalledProjectsDirectory(
        [] { return content::AppPurchaseManager::sharedManager().downloadedItemDirectoryPathForType(0); });
    FileManager::setSequencer(std::make_shared<model::store::HubStoreSequencer>());
    FileManager::installModelHooks();
}

}  // namespace nw::app
