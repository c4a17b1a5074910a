// What the screen logic's tests share: a home of their own, the service fake
// with the client's settings pointing at it, the client, the file database in
// the home's documents folder, a preview player on an offline driver, a
// switchable reachability, the plain list and a screen that writes down what
// the logic asked of it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audiolib/AudioLibraryLogic.h"
#include "audiolib/soundcloud/SoundCloudManager.h"
#include "audiolib/soundcloud/tests/SoundCloudTestSupport.h"
#include "audiolib/tests/support/TrackListModel.h"
#include "platform/audio/AudioDriver.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/testing/TestHome.h"
#include "tests/fakes/SoundCloudFake.h"

namespace nw::audiolib::logictest {

// Gives a test a complete screen logic joined to working parts and to recorders. SetUp writes
// settings that point at the fake service and calls make, which builds the player, the manager,
// the file database and then the logic, handing plain pointers to the earlier objects on to the
// later ones. What the logic asks for lands in the recording screen, the clipboard and the plain
// list, where a test reads it back. Events come to the logic through the delegates, which make
// sets last.
struct RecordingScreen final : AudioLibraryLogicScreen {
    std::vector<AlertText> alerts;
    std::vector<std::string> log;
    std::vector<std::optional<std::string>> userNames;
    std::vector<float> progress;
    std::string timeText = "(unset)";
    std::optional<double> position;
    // Works both ways: showWaveform and dismissWaveform change waveformVisible and the logic reads
    // it back. Nothing here writes touching or touchFraction, so a test sets them itself to play a
    // finger on the waveform.
    bool waveformVisible = false, touching = false;
    double touchFraction = 0;
    int indicatorShown = 0, indicatorDismissed = 0, panelCovered = 0;
    std::vector<std::string> titles;

    void showAlert(const AlertText& a) override { alerts.push_back(a); }
    void showProgressIndicator() override { ++indicatorShown; }
    void dismissProgressIndicator() override { ++indicatorDismissed; }
    void updateProgressBar(float p) override { progress.push_back(p); }
    // An absent name is kept as an empty optional, so there is one entry per call; the second text
    // is dropped.
    void setUserInfo(const std::optional<std::string>& name, const std::optional<std::string>&) override {
        userNames.push_back(name);
    }
    void updateAuthenticationButton() override { log.push_back("auth button"); }
    void setNavigationBarTitle(const std::string& t) override { titles.push_back(t); }
    void dismissCategoryView() override { ++panelCovered; }
    bool isWaveformVisible() const override { return waveformVisible; }
    void showWaveform() override { waveformVisible = true; }
    void dismissWaveform() override { waveformVisible = false; }
    void setWaveformTimeText(const std::string& t) override { timeText = t; }
    void setWaveformPosition(double f) override { position = f; }
    bool isWaveformTouching() const override { return touching; }
    double waveformTouchPosition() const override { return touchFraction; }
};

struct RecordingClipboard final : AudioLibraryClipboard {
    std::vector<std::string> uris;
    void setFileURI(const std::string& uri) override { uris.push_back(uri); }
};

class LogicTest : public ::testing::Test {
protected:
    nw::testing::TestHome home;
    fakes::SoundCloudFake fake;
    std::unique_ptr<foundation::UserDefaults> defaults;
    std::shared_ptr<soundcloud::testsupport::SwitchedReachability> reach =
            std::make_shared<soundcloud::testsupport::SwitchedReachability>();
    std::unique_ptr<AudioLibraryPlayer> player;
    std::unique_ptr<soundcloud::SoundCloudManager> manager;
    std::unique_ptr<AudioLibraryFileManager> files;
    TrackListModel list;
    RecordingScreen screen;
    RecordingClipboard clipboard;
    std::unique_ptr<AudioLibraryLogic> logic;
    std::vector<std::string> opened;
    // Read only inside make, so a queue assigned in a test body needs another make call to reach
    // the logic.
    std::shared_ptr<dispatch::Queue> workQueue;  // the logic's; nullptr: its default

    void SetUp() override {
        dispatch::markMainThread();
        ASSERT_TRUE(foundation::ensureHomeLayout());
        defaults = std::make_unique<foundation::UserDefaults>(home.tmp() / "defaults.plist");
        // Must come before make, so that the manager built there is given settings that already
        // name the fake.
        soundcloud::testsupport::pointAtFake(*defaults, fake);
        make(DeviceClass::Phone, InterfaceOrientation::Portrait);
    }

    // Both delegates are cleared before the logic goes, so neither object keeps a pointer to a
    // destroyed one. The null checks matter when the assertion in SetUp fails: gtest still runs
    // TearDown, and nothing has been made by then.
    void TearDown() override {
        if (manager) manager->setDelegate(nullptr);
        if (files) files->setDelegate(nullptr);
        logic.reset();
    }

    void make(DeviceClass device, InterfaceOrientation orientation) {
        if (manager) manager->setDelegate(nullptr);
        if (files) files->setDelegate(nullptr);
        logic.reset();
        // The manager was given a pointer to the old player's stream player, so it has to go
        // before the next line replaces that player.
        manager.reset();
        player = std::make_unique<AudioLibraryPlayer>(std::make_shared<platform::audio::OfflineDriver>(44100, 256));
        soundcloud::SoundCloudManager::Options o;
        o.defaults = defaults.get();
        o.tokenFolder = home.tmp();
        o.openURL = [this](const std::string& url) { opened.push_back(url); return true; };
        // The logic gets the same object below, so one switch changes the network for both.
        o.reachability = reach;
        o.timeoutSeconds = 10;
        manager = std::make_unique<soundcloud::SoundCloudManager>(o, &player->streamPlayer());
        AudioLibraryFileManager::Dependencies fd;
        fd.directory = foundation::documentsDirectory();
        fd.defaults = defaults.get();
        files = std::make_unique<AudioLibraryFileManager>(fd);
        AudioLibraryLogic::Dependencies d;
        d.soundCloud = manager.get();
        d.files = files.get();
        d.player = player.get();
        d.reachability = reach;
        d.list = &list;
        d.screen = &screen;
        d.clipboard = &clipboard;
        d.clientID = "client-7";
        d.device = device;
        d.orientation = orientation;
        d.workQueue = workQueue;
        logic = std::make_unique<AudioLibraryLogic>(d);
        manager->setDelegate(logic.get());
        player->setDelegate(logic.get());
        files->setDelegate(logic.get());
    }

    void signIn() {
        // The token goes into the folder that make gave the manager as tokenFolder. A failed
        // ASSERT here ends signIn only; the calling test goes on.
        soundcloud::testsupport::storeFakeToken(fake, home.tmp());
        ASSERT_TRUE(manager->isAuthenticated());
    }

    bool runUntil(const std::function<bool()>& done, double seconds = 10) {
        return dispatch::runMainQueueUntil(done, seconds);
    }
};

}  // namespace nw::audiolib::logictest
