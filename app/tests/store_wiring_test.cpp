// The start-up's project-store wiring, in-process: the load hooks reach the
// hub through the store's sequencer, voices are checked against the content
// catalogue, the installed-content projects folder heads location 1, and a
// project's hosted units are looked up among the LV2 instruments installed;
// the sequencer asks the same catalogue; the store reaches the cloud mirror.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "app/StoreWiring.h"
#include "content/CloudManager.h"
#include "model/ProjectFileInfo.h"
#include "model/ModelArchive.h"
#include "model/ModelManager.h"
#include "model/store/FileManager.h"
#include "model/store/HubStoreSequencer.h"
#include "platform/foundation/Paths.h"
#include "platform/testing/TestHome.h"
#include "sequencer/SequencerContents.h"
#include "sequencer/audio/RemoteAU.h"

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
    // The sequencer asks the same catalogue: it holds no voice table, so a
    // target device's voice lookup keeps the part's voice.
    nw::sequencer::SequencerContents* contents = nw::sequencer::sequencerContents();
    ASSERT_NE(contents, nullptr);
    const std::int32_t program81 = 80 << 16;
    EXPECT_LT(contents->externalVoiceNumberOfDevice(1, program81), 0);
    EXPECT_EQ(nw::sequencer::contentsOctaveShift(2, program81), 0);
    mm.createTemporaryProjectWithFilePath(installed / "Installed.nwv1");
    EXPECT_EQ(mm.checkAvailabilityOfTemporaryProject(), 0) << "the part voices are in the catalogue";
    mm.releaseTemporaryProject();
    const auto listed = FileManager::projectFilesInLocation(nw::model::kLocationBundle);
    ASSERT_TRUE(listed.has_value());
    ASSERT_FALSE(listed->empty());
    EXPECT_EQ(nw::model::fileNameOfInfo(listed->front()), std::optional<std::string>("Installed"));
}

// The start-up hands the model the LV2 instruments lilv finds: a part naming
// one that is installed (mda-lv2's EPiano in the tests' LV2 folder) keeps its
// codes; a part naming one that is not hosts nothing, its out channel kept.
TEST(StoreWiring, APartKeepsAnInstalledUnitAndForgetsAnAbsentOne) {
    ::setenv("LV2_PATH", NW_TEST_LV2_PATH, 1);  // before lilv first looks
    nw::testing::TestHome home;
    std::string error;
    ASSERT_TRUE(nw::foundation::ensureHomeLayout(&error)) << error;
    nw::app::wireProjectStore();

    constexpr std::uint32_t kNone = 0xFFFFFFFF;
    std::uint32_t sub = 0, man = 0;
    nw::sequencer::componentCodesForURI("http://drobilla.net/plugins/mda/EPiano", &sub, &man);
    auto project = std::make_shared<nw::model::Project>();
    struct Part {
        int index;
        std::uint32_t subType;  // the unit named
        std::uint32_t type, subAfter, manAfter;  // the codes after the load
    };
    const Part parts[] = {
        {0, sub, nw::sequencer::kRemoteInstrumentType, sub, man},
        {1, sub ^ 1, kNone, kNone, kNone},
    };
    for (const Part& p : parts) {
        auto* t = project->track(p.index);
        t->setInterAppAudioType(nw::sequencer::kRemoteInstrumentType);
        t->setInterAppAudioSubType(p.subType);
        t->setInterAppAudioManufacturer(man);
        t->setInterAppAudioOutChannel(3);
    }
    const auto path = *FileManager::documentsDirectoryPath() / "Hosted.nwv1";
    ASSERT_TRUE(nw::model::archiveModelFile(project, path));

    nw::model::ModelManager& mm = nw::model::ModelManager::sharedManager();
    mm.createTemporaryProjectWithFilePath(path);
    ASSERT_TRUE(mm.loadTemporaryProjectWithFileInfo(nw::model::makeProjectFileInfo("Hosted", 2)));
    mm.releaseTemporaryProject();
    for (const Part& p : parts) {
        const auto* t = mm.project().track(p.index);
        EXPECT_EQ(t->interAppAudioType(), p.type) << "part " << p.index;
        EXPECT_EQ(t->interAppAudioSubType(), p.subAfter) << "part " << p.index;
        EXPECT_EQ(t->interAppAudioManufacturer(), p.manAfter) << "part " << p.index;
        EXPECT_EQ(t->interAppAudioOutChannel(), 3) << "part " << p.index;
    }
}

TEST(StoreWiring, TheStoreUsesTheCloudMirror) {
    nw::testing::TestHome home;
    nw::app::wireProjectStore();
    nw::model::store::CloudStore* mirror = &nw::content::CloudManager::instance();
    EXPECT_EQ(&FileManager::cloud(), mirror);
    FileManager::setCloud(nullptr);
    EXPECT_NE(dynamic_cast<nw::model::store::NoCloudAccount*>(&FileManager::cloud()), nullptr);
}

}  // namespace
