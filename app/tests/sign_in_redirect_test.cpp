// The Dropbox sign-in coming back into the running app, end to end: this test
// process is the running app (the shell's real services and delegate, its
// single-instance socket on the home whose settings point the uploader at
// the Dropbox fake); the sign-in page goes to the shell's open-URL hook; the
// "browser's" redirect reaches the app through a second `noteweave` process,
// which exits 0, and the app exchanges the code with the fake.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/shell/AppDelegate.h"
#include "app/shell/OpenURL.h"
#include "app/shell/SingleInstance.h"
#include "app/shell/testing/WidgetTestApp.h"
#include "content/DropboxUploader.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/DropboxApi.h"
#include "platform/net/HttpClient.h"
#include "platform/net/OAuth2CodeFlow.h"
#include "platform/testing/ChildProcess.h"
#include "platform/testing/Process.h"
#include "platform/testing/TestHome.h"
#include "tests/fakes/DropboxFake.h"

namespace nw::app {
namespace {

namespace fs = std::filesystem;
namespace api = net::dropbox;

constexpr const char* kKey = "e2ekey42";
constexpr const char* kSecret = "e2e-secret-Zq";

class SignInRedirect : public testing::WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        ASSERT_TRUE(foundation::ensureHomeLayout());
        // The app's own settings, in its home's defaults file.
        foundation::UserDefaults& defaults = foundation::UserDefaults::standardUserDefaults();
        for (const char* key : {content::kCloudStorageAuthorizeHostKey, content::kCloudStorageTokenHostKey,
                                content::kCloudStorageApiHostKey, content::kCloudStorageContentHostKey})
            defaults.setString(key, fake_.baseUrl());
        defaults.setBool(net::kAllowLoopbackHttpKey, true);
        defaults.setBool(content::kCloudStorageTokenInFileKey, true);
        defaults.setString(content::kCloudStorageAppKeyKey, kKey);
        defaults.setString(content::kCloudStorageAppSecretKey, kSecret);
        defaults.synchronize();
        content::DropboxUploader::sharedUploader().resetForTesting();
        setExternalURLOpenerForTesting([this](const std::string& url) {
            opened_.push_back(url);
            return true;
        });
    }
    void TearDown() override {
        setExternalURLOpenerForTesting({});
        content::DropboxUploader::sharedUploader().resetForTesting();
        dispatch::drainMainQueue();
        WidgetTest::TearDown();
    }
    // Runs the Qt loop and the main queue until `done` or `seconds` pass.
    template <typename Done>
    static bool runUntil(Done done, double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            dispatch::drainMainQueue();
        }
        return true;
    }

    nw::testing::TestHome home_;
    fakes::DropboxFake fake_;
    std::vector<std::string> opened_;
};

TEST_F(SignInRedirect, TheRedirectFromASecondNoteweaveSignsTheRunningAppIn) {
    NW_REQUIRE_PYTHON();
    // The shell's real services and delegate, as the launch makes them.
    AppServices services = realAppServices();
    AppDelegate delegate(services);
    foundation::UserDefaults& defaults = *services.userDefaults;
    services.content->setUpUploader(defaults.stringForKey(content::kCloudStorageAppKeyKey).value_or(""),
                                    defaults.stringForKey(content::kCloudStorageAppSecretKey).value_or(""));
    SingleInstance instance(singleInstanceSocketPath(foundation::homeDirectory()));
    ASSERT_EQ(instance.claim(std::nullopt), SingleInstance::Outcome::Listening);
    std::vector<std::pair<std::string, bool>> handled;
    instance.setURLHandler([&](const std::string& url) { handled.emplace_back(url, delegate.openURL(url)); });

    content::DropboxUploader& uploader = content::DropboxUploader::sharedUploader();
    ASSERT_FALSE(uploader.isLoggedIn());
    const int screen = 0;  // stands for the presenting screen
    ASSERT_TRUE(uploader.showLogInViewFromViewController(&screen, [] {}));
    ASSERT_EQ(opened_.size(), 1u) << "the sign-in page goes to the shell's open-URL hook";
    const std::string page = fake_.baseUrl() + api::kAuthorizePath + "?";
    ASSERT_EQ(opened_[0].rfind(page, 0), 0u) << opened_[0];
    const net::QueryItems items = net::parseQuery(opened_[0].substr(page.size()));
    EXPECT_EQ(net::queryValue(items, "redirect_uri"), std::string("db-") + kKey + "://2/token");

    // What the browser would hand the desktop's link handler.
    fake_.answerTokenExchange();
    const std::string redirect = std::string("db-") + kKey + "://2/token?code=E2E-C0DE&state=" +
                                 net::percentEncode(net::queryValue(items, "state").value_or(""));
    nw::testing::ChildProcess second({NW_NOTEWEAVE_BIN, redirect}, std::chrono::seconds(20));
    ASSERT_TRUE(second.started());
    ASSERT_TRUE(runUntil([&] { return !second.running(); }, 20)) << second.standardError();
    EXPECT_EQ(second.wait(std::chrono::seconds(1)), 0) << second.standardError();
    ASSERT_TRUE(runUntil([&] { return uploader.isLoggedIn(); }, 10)) << "the code was not exchanged";
    EXPECT_EQ(handled, (std::vector<std::pair<std::string, bool>>{{redirect, true}}));

    // The exchange carried the code and the verifier whose S256 the page was
    // given (python's hashlib says so), and the token is kept in the home.
    const auto exchanges = fake_.requestsTo(api::kTokenPath);
    ASSERT_EQ(exchanges.size(), 1u);
    const net::QueryItems form = net::parseQuery(exchanges[0].body);
    EXPECT_EQ(net::queryValue(form, "code"), std::string("E2E-C0DE"));
    const std::string verifier = net::queryValue(form, "code_verifier").value_or("");
    const auto challenge = nw::testing::runPython(
        "import base64, hashlib, sys\n"
        "d = hashlib.sha256(sys.argv[1].encode()).digest()\n"
        "print(base64.urlsafe_b64encode(d).decode().rstrip('='))\n",
        {verifier});
    ASSERT_EQ(challenge.exitCode, 0) << challenge.err;
    EXPECT_EQ(net::queryValue(items, "code_challenge").value_or("") + "\n", challenge.out);
    EXPECT_TRUE(fs::exists(uploader.tokenFilePath())) << uploader.tokenFilePath();
    EXPECT_EQ(uploader.tokenFilePath().parent_path(), foundation::libraryDirectory());
}

}  // namespace
}  // namespace nw::app
