// What the library screen's widget tests stand on: a home of their own, the
// service fake behind the settings, a switchable reachability, a file
// database over the home's documents folder, and the screen presented over
// a host of the device class's root size (portrait swaps it). A fixture
// that files recorded tracks (made with sox) requires sox in its SetUp.
#pragma once

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/testing/WidgetTestApp.h"
#include "app/shell/AppWindow.h"
#include "audiolib/soundcloud/tests/SoundCloudTestSupport.h"
#include "audiolib/views/AudioLibraryViewController.h"
#include "model/AppUtility.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/net/TokenStore.h"
#include "platform/testing/Process.h"

namespace nw::audiolib::testsupport {

class LibraryScreenTest : public app::testing::WidgetTest {
protected:
    nw::testing::TestHome home;
    // Room for the screenshots' many screens, each asking again.
    fakes::SoundCloudFake fake{fakes::LoopbackHttpServer::Limits{200, 120}};
    std::unique_ptr<foundation::UserDefaults> defaults =
            std::make_unique<foundation::UserDefaults>(home.tmp() / "defaults.plist");
    std::shared_ptr<soundcloud::testsupport::SwitchedReachability> reachability =
            std::make_shared<soundcloud::testsupport::SwitchedReachability>();
    foundation::NotificationCenter center;
    std::unique_ptr<AudioLibraryFileManager> files;
    std::unique_ptr<QWidget> host;
    std::unique_ptr<AudioLibraryViewController> screen;
    std::vector<std::string> opened;
    struct RecordingClipboard final : AudioLibraryClipboard {
        std::vector<std::string> uris;
        void setFileURI(const std::string& uri) override { uris.push_back(uri); }
    } clipboard;
    bool systemClipboard = false;  // true: the screen's own QClipboard one
    // What the preview player plays on; nullptr: the platform's default.
    std::shared_ptr<platform::audio::AudioDriver> previewDriver;

    void SetUp() override {
        dispatch::markMainThread();
        model::setDeviceClass(model::DeviceClass::Tablet);
        defaults->setString(soundcloud::kClientIdKey, "client-7");
        defaults->setString(soundcloud::kApiHostKey, fake.baseUrl());
        defaults->setBool(net::kAllowLoopbackHttpKey, true);
        defaults->setBool(soundcloud::kTokenInFileKey, true);
        std::filesystem::create_directories(documents());
        files = std::make_unique<AudioLibraryFileManager>(
                AudioLibraryFileManager::Dependencies{documents(), defaults.get(), &center});
    }

    void TearDown() override {
        screen.reset();
        host.reset();
        model::setDeviceClass(model::DeviceClass::Tablet);
        WidgetTest::TearDown();
    }

    std::filesystem::path documents() const { return home.root() / "Documents"; }

    void signIn() {
        soundcloud::testsupport::storeFakeToken(fake, home.tmp());
        // The screen asks for the profile on each appearance while signed in.
        fake.answerJson("GET", "/me.json", 200, R"({"username":"tester"})");
    }

    // What reached the fake, but for the profile requests.
    std::vector<fakes::RecordedRequest> listRequests() {
        std::vector<fakes::RecordedRequest> out;
        for (auto& r : fake.server().requests())
            if (r.path != "/me.json") out.push_back(r);
        return out;
    }

    AudioLibraryViewController::Environment environment() {
        AudioLibraryViewController::Environment env;
        env.service.defaults = defaults.get();
        env.service.tokenFolder = home.tmp();
        env.service.reachability = reachability;
        env.service.openURL = [this](const std::string& url) {
            opened.push_back(url);
            return true;
        };
        env.service.timeoutSeconds = 10;
        env.fileManager = files.get();
        env.pictures.allowLoopbackHttp = true;
        env.clipboard = systemClipboard ? nullptr : &clipboard;
        env.previewDriver = previewDriver;
        return env;
    }

    // The screen made and presented at the device class's root size, in
    // landscape or portrait.
    AudioLibraryViewController& present(model::DeviceClass device, bool landscape = true, int category = 0,
                                        const std::string& appID = "") {
        model::setDeviceClass(device);
        QSize size = app::AppWindow::rootSizeForDeviceClass();
        if (!landscape) size.transpose();
        host = std::make_unique<QWidget>();
        host->resize(size);
        host->show();  // offscreen: shown only to get its resize events
        screen = std::make_unique<AudioLibraryViewController>(
                std::map<std::string, std::string>{{"clientID", "client-7"},
                                                   {"clientSecret", ""},
                                                   {"redirectURL", "noteweave://soundcloud"}},
                environment());
        screen->setSoundCloudAppID(appID);
        screen->selectCategoryAtIndex(category);
        screen->present(host.get());
        return *screen;
    }

    void tapCategory(int category) {
        auto* panel = screen->categoryView();
        QTest::mouseClick(panel, Qt::LeftButton, {}, panel->buttonRect(category).center());
    }

    void tapToolBarItem(AudioLibraryToolBar::Item item) {
        auto* bar = screen->toolBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->itemRect(item).center());
    }

    // Drains the main queue until `done` holds (network answers arrive there).
    static bool waitFor(const std::function<bool()>& done, double seconds = 10) {
        return dispatch::runMainQueueUntil(done, seconds);
    }
    // Runs the main queue for `seconds` whatever arrives (slides and fetches finish meanwhile).
    static void runFor(double seconds) { waitFor([] { return false; }, seconds); }

    // A 16-bit stereo WAV file made with sox in the documents folder: `seconds`
    // of `sound` (sox's synth arguments and effects) at `rate`.
    void makeWave(const std::string& name, const std::string& rate, const std::string& seconds,
                  const std::vector<std::string>& sound) {
        std::vector<std::string> argv{"sox", "-n", "-r", rate, "-c", "2", "-b", "16",
                                      (documents() / name).string(), "synth", seconds};
        argv.insert(argv.end(), sound.begin(), sound.end());
        const auto made = nw::testing::runProcess(argv);
        ASSERT_EQ(made.exitCode, 0) << made.err;
    }
    // Such a file filed as a recorded track; its record becomes active.
    void fileRecordedTrack(const std::string& name, const std::string& rate = "44100", const std::string& seconds = "1",
                           const std::vector<std::string>& sound = {"sine", "440", "vol", "0.5"}) {
        ASSERT_NO_FATAL_FAILURE(makeWave(name, rate, seconds, sound));
        ASSERT_TRUE(files->addRecordedTrackOfPath((documents() / name).string(), std::nullopt, 0));
    }
};

}  // namespace nw::audiolib::testsupport
