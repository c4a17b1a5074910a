// Track lists against the service fake: the exact query items, next_href
// followed verbatim and its absence ending paging, malformed pages as kind 2,
// retries, and the account kept from a second port named by next_href or a redirect.
#include <gtest/gtest.h>

#include "audiolib/soundcloud/tests/SoundCloudTestSupport.h"
#include "platform/net/OAuth2CodeFlow.h"

namespace nw::audiolib::soundcloud {
namespace {

using testsupport::SoundCloudTest;

// Runs the client's lists, downloads, streamed playback and profile requests against scripted
// answers and compares both ends: what the service received and what the delegate logged. The
// first test checks listFilters() alone; the others use the shared fixture. They script the
// answers, store a token where the account matters, make a manager and start a request. Most wait
// for its report before the next one, because a new list cancels the running one.
TEST(SoundCloudWireForm, ListFiltersCarryExactlyTheBaseItemsAndThePublicOnesOnlyWhenSet) {
    const net::QueryItems base = {{"limit", "25"}, {"order", "created_at"}, {"linked_partitioning", "true"}};
    struct Case {
        bool publicTracks;
        std::string search, appId;
        net::QueryItems extra;
    };
    const Case cases[] = {
        {false, "", "", {}},
        {false, "rain", "77", {}},  // own and liked lists take neither
        {true, "", "", {}},
        {true, "rain on me", "", {{"q", "rain on me"}}},
        {true, "", "77", {{"created_with_app_id", "77"}}},
        {true, "rain", "77", {{"q", "rain"}, {"created_with_app_id", "77"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.search + "|" + c.appId + (c.publicTracks ? " public" : ""));
        net::QueryItems want = base;
        // The extras go behind the base items, so the comparison fixes the order too: limit,
        // order, linked_partitioning, then q, then created_with_app_id.
        want.insert(want.end(), c.extra.begin(), c.extra.end());
        EXPECT_EQ(listFilters(c.publicTracks, c.search, c.appId), want);
    }
}

TEST_F(SoundCloudTest, EachListGoesToItsResourceWithTheFiltersAsTheQuery) {
    fake.answerTrackPage("/me/tracks", R"([{"id":1}])", std::nullopt);
    fake.answerTrackPage("/me/likes/tracks", R"([{"id":2}])", std::nullopt);
    fake.answerTrackPage("/tracks", R"([{"id":3}])", std::nullopt);
    storeToken();
    auto manager = makeManager();
    // An app ID is passed although this is not the public list; the query must still equal the
    // three base items.
    manager->requestUploadedTrackInfoWithFilters(listFilters(false, "", "77"));
    ASSERT_TRUE(waitForReports(1));
    manager->requestFavoriteTrackInfoWithFilters(listFilters(false, "", ""));
    ASSERT_TRUE(waitForReports(2));
    manager->requestGlobalTrackInfoWithFilters(listFilters(true, "a b", "77"));
    ASSERT_TRUE(waitForReports(3));
    const auto got = fake.server().requests();
    ASSERT_EQ(got.size(), 3u);
    const std::string base = "limit=25&order=created_at&linked_partitioning=true";
    EXPECT_EQ(got[0].path, "/me/tracks");
    EXPECT_EQ(got[0].query, base);
    EXPECT_EQ(got[1].path, "/me/likes/tracks");
    EXPECT_EQ(got[1].query, base);
    EXPECT_EQ(got[2].path, "/tracks");
    // Compared after parsing, because the search text "a b" holds a space and its escaped form is
    // not what this test fixes.
    EXPECT_EQ(net::parseQuery(got[2].query),
              (net::QueryItems{{"limit", "25"}, {"order", "created_at"}, {"linked_partitioning", "true"},
                               {"q", "a b"}, {"created_with_app_id", "77"}}));
    for (const auto& r : got) EXPECT_TRUE(fake.authorised(r)) << r.path;
    // The delegate gets the bare track array, not the page object around it.
    EXPECT_EQ(delegate.lists.at(2), nlohmann::json::parse(R"([{"id":3}])"));
}

TEST_F(SoundCloudTest, NextHrefIsFollowedVerbatimAndItsAbsenceEndsPaging) {
    // The escapes %2F and %3D would show any decoding and encoding again on the way, and
    // linked_partitioning=1 differs from the client's own "true", so added or replaced filters
    // would show as well. The received query is therefore compared as raw text below.
    const std::string next = fake.baseUrl() + "/tracks?cursor=a%2Fb%3D&limit=25&linked_partitioning=1";
    fake.answerTrackPage("/tracks", R"([{"id":1}])", next);
    storeToken();
    auto manager = makeManager();
    manager->requestGlobalTrackInfoWithFilters(listFilters(true, "", ""));
    ASSERT_TRUE(waitForReports(1));
    EXPECT_EQ(manager->nextHref(), next);
    fake.answerTrackPage("/tracks", R"([{"id":2}])", std::nullopt);
    manager->requestTrackInfoWithNextHref();
    ASSERT_TRUE(waitForReports(2));
    EXPECT_EQ(delegate.nextFlags, (std::vector<bool>{true, false}));
    EXPECT_EQ(manager->nextHref(), std::nullopt);
    const auto got = fake.requestsTo("/tracks");
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].query, "cursor=a%2Fb%3D&limit=25&linked_partitioning=1");
    EXPECT_TRUE(fake.authorised(got[1]));
}

TEST_F(SoundCloudTest, APageWithoutACollectionArrayIsAnErrorOfTheListKind) {
    const std::string bodies[] = {R"({"next_href":null})", R"({"collection":{"id":1}})", R"([1,2])", "not json"};
    // No token is stored here: a list request goes out signed out too, unlike the profile request.
    auto manager = makeManager();
    std::size_t n = 0;
    for (const auto& body : bodies) {
        SCOPED_TRACE(body);
        fake.answerJson("GET", "/me/tracks", 200, body);
        manager->requestUploadedTrackInfoWithFilters({});
        ASSERT_TRUE(waitForReports(++n));
        // The service answered 200 and only the body is unusable, so the report has no error
        // object. The 500 further down brings one.
        EXPECT_EQ(delegate.log.back(), "error 2 without error");
    }
    fake.answerJson("GET", "/me/tracks", 500, "{}");
    manager->requestUploadedTrackInfoWithFilters({});
    ASSERT_TRUE(waitForReports(++n));
    EXPECT_EQ(delegate.log.back(), "error 2 with error");
    EXPECT_TRUE(delegate.lists.empty());
}

TEST_F(SoundCloudTest, AFailedListIsAskedAgainWhileRetriesAreLeft) {
    fake.answerJson("GET", "/tracks", 503, "{}");
    fake.answerJson("GET", "/tracks", 503, "{}");
    fake.answerTrackPage("/tracks", "[]", std::nullopt);
    auto manager = makeManager();
    // The retry count is the number of attempts after the first: 2 allows three requests in all.
    // The two 503 answers use up the retries, the third request gets the empty page, and the
    // delegate hears only that last outcome. Each attempt repeats the same filters.
    manager->requestTrackInfoWithSourceURL(fake.baseUrl() + "/tracks", {{"limit", "25"}}, 2);
    ASSERT_TRUE(waitForReports(1));
    EXPECT_EQ(delegate.log, std::vector<std::string>{"list"});
    const auto got = fake.requestsTo("/tracks");
    ASSERT_EQ(got.size(), 3u);
    for (const auto& r : got) EXPECT_EQ(r.query, "limit=25");
}

TEST_F(SoundCloudTest, NoAuthorizationGoesToAnotherPortNamedByNextHrefOrByARedirect) {
    fakes::SoundCloudFake other;  // a second loopback port: another host as far as the account goes
    other.answerTrackPage("/tracks", "[]", std::nullopt);
    other.answerDownload("/file", "bytes");
    other.answerStream("/stream", "sound");
    fake.answerTrackPage("/tracks", "[]", other.baseUrl() + "/tracks?cursor=2");
    fake.server().answer("GET", "/tracks/9/download", fakes::ScriptedAnswer::redirect(302, other.baseUrl() + "/file"));
    fake.server().answer("GET", "/tracks/9/stream", fakes::ScriptedAnswer::redirect(302, other.baseUrl() + "/stream"));
    storeToken();
    auto manager = makeManager();
    manager->requestGlobalTrackInfoWithFilters({});
    ASSERT_TRUE(waitForReports(1));
    manager->requestTrackInfoWithNextHref();
    ASSERT_TRUE(waitForReports(2));
    // Here the account goes with the first request and has to be dropped at the redirect. The
    // direct download that follows tests the other case, where it must not be attached at all.
    manager->downloadTrackOfURL(fake.baseUrl() + "/tracks/9/download");
    ASSERT_TRUE(waitForReports(3));
    manager->downloadTrackOfURL(other.baseUrl() + "/file");
    ASSERT_TRUE(waitForReports(4));
    EXPECT_TRUE(manager->startStreamingTrackOfURL(fake.baseUrl() + "/tracks/9/stream", 1000, "client-7"));
    // A started stream brings no delegate report, so the wait watches the player's data. The log
    // compared below still holds just the two lists and the two downloads.
    ASSERT_TRUE(dispatch::runMainQueueUntil([&] { return !player.playedData.empty(); }, 10));
    EXPECT_EQ(player.playedData, "sound");
    EXPECT_EQ(delegate.log, (std::vector<std::string>{"list", "list", "downloaded", "downloaded"}));

    EXPECT_TRUE(fake.authorised(fake.requestsTo("/tracks").at(0)));
    EXPECT_TRUE(fake.authorised(fake.requestsTo("/tracks/9/download").at(0)));
    EXPECT_TRUE(fake.authorised(fake.requestsTo("/tracks/9/stream").at(0)));
    const auto elsewhere = other.server().requests();
    // The four are the next page, the redirected download, the direct download and the redirected
    // stream.
    ASSERT_EQ(elsewhere.size(), 4u);
    for (const auto& r : elsewhere) EXPECT_FALSE(fakes::SoundCloudFake::carriesAuthorization(r)) << r.path;
    // A redirect host named in the settings is trusted like the API host.
    defaults->setString(kRedirectHostsKey, " example.invalid , " + other.baseUrl());
    // The settings are read afresh after the change. Blanks around the comma in the host list must
    // not matter.
    const Settings s = readSettings(*defaults);
    EXPECT_TRUE(mayCarryAccount(other.baseUrl() + "/file", s));
    EXPECT_TRUE(mayCarryAccount("https://example.invalid/x", s));
    // A host listed without a scheme stands for HTTPS on the default port, so plain HTTP and port
    // 444 are refused. In the last case the API address appears only in the path, which must not
    // count as the host.
    EXPECT_FALSE(mayCarryAccount("http://example.invalid/x", s));
    EXPECT_FALSE(mayCarryAccount("https://example.invalid:444/x", s));
    EXPECT_FALSE(mayCarryAccount("https://evil.example/" + fake.baseUrl(), s));
}

}  // namespace
}  // namespace nw::audiolib::soundcloud

namespace nw::audiolib::soundcloud {
namespace {

TEST_F(SoundCloudTest, TheProfileIsAnObjectOrAnErrorOfItsKindAndIsAskedOnlyWhenSignedIn) {
    auto manager = makeManager();
    manager->requestUserInfo();  // signed out: nothing goes out
    // The condition is never true, so this simply drains the queue for 0.2 seconds, giving an
    // unwanted request time to show up.
    dispatch::runMainQueueUntil([] { return false; }, 0.2);
    EXPECT_EQ(fake.server().requestCount(), 0u);
    // A client reads the store once: the one made after the sign-in sees it.
    storeToken();
    manager = makeManager();
    const std::pair<std::string, std::string> cases[] = {
        {R"({"id":5,"username":"u"})", "profile"},
        {R"([{"id":5}])", "error 1 without error"},
        {"<html>", "error 1 without error"},
    };
    std::size_t n = 0;
    for (const auto& [body, report] : cases) {
        SCOPED_TRACE(body);
        fake.answerJson("GET", "/me.json", 200, body);
        manager->requestUserInfo();
        ASSERT_TRUE(waitForReports(++n));
        EXPECT_EQ(delegate.log.back(), report);
    }
    for (const auto& r : fake.requestsTo("/me.json")) EXPECT_TRUE(fake.authorised(r));
}

TEST_F(SoundCloudTest, ANewListCancelsTheRunningOneAndListCancelsReportNothing) {
    fakes::ScriptedAnswer slow = fakes::ScriptedAnswer::text(200, R"({"collection":[{"id":1}]})");
    // The delay keeps the first list running when the second starts. The 1.5 second drain after
    // the report outlasts it, so a late report from the cancelled list would appear in the log.
    slow.delaySeconds = 1;
    fake.server().answer("GET", "/me/tracks", slow);
    fake.answerTrackPage("/tracks", R"([{"id":2}])", std::nullopt);
    fake.server().answer("GET", "/me/likes/tracks", slow);
    auto manager = makeManager();
    manager->requestUploadedTrackInfoWithFilters({});
    manager->requestGlobalTrackInfoWithFilters({});
    ASSERT_TRUE(waitForReports(1));
    dispatch::runMainQueueUntil([] { return false; }, 1.5);
    EXPECT_EQ(delegate.log, std::vector<std::string>{"list"});
    EXPECT_EQ(delegate.lists.at(0), nlohmann::json::parse(R"([{"id":2}])"));
    manager->requestFavoriteTrackInfoWithFilters({});
    // Waits until the service has received the request, so that the cancel meets a running one.
    ASSERT_TRUE(dispatch::runMainQueueUntil([&] { return fake.requestsTo("/me/likes/tracks").size() == 1; }, 5));
    EXPECT_TRUE(manager->cancelAllRequests());
    // The list was already ended by cancelAllRequests(), so nothing is left to cancel and the
    // result is false.
    EXPECT_FALSE(manager->cancelTrackInfoRequest());
    dispatch::runMainQueueUntil([] { return false; }, 1.5);
    EXPECT_EQ(delegate.log, std::vector<std::string>{"list"});
}

}  // namespace
}  // namespace nw::audiolib::soundcloud
