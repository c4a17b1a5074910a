// Sign-in against the service fake: the authorise page's PKCE challenge
// matches the verifier that the exchange sends (checked with python's
// hashlib), the redirect reaches the live manager and is exchanged at the
// fake's token address, the token lands in the store and logOut erases it;
// with no client id nothing is sent.
#include <gtest/gtest.h>

#include <fstream>

#include "audiolib/soundcloud/tests/SoundCloudTestSupport.h"
#include "platform/net/OAuth2CodeFlow.h"
#include "platform/testing/Process.h"

namespace nw::audiolib::soundcloud {
namespace {

using testsupport::SoundCloudTest;

std::string queryOf(const std::string& url) {
    const auto q = url.find('?');
    return q == std::string::npos ? "" : url.substr(q + 1);
}

TEST_F(SoundCloudTest, SignInSendsAChallengeOfTheVerifierAndExchangesTheRedirectsCode) {
    NW_REQUIRE_AVAILABLE(nw::testing::missingPythonModules({"hashlib", "base64"}));
    fake.answerAuthorisePage();
    fake.answerTokenExchange();
    auto manager = makeManager();
    EXPECT_FALSE(manager->isAuthenticated());
    // Just an address to pass as the presenting controller; the test never reads the value.
    const int screen = 0;
    manager->showLoginViewWithPresentedViewController(&screen);
    // ASSERT and not EXPECT, because opened[0] is read next and must exist.
    ASSERT_EQ(opened.size(), 1u);
    const std::string authorize = opened[0];
    // rfind with start position 0 can match only at the very beginning, so a result of 0 means
    // "starts with".
    EXPECT_EQ(authorize.rfind(fake.baseUrl() + "/connect?", 0), 0u) << authorize;
    // The "browser" visits the page.
    net::HttpClientOptions o;
    o.allowLoopbackHttp = true;
    // Besides its status, this visit puts the /connect request into the fake's record, from which
    // the page's parameters are read further down.
    ASSERT_EQ(net::HttpClient(o).perform({"GET", authorize, {}, ""}).status, 200);

    // The shell's hook hands the redirect to the live manager.
    EXPECT_FALSE(SoundCloudManager::handleSignInRedirect("noteweave://other?code=x"));
    // The redirect is built from the opened address, not written by hand, because a redirect whose
    // state is not the one of this attempt is refused.
    EXPECT_TRUE(SoundCloudManager::handleSignInRedirect(fakes::SoundCloudFake::redirectAfterAllowing(authorize, "x")));
    // The exchange runs asynchronously, so the log and the signed-in state are read only after the
    // delegate has been told.
    ASSERT_TRUE(waitForReports(1));
    EXPECT_EQ(delegate.log, std::vector<std::string>{"signed in"});
    EXPECT_TRUE(manager->isAuthenticated());

    // Path and query are joined with '?' and queryOf cuts them apart again, which leaves
    // parseQuery the recorded query alone.
    const auto page = net::parseQuery(queryOf(fake.requestsTo("/connect").at(0).path + "?" +
                                              fake.requestsTo("/connect").at(0).query));
    EXPECT_EQ(net::queryValue(page, "client_id"), "client-7");
    EXPECT_EQ(net::queryValue(page, "redirect_uri"), "noteweave://soundcloud");
    EXPECT_EQ(net::queryValue(page, "code_challenge_method"), "S256");
    const auto tokens = fake.requestsTo("/oauth2/token");
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_EQ(tokens[0].method, "POST");
    const auto form = net::parseQuery(tokens[0].body);
    EXPECT_EQ(net::queryValue(form, "code"), "x");
    EXPECT_EQ(net::queryValue(form, "grant_type"), "authorization_code");
    EXPECT_EQ(net::queryValue(form, "client_secret"), "secret-9");
    // The client proves itself by the secret in the form body; the exchange carries no
    // Authorization header.
    EXPECT_FALSE(fakes::SoundCloudFake::carriesAuthorization(tokens[0]));
    // A missing verifier becomes an empty string and fails the length check below. 43 is the least
    // length PKCE allows, and also what 32 bytes give in unpadded base64url.
    const std::string verifier = net::queryValue(form, "code_verifier").value_or("");
    ASSERT_GE(verifier.size(), 43u);
    // The challenge is worked out again independently: SHA-256 of the verifier, then base64url
    // without padding. The 32-byte digest encodes to 44 characters, the last a '=', so 43 remain.
    const auto r = nw::testing::runPython(
        "import sys, hashlib, base64\n"
        "v = sys.argv[1].encode()\n"
        "print(base64.urlsafe_b64encode(hashlib.sha256(v).digest()).decode().rstrip('='))\n",
        {verifier});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Python's print ends the line, so the expected side gets a newline too.
    EXPECT_EQ(net::queryValue(page, "code_challenge").value_or("") + "\n", r.out);

    // Lists now carry the account; logOut erases the token from the store.
    fake.answerTrackPage("/me/tracks", "[]", std::nullopt);
    manager->requestUploadedTrackInfoWithFilters({});
    // The log still holds "signed in", so the list's report is the second one.
    ASSERT_TRUE(waitForReports(2));
    EXPECT_TRUE(fake.authorised(fake.requestsTo("/me/tracks").at(0)));
    manager->logOut();
    EXPECT_FALSE(manager->isAuthenticated());
    EXPECT_FALSE(std::filesystem::exists(home.tmp() / kTokenFileName));
    EXPECT_TRUE(fake.server().verify());
}

// The store is read on the first question only: every tool-bar rebuild asks,
// and the desktop's secret service is slow to ask. logOut() still empties both.
TEST_F(SoundCloudTest, TheStoredTokenIsReadOnceAndLogOutForgetsItInMemoryAndInTheStore) {
    storeToken();
    auto manager = makeManager();
    // This first question loads the token into memory. It has to come before the file is
    // overwritten, or the manager would read the new contents instead.
    ASSERT_TRUE(manager->isAuthenticated());
    const auto file = home.tmp() / kTokenFileName;
    // The unnamed stream is destroyed at the end of the statement, so the text is on disk before
    // the next question.
    std::ofstream(file, std::ios::trunc) << "no token";
    EXPECT_TRUE(manager->isAuthenticated());  // not read again
    manager->logOut();
    EXPECT_FALSE(manager->isAuthenticated());
    EXPECT_FALSE(std::filesystem::exists(file));
    // A new manager has no remembered token, so its "no" comes from the store.
    EXPECT_FALSE(makeManager()->isAuthenticated());
}

TEST_F(SoundCloudTest, ARefusedExchangeOrARedirectOfAnotherAttemptSignsNobodyIn) {
    fake.answerTokenError(401);
    auto manager = makeManager();
    const int screen = 0;
    manager->showLoginViewWithPresentedViewController(&screen);
    ASSERT_EQ(opened.size(), 1u);
    // A foreign state is turned down without ending the attempt: the genuine redirect on the next
    // line is still accepted.
    EXPECT_FALSE(manager->handleOpenURL("noteweave://soundcloud?code=x&state=not-ours"));
    EXPECT_TRUE(manager->handleOpenURL(fakes::SoundCloudFake::redirectAfterAllowing(opened[0], "x")));
    ASSERT_TRUE(waitForReports(1));
    EXPECT_EQ(delegate.log, std::vector<std::string>{"sign-in failed 401"});
    EXPECT_FALSE(manager->isAuthenticated());
    // One request in all shows that the refused redirect started no exchange.
    EXPECT_EQ(fake.requestsTo("/oauth2/token").size(), 1u);
}

TEST_F(SoundCloudTest, WithoutAClientIdSignInIsOffAndSendsNothing) {
    defaults->setString(kClientIdKey, "");
    auto manager = makeManager();
    const int screen = 0;
    EXPECT_FALSE(manager->signInEnabled());
    manager->showLoginViewWithPresentedViewController(&screen);
    EXPECT_TRUE(opened.empty());
    // Without an attempt under way even a redirect to the right address is not taken.
    EXPECT_FALSE(manager->handleOpenURL("noteweave://soundcloud?code=x"));
    manager->requestUserInfo();
    // The condition is never true, so the main queue runs for the whole 0.3 seconds and a request
    // or report sent by mistake has time to show.
    dispatch::runMainQueueUntil([] { return false; }, 0.3);
    EXPECT_EQ(fake.server().requestCount(), 0u);
    EXPECT_TRUE(delegate.log.empty());
}

TEST_F(SoundCloudTest, TheScreensClientInformationWinsOverTheSettingsAndTheSecretGoesOnlyToTheExchange) {
    fake.answerTokenExchange();
    // With the setting emptied, "from-screen" can come only from clientInfo.
    defaults->setString(kClientIdKey, "");
    SoundCloudManager::Options o;
    o.defaults = defaults.get();
    o.tokenFolder = home.tmp();
    o.clientInfo = {{"clientID", "from-screen"}, {"clientSecret", "screen-secret"}, {"redirectURL", kRedirectUrl}};
    o.openURL = [this](const std::string& url) { opened.push_back(url); return true; };
    SoundCloudManager manager(o, &player);
    manager.setDelegate(&delegate);
    const int screen = 0;
    manager.showLoginViewWithPresentedViewController(&screen);
    ASSERT_EQ(opened.size(), 1u);
    const auto page = net::parseQuery(queryOf(opened[0]));
    EXPECT_EQ(net::queryValue(page, "client_id"), "from-screen");
    // Searching for the bare word catches both a client_secret parameter and the value
    // "screen-secret".
    EXPECT_EQ(opened[0].find("secret"), std::string::npos);
    EXPECT_TRUE(manager.handleOpenURL(fakes::SoundCloudFake::redirectAfterAllowing(opened[0], "c")));
    ASSERT_TRUE(waitForReports(1));
    const auto form = net::parseQuery(fake.requestsTo("/oauth2/token").at(0).body);
    EXPECT_EQ(net::queryValue(form, "client_id"), "from-screen");
    EXPECT_EQ(net::queryValue(form, "client_secret"), "screen-secret");
}

}  // namespace
}  // namespace nw::audiolib::soundcloud
