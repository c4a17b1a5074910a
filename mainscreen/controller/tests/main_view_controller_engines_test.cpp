// The controller before and after the engines start, on the real shared
// hub, audio engine and mixdown recorder: made first (as the launch makes
// it), it makes none of them, so the dependencies the launch names
// afterwards still take; once told the engines run it is the hub's and the
// recorder's delegate. Also what it takes from the settings (the sound
// sharing service's client info) and the user-content handle that outlives
// it. Each test runs in a process of its own (as every test under ctest):
// the shared instances are made once per process.
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "app/shell/testing/WidgetTestApp.h"
#include "audiolib/AudioLibraryFileManager.h"
#include "content/Standins.h"
#include "mainscreen/controller/ControllerParts.h"
#include "mainscreen/controller/MainViewController.h"
#include "mainscreen/reports/SequencerReports.h"
#include "model/ModelManager.h"
#include "model/ModelManagerDelegate.h"
#include "platform/audio/AudioDriver.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/testing/TestHome.h"
#include "sequencer/audio/AudioMixdownRecorder.h"
#include "sequencer/audio/MultiChannelAUPlayer.h"
#include "sequencer/hub/SequenceManager.h"
#include "support/TestCore.h"

namespace nw::mainscreen {
namespace {

using sequencer::AudioMixdownRecorder;
using sequencer::MultiChannelAUPlayer;
using sequencer::SequenceManager;

class MainViewControllerEngines : public app::testing::WidgetTest {};

TEST_F(MainViewControllerEngines, MadeBeforeTheEnginesItMakesNoneUntilTheyStart) {
    nw::testing::TestHome home;
    sequencer::test::TestBundle bundle{home.root() / "bundle"};

    // Made, and one made and dropped, before anything names the engines'
    // dependencies; the launch's screen shows nothing until it ends.
    auto controller = std::make_unique<MainViewController>();
    std::make_unique<MainViewController>().reset();
    EXPECT_TRUE(controller->launching());
    EXPECT_FALSE(controller->enginesStarted());
    EXPECT_EQ(controller->viewAtIndex(kMainViewBackground, false), nullptr);
    EXPECT_EQ(controller->transportToolView(), nullptr);
    EXPECT_FALSE(controller->parts().reports);
    // Its timer runs from the start; a tick while launching reaches nothing.
    ASSERT_TRUE(controller->mainViewTimer());
    controller->onTimer();

    // The launch names the engines' neighbours only now.
    sequencer::test::TestCoreFactory cores;
    auto driver = std::make_shared<platform::audio::OfflineDriver>();
    MultiChannelAUPlayer::Dependencies engineDeps;
    engineDeps.driver = driver;
    engineDeps.toneGenerator = cores.factory();
    engineDeps.machineName = "x86_64";
    MultiChannelAUPlayer::setInstanceDependencies(engineDeps);
    SequenceManager::Dependencies hubDeps;
    hubDeps.startAudio = false;
    SequenceManager::setSharedDependencies(hubDeps);

    controller->enginesDidStart();
    // Made only now, so they took what the launch named.
    EXPECT_EQ(MultiChannelAUPlayer::instance().driver(), driver.get());
    EXPECT_EQ(&SequenceManager::sharedManager().auPlayer(), &MultiChannelAUPlayer::instance());
    ASSERT_TRUE(controller->parts().reports);
    EXPECT_EQ(SequenceManager::sharedManager().delegate(), controller->parts().reports.get());
    EXPECT_EQ(AudioMixdownRecorder::sharedRecorder().delegate(), &controller->parts().delegates);
    EXPECT_EQ(AudioMixdownRecorder::sharedRecorder().audioDirectoryPath(),
              std::filesystem::path(audiolib::AudioLibraryFileManager::sharedManager().directoryPath()));

    // Going, it leaves neither delegate behind.
    controller.reset();
    EXPECT_EQ(SequenceManager::sharedManager().delegate(), nullptr);
    EXPECT_EQ(AudioMixdownRecorder::sharedRecorder().delegate(), nullptr);
}

TEST_F(MainViewControllerEngines, TheSoundSharingClientInfoComesFromTheSettings) {
    nw::testing::TestHome home;
    // Made up for the test: the app's real ones live only in the developer's defaults.
    foundation::UserDefaults defaults(home.root() / "defaults.plist");
    defaults.setString(MainViewController::kSoundCloudClientIdKey, "id-from-settings");
    defaults.setString(MainViewController::kSoundCloudClientSecretKey, "secret-from-settings");
    defaults.setString(MainViewController::kSoundCloudAppIdKey, "app-from-settings");
    MainViewController controller(nullptr, MainViewController::Settings{&defaults});
    const auto& library = controller.audioLibraryViewController();
    EXPECT_EQ(library.soundCloudClientInfo(),
              (std::map<std::string, std::string>{{"clientID", "id-from-settings"},
                                                  {"clientSecret", "secret-from-settings"},
                                                  {"redirectURL", "noteweave://soundcloud"}}));
    EXPECT_EQ(library.soundCloudAppID(), "app-from-settings");

    // Without them the fields stay empty: nothing in the app stands in for them.
    foundation::UserDefaults empty(home.root() / "empty.plist");
    MainViewController bare(nullptr, MainViewController::Settings{&empty});
    EXPECT_EQ(bare.audioLibraryViewController().soundCloudClientInfo().at("clientID"), "");
    EXPECT_EQ(bare.audioLibraryViewController().soundCloudClientInfo().at("clientSecret"), "");
}

TEST_F(MainViewControllerEngines, TheUserContentHandleOutlivesTheController) {
    nw::testing::TestHome home;
    auto& databases = content::standin::UserContentDatabases::sharedManager();
    databases.calls.clear();
    auto controller = std::make_unique<MainViewController>();
    controller->addLocalUserContentInfo();
    std::shared_ptr<app::UserContentRegistration> handle = controller->userContentRegistration();
    controller.reset();
    // A global queue's job that kept the handle runs after the screen went;
    // each registration ends by saving both databases (no user folder exists yet).
    std::thread([handle] { handle->addLocalUserContentInfo(); }).join();
    dispatch::drainMainQueue();
    EXPECT_EQ(databases.calls, (std::vector<std::string>{"saveUserPhraseManager", "saveUserSectionDatabase",
                                                         "saveUserPhraseManager", "saveUserSectionDatabase"}));
}

// Records every app-model key it is told of, with the new value's text.
struct AppKeys : model::ModelManagerDelegate {
    std::vector<std::pair<std::string, std::string>> seen;
    void observeValueForKeyOfAppModel(const std::string& key, model::AppModel&,
                                      const model::ModelChange& change) override {
        const std::string* name = change.newValue.asString();
        seen.emplace_back(key, name ? *name : "(none)");
    }
};

TEST_F(MainViewControllerEngines, ReconnectingWritesTheStoredNetworkPortNameBack) {
    nw::testing::TestHome home;
    auto& models = model::ModelManager::sharedManager();
    models.registerAllObservers();
    models.appModel().setNetworkPortName(std::string("Studio"));
    MainViewController controller;
    auto keys = std::make_shared<AppKeys>();
    models.addDelegate(keys);
    controller.reconnectToNetworkPort();
    models.removeDelegate(keys.get());
    models.unregisterAllObservers();
    // The same name again: its observers connect to it anew.
    EXPECT_EQ(keys->seen, (std::vector<std::pair<std::string, std::string>>{{"networkPortName", "Studio"}}));
}

}  // namespace
}  // namespace nw::mainscreen
