// The start-up's project-store wiring, in-process: the load hooks reach the
// hub through the store's sequencer, voices are checked against the content
// catalogue, and the installed-content projects folder heads location 1.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "app/StoreWiring.h"
#include "model/ProjectFileInfo.h"
#include "model/ModelManager.h"
#include "model/store/FileManager.h"
#include "model/store/HubStoreSequencer.h"
#include "platform/foundation/Paths.h"
#include "platform/testing/TestHome.h"

namespace {

using nw::model::store::FileManager;

TEST(StoreWiring, TheStoreReachesTheHubTheCatalogueAndTheInstalledProjects) {
    nw::testing::TestHome home;
    std::string error;
    ASSERT_TRUE(nw::foundation::ensureHomeLayout(&error)) << error;
    nw::model::ModelManager& mm = nw::model::ModelManager::sharedManager();
    const std::filesystem::path installed = nw::foundation::cachesDirectory() / "DownloadedContents" / "projects";
    std::filesystem::create_directories(installed);
    mm.newProject();
    ASSERT_TRUE(mm.saveProjectAtPath(installed / "Installed.nwv1", nw::model::makeProjectFileInfo("Installed", 1)));

    // Without a catalogue no voice is listed, so the project is refused.
    mm.createTemporaryProjectWithFilePath(installed / "Installed.nwv1");
    EXPECT_EQ(mm.checkAvailabilityOfTemporaryProject(), -1);
    mm.releaseTemporaryProject();

    // The bundle's voice list holds the phrases' default voice; the parts'
    // default voices come with the catalogue itself.
    const std::filesystem::path bundle = home.root() / "bundle";
    std::filesystem::create_directories(bundle);
    std::ofstream(bundle / "Noteweave-voices.json") << R"([{"msb": 0, "lsb": 0, "program": 0}])";
    ::setenv("NOTEWEAVE_RESOURCES", bundle.c_str(), 1);
    nw::app::wireProjectStore();
    ::unsetenv("NOTEWEAVE_RESOURCES");
    EXPECT_NE(dynamic_cast<nw::model::store::HubStoreSequencer*>(FileManager::sequencer()), nullptr);
    mm.createTemporaryProjectWithFilePath(installed / "Installed.nwv1");
    EXPECT_EQ(mm.checkAvailabilityOfTemporaryProject(), 0) << "the part voices are in the catalogue";
    mm.releaseTemporaryProject();
    const auto listed = FileManager::projectFilesInLocation(nw::model::kLocationBundle);
    ASSERT_TRUE(listed.has_value());
    ASSERT_FALSE(listed->empty());
    EXPECT_EQ(nw::model::fileNameOfInfo(listed->front()), std::optional<std::string>("Installed"));
}

}  // namespace
