// What the service client's tests share: a home of their own with settings
// pointing at the service fake, a delegate that writes down every report in
// order, a stand-in player and a switchable reachability.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audiolib/soundcloud/SoundCloudManager.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/TokenStore.h"
#include "platform/testing/TestHome.h"
#include "tests/fakes/SoundCloudFake.h"

namespace nw::audiolib::soundcloud::testsupport {

// Gives the client's tests one fixture in which a scripted service, the settings, the manager and
// its observers are wired together. SetUp() points the settings at the fixture's own service, and
// makeManager() builds a client on them whose reports land in the recording delegate. A test
// starts a request, drains the main queue with waitForReports() and compares the log. A token has
// to be stored before the client first looks for one, since the store is read once. Progress
// values and downloaded chunks go to members of their own, so they do not count as reports.
struct RecordingDelegate final : SoundCloudManagerDelegate {
    std::vector<std::string> log;
    std::vector<nlohmann::json> lists;
    std::vector<bool> nextFlags;
    std::vector<float> uploadProgress;
    std::vector<float> downloadProgress;
    std::string downloaded;

    void authenticationDidSucceedInSoundCloudManager(SoundCloudManager&) override { log.push_back("signed in"); }
    void authenticationDidFailWithError(SoundCloudManager&, const SoundCloudError& e) override {
        log.push_back("sign-in failed " + std::to_string(e.status));
    }
    void userInfoReceptionDidFinishWithInfo(SoundCloudManager&, const nlohmann::json&) override { log.push_back("profile"); }
    void trackInfoReceptionDidFinishWithInfo(SoundCloudManager&, const nlohmann::json& tracks, bool next) override {
        log.push_back("list");
        lists.push_back(tracks);
        nextFlags.push_back(next);
    }
    void favoriteStateDidChangeInSoundCloudManager(SoundCloudManager&) override { log.push_back("favourite"); }
    void trackDidDeleteInSoundCloudManager(SoundCloudManager&) override { log.push_back("deleted"); }
    void trackInfoDidUpdateInSoundCloudManager(SoundCloudManager&) override { log.push_back("updated"); }
    void uploadDidFinishInSoundCloudManager(SoundCloudManager&) override { log.push_back("uploaded"); }
    void downloadDidFinishInSoundCloudManager(SoundCloudManager&) override { log.push_back("downloaded"); }
    void isUploadingTrackWithProgress(SoundCloudManager&, float p) override { uploadProgress.push_back(p); }
    void someDataDidDownloadWithProgress(SoundCloudManager&, std::string_view chunk, float p) override {
        downloaded.append(chunk);
        downloadProgress.push_back(p);
    }
    void errorDidOccurWithRequest(SoundCloudManager&, const std::optional<SoundCloudError>& e,
                                  SoundCloudRequestKind kind) override {
        // The kind appears as its number: a failed list (TrackList = 2) without an error object
        // reads "error 2 without error". Status and message are not kept here.
        log.push_back("error " + std::to_string(static_cast<int>(kind)) + (e ? " with error" : " without error"));
    }
    void requestDidCancel(SoundCloudManager&, SoundCloudRequestKind kind) override {
        log.push_back("cancel " + std::to_string(static_cast<int>(kind)));
    }
};

struct StandInPlayer final : SoundCloudStreamPlayer {
    bool paused = false, stopped = true, refusesStop = false;
    std::vector<std::string> calls;
    std::string playedData;
    bool isPaused() const override { return paused; }
    void resumePlayback() override { calls.push_back("resume"); paused = false; }
    // With refusesStop set the call is still logged, but stopped and paused keep their values, so
    // a caller that checks isStopped() afterwards meets a player that did not end.
    void stop() override { calls.push_back("stop"); if (!refusesStop) { stopped = true; paused = false; } }
    bool isStopped() const override { return stopped; }
    bool playNetworkTrackWithData(std::string data, std::int64_t ms) override {
        calls.push_back("play " + std::to_string(ms));
        playedData = std::move(data);
        stopped = false;
        return true;
    }
};

struct SwitchedReachability final : Reachability {
    bool reachable = true;
    bool isReachable() const override { return reachable; }
};

// The client's settings pointed at `fake` as client "client-7", loopback
// HTTP allowed and the token kept in a file.
inline void pointAtFake(foundation::UserDefaults& defaults, const fakes::SoundCloudFake& fake) {
    defaults.setString(kClientIdKey, "client-7");
    defaults.setString(kClientSecretKey, "secret-9");
    defaults.setString(kApiHostKey, fake.baseUrl());
    defaults.setBool(net::kAllowLoopbackHttpKey, true);
    defaults.setBool(kTokenInFileKey, true);
}

// Signs in as the fake's account without the browser round trip: the token
// file in `tokenFolder`, as a client made afterwards reads it.
inline void storeFakeToken(const fakes::SoundCloudFake& fake, const std::filesystem::path& tokenFolder) {
    net::OAuth2Token t;
    t.accessToken = fake.accessToken();
    // The client ID repeats the one pointAtFake() sets, and tokenFolder has to be the folder the
    // manager's Options name. FileOnly goes with the kTokenInFileKey setting.
    net::TokenStore store(kTokenServiceName, "client-7", tokenFolder / kTokenFileName,
                          net::TokenStore::Backend::FileOnly);
    // A failed ASSERT returns from this helper only; the calling test runs on, already marked as
    // failed.
    ASSERT_TRUE(store.save(t.serialized()));
}

class SoundCloudTest : public ::testing::Test {
protected:
    // Declared before defaults because their file lies in home.tmp(); members are destroyed in
    // reverse order, so the home also outlasts them.
    nw::testing::TestHome home;
    fakes::SoundCloudFake fake;
    std::unique_ptr<foundation::UserDefaults> defaults =
        std::make_unique<foundation::UserDefaults>(home.tmp() / "defaults.plist");
    RecordingDelegate delegate;
    StandInPlayer player;
    std::vector<std::string> opened;  // what the manager opened in the "browser"

    void SetUp() override {
        dispatch::markMainThread();
        pointAtFake(*defaults, fake);
    }

    // The manager keeps plain pointers to player and delegate and a hook that captures this, so it
    // must not outlive the fixture. A local in the test body meets that. Reachability is left
    // unset, which selects defaultReachability().
    std::unique_ptr<SoundCloudManager> makeManager() {
        SoundCloudManager::Options o;
        o.defaults = defaults.get();
        o.tokenFolder = home.tmp();
        o.openURL = [this](const std::string& url) { opened.push_back(url); return true; };
        o.timeoutSeconds = 10;
        auto m = std::make_unique<SoundCloudManager>(o, &player);
        m->setDelegate(&delegate);
        return m;
    }

    void storeToken() { storeFakeToken(fake, home.tmp()); }

    // Drains the main queue until the delegate has heard `count` reports.
    bool waitForReports(std::size_t count, double seconds = 10) {
        // count is the total since the test began, not the number of new reports: after one
        // report, the next request waits for 2.
        return dispatch::runMainQueueUntil([&] { return delegate.log.size() >= count; }, seconds);
    }
};

}  // namespace nw::audiolib::soundcloud::testsupport
