#include "app/StoreWiring.h"

#include <memory>

#include "content/AppPurchaseManager.h"
#include "content/CloudManager.h"
#include "content/ContentsManager.h"
#include "model/ModelManager.h"
#include "model/store/FileManager.h"
#include "model/store/HubStoreSequencer.h"
#include "sequencer/audio/InstalledUnits.h"

namespace nw::app {

void wireProjectStore() {
    using model::store::FileManager;
    // The catalogue lives for the whole run; the model only borrows it.
    content::ContentsManager& contents = content::ContentsManager::sharedManager();
    model::ModelManager::sharedManager().setContentCatalog(
        std::shared_ptr<const model::ContentCatalog>(std::shared_ptr<void>(), &contents));
    content::ContentsManager::installSharedManagerForSequencer();
    FileManager::setInstalledProjectsDirectory(
        [] { return content::AppPurchaseManager::sharedManager().downloadedItemDirectoryPathForType(0); });
    // A project's hosted units are looked up among the LV2 instruments lilv finds.
    model::ModelManager::sharedManager().setInstalledUnitLookup(std::make_shared<sequencer::InstalledUnits>());
    FileManager::setSequencer(std::make_shared<model::store::HubStoreSequencer>());
    // The cloud mirror lives for the whole run; the store only borrows it.
    FileManager::setCloud(std::shared_ptr<model::store::CloudStore>(std::shared_ptr<void>(), &content::CloudManager::instance()));
    FileManager::installModelHooks();
}

}  // namespace nw::app
