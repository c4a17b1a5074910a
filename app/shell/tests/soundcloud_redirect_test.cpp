// The shell's open-URL hook hands the service client's sign-in redirect to
// the live client (through the real services' adapter), which exchanges the
// code at the service fake's token address; any other address under the
// app's scheme is still accepted with no action.
#include <gtest/gtest.h>

#include "app/shell/AppDelegate.h"
#include "app/shell/testing/WidgetTestApp.h"
#include "audiolib/soundcloud/tests/SoundCloudTestSupport.h"
#include "platform/net/OAuth2CodeFlow.h"
#include "platform/testing/TestHome.h"
#include "support/FakeServices.h"

namespace nw::app {
namespace {

class SoundCloudRedirect : public testing::WidgetTest {
protected:
    nw::testing::TestHome home;
    test::FakeServices fakes{home.root() / "defaults.plist"};
    fakes::SoundCloudFake service;
    audiolib::soundcloud::testsupport::RecordingDelegate reports;
    audiolib::soundcloud::testsupport::StandInPlayer player;
    std::vector<std::string> opened;

    std::unique_ptr<audiolib::soundcloud::SoundCloudManager> makeClient() {
        namespace sc = audiolib::soundcloud;
        fakes.defaults->setString(sc::kClientIdKey, "client-7");
        fakes.defaults->setString(sc::kApiHostKey, service.baseUrl());
        fakes.defaults->setBool(net::kAllowLoopbackHttpKey, true);
        fakes.defaults->setBool(sc::kTokenInFileKey, true);
        sc::SoundCloudManager::Options o;
        o.defaults = fakes.defaults.get();
        o.tokenFolder = home.tmp();
        o.openURL = [this](const std::string& url) { opened.push_back(url); return true; };
        auto client = std::make_unique<sc::SoundCloudManager>(o, &player);
        client->setDelegate(&reports);
        return client;
    }
};

TEST_F(SoundCloudRedirect, TheHookHandsTheRedirectToTheClientWhichExchangesItsCode) {
    service.answerTokenExchange();
    AppServices services = fakes.record();
    services.audioLibrary = realAppServices().audioLibrary;
    ASSERT_NE(services.audioLibrary, nullptr);
    AppDelegate app(services);
    auto client = makeClient();

    // No sign-in under way: accepted, nothing sent.
    EXPECT_TRUE(app.openURL("noteweave://soundcloud?code=x"));
    const int screen = 0;
    client->showLoginViewWithPresentedViewController(&screen);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(app.openURL(fakes::SoundCloudFake::redirectAfterAllowing(opened[0], "x")));
    ASSERT_TRUE(dispatch::runMainQueueUntil([&] { return !reports.log.empty(); }, 10));
    EXPECT_EQ(reports.log, std::vector<std::string>{"signed in"});
    const auto tokens = service.requestsTo("/oauth2/token");
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_EQ(net::queryValue(net::parseQuery(tokens[0].body), "code"), "x");
    EXPECT_TRUE(client->isAuthenticated());
    EXPECT_TRUE(fakes.log.empty());  // nothing else of the app was called
}

}  // namespace
}  // namespace nw::app
