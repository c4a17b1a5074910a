// The OAuth 2 code flow's pieces: PKCE against known answers and the system
// python's hashlib, the authorise URL's items, the redirect
// check, the token exchange's form and the reading of token answers.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "platform/net/OAuth2CodeFlow.h"
#include "platform/net/Pkce.h"
#include "platform/testing/Process.h"

namespace nw::net {
namespace {

// The inputs cover all three remainders of a length divided by 3; standard Base64 would pad "Zg"
// to "Zg==". The last one splits into the six-bit values 62, 63, 62, 63, the two places where the
// URL alphabet has - and _ instead of + and /.
TEST(Pkce, Base64UrlMatchesTheStandardVectorsWithoutPadding) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},       {"f", "Zg"},          {"fo", "Zm8"},           {"foo", "Zm9v"},
        {"foob", "Zm9vYg"}, {"fooba", "Zm9vYmE"}, {"foobar", "Zm9vYmFy"}, {"\xfb\xff\xbf", "-_-_"},
    };
    for (const auto& [bytes, encoded] : cases) EXPECT_EQ(base64UrlNoPadding(bytes), encoded) << encoded;
}

// The verifier's characters are hashed as they stand, without being decoded first. The 32-byte
// digest has 256 bits, which at six bits a character makes 43 characters.
TEST(Pkce, ChallengeOfAKnownVerifier) {
    // Worked out once with python: base64.urlsafe_b64encode(hashlib.sha256(v).digest()).rstrip(b'=').
    EXPECT_EQ(codeChallengeS256("dBjftJeZ4CVP-mJ92K50wUxKTeQ-6bPpGTa5pZbdWbE"),
              "5A6axvKJc2m1orQlSyKokfbnJ30uD2OBGSxw-iXOpms");
}

TEST(Pkce, FreshVerifiersAreDistinctAndTheirChallengesMatchHashlib) {
    NW_REQUIRE_PYTHON("hashlib", "base64");
    std::set<std::string> seen;
    std::string input;
    std::vector<std::string> verifiers;
    for (int i = 0; i < 4; ++i) {
        const std::string v = makeCodeVerifier();
        // 43 characters is the shortest verifier PKCE allows, and regex_match has to cover the
        // whole string, so padding or a longer value fails.
        EXPECT_TRUE(std::regex_match(v, std::regex("[A-Za-z0-9_-]{43}"))) << v;
        EXPECT_TRUE(seen.insert(v).second) << "repeated verifier " << v;
        verifiers.push_back(v);
        // Python's split() cuts at white space, which the verifier alphabet does not contain, so
        // each verifier arrives as one item.
        input += v + "\n";
    }
    const auto r = testing::runPython(
        "import sys, hashlib, base64\n"
        "for line in sys.stdin.read().split():\n"
        "    d = hashlib.sha256(line.encode()).digest()\n"
        "    print(base64.urlsafe_b64encode(d).decode().rstrip('='))\n",
        {}, input);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::string expected;
    // Built in the same order as the script's output, with the newline print adds, so one
    // comparison covers all four challenges.
    for (const auto& v : verifiers) expected += codeChallengeS256(v) + "\n";
    EXPECT_EQ(r.out, expected);
}

// The space in the client key and the colon and slashes in the redirect address make the tests
// below depend on correct escaping. The last member holds an extra item that must reach the
// authorise URL.
OAuth2Settings settings() {
    return {"https://auth.example/oauth2/authorize",
            "https://token.example/oauth2/token",
            "key 1",
            "db-key1://2/token",
            {"a.read", "b.write", "c.read"},
            {{"token_access_type", "offline"}}};
}

TEST(OAuth2CodeFlow, AuthorisationUrlCarriesEveryItemInOrder) {
    // Passing the verifier and the state makes the whole URL predictable; a flow made from the
    // settings alone picks its own.
    const OAuth2CodeFlow flow(settings(), "dBjftJeZ4CVP-mJ92K50wUxKTeQ-6bPpGTa5pZbdWbE", "st/1");
    const std::string url = flow.authorizationUrl();
    const std::string base = "https://auth.example/oauth2/authorize?";
    // This has to stop the test on failure, because the substr below relies on the URL being at
    // least as long as the base.
    ASSERT_EQ(url.rfind(base, 0), 0u) << url;
    // Only the challenge derived from the verifier goes into this URL; the verifier itself is kept
    // for the token exchange.
    const QueryItems expected = {{"client_id", "key 1"},
                                 {"response_type", "code"},
                                 {"code_challenge", "5A6axvKJc2m1orQlSyKokfbnJ30uD2OBGSxw-iXOpms"},
                                 {"code_challenge_method", "S256"},
                                 {"redirect_uri", "db-key1://2/token"},
                                 {"state", "st/1"},
                                 {"scope", "a.read b.write c.read"},
                                 {"token_access_type", "offline"}};
    EXPECT_EQ(parseQuery(url.substr(base.size())), expected);
    // Spaces and reserved characters go percent-encoded, never raw.
    EXPECT_NE(url.find("scope=a.read%20b.write%20c.read"), std::string::npos) << url;
    // The comparison of parsed items cannot show how they were escaped, so the raw text is checked
    // too: the colon becomes %3A and each slash %2F.
    EXPECT_NE(url.find("redirect_uri=db-key1%3A%2F%2F2%2Ftoken"), std::string::npos) << url;
}

TEST(OAuth2CodeFlow, FreshFlowsUseFreshVerifierAndState) {
    const OAuth2CodeFlow a(settings()), b(settings());
    EXPECT_NE(a.codeVerifier(), b.codeVerifier());
    EXPECT_NE(a.state(), b.state());
    // The state travels openly in the authorise URL and the redirect, so a verifier equal to it
    // would no longer be a secret.
    EXPECT_NE(a.state(), a.codeVerifier());
}

TEST(OAuth2CodeFlow, RedirectIsCheckedForAddressAndState) {
    const OAuth2CodeFlow flow(settings(), "verifier", "S1");
    struct Case {
        std::string url;
        RedirectKind kind;
        std::string code, error;
    };
    // The items may come in the query or in the fragment, and the address must match in full:
    // "tokenX" is refused although it starts with the right one. Our address without a code or an
    // error is NotOurs. A missing state counts as a mismatch like a wrong one, and a mismatch
    // hands out no code even when the URL has one. An empty code is an error of its own.
    const Case cases[] = {
        {"db-key1://2/token?code=C%2B1&state=S1", RedirectKind::Code, "C+1", ""},
        {"db-key1://2/token#state=S1&code=C2", RedirectKind::Code, "C2", ""},
        {"db-key1://2/token?error=access_denied&state=S1", RedirectKind::Error, "", "access_denied"},
        {"db-key1://2/token?code=&state=S1", RedirectKind::Error, "", "empty code"},
        {"db-key1://2/token?code=C&state=S2", RedirectKind::StateMismatch, "", ""},
        {"db-key1://2/token?code=C", RedirectKind::StateMismatch, "", ""},
        {"db-key1://2/token?state=S1", RedirectKind::NotOurs, "", ""},
        {"db-key1://2/tokenX?code=C&state=S1", RedirectKind::NotOurs, "", ""},
        {"db-key2://2/token?code=C&state=S1", RedirectKind::NotOurs, "", ""},
        {"noteweave://soundcloud?code=C&state=S1", RedirectKind::NotOurs, "", ""},
        {"db-key1://2/token", RedirectKind::NotOurs, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const RedirectAnswer a = flow.parseRedirect(c.url);
        EXPECT_EQ(a.kind, c.kind);
        EXPECT_EQ(a.code, c.code);
        EXPECT_EQ(a.error, c.error);
    }
}

TEST(OAuth2CodeFlow, TokenExchangeAndRefreshAreFormPosts) {
    // An unescaped & in the verifier would split it into two form items, and the space in the code
    // below needs escaping as well.
    const OAuth2CodeFlow flow(settings(), "ver&ifier", "S1");
    const HttpRequest exchange = flow.tokenRequest("co de");
    EXPECT_EQ(exchange.method, "POST");
    EXPECT_EQ(exchange.url, "https://token.example/oauth2/token");
    EXPECT_EQ(findHttpHeader(exchange.headers, "content-type"), "application/x-www-form-urlencoded");
    // The exchange sends the verifier itself, which the server hashes and compares with the
    // challenge it was given earlier. The redirect address is repeated from the authorise URL.
    const QueryItems want = {{"grant_type", "authorization_code"},
                             {"code", "co de"},
                             {"code_verifier", "ver&ifier"},
                             {"client_id", "key 1"},
                             {"redirect_uri", "db-key1://2/token"}};
    EXPECT_EQ(parseQuery(exchange.body), want);
    // The client is named by client_id in the body alone; no client secret is sent in a header.
    EXPECT_EQ(findHttpHeader(exchange.headers, "authorization"), std::nullopt);

    // Refreshing takes no flow object, since neither the verifier nor the redirect address plays a
    // part in it.
    const HttpRequest refresh = oauth2RefreshRequest("https://token.example/oauth2/token", "key 1", "r/1");
    EXPECT_EQ(refresh.method, "POST");
    const QueryItems wantRefresh = {{"grant_type", "refresh_token"}, {"refresh_token", "r/1"}, {"client_id", "key 1"}};
    EXPECT_EQ(parseQuery(refresh.body), wantRefresh);
}

TEST(OAuth2CodeFlow, TokenAnswersAreReadOrRefused) {
    struct Case {
        const char* name;
        HttpResponse response;
        bool ok;
        std::string access, refresh;
        std::int64_t expiresAt;
    };
    const auto answer = [](int status, std::string body) {
        HttpResponse r;
        r.status = status;
        r.body = std::move(body);
        return r;
    };
    // This answer keeps its default status and carries only a transport error.
    HttpResponse noAnswer;
    noAnswer.error = "connection refused";
    // The expiry is the current time plus expires_in, so at time 1000 a life of 60 gives 1060;
    // without expires_in it is 0. An answer that names no refresh token keeps the "OLD" one passed
    // in, as servers may leave it out when refreshing.
    const Case cases[] = {
        {"full", answer(200, R"({"access_token":"A","refresh_token":"R","token_type":"bearer","expires_in":14400,"account_id":"id1"})"),
         true, "A", "R", 1000 + 14400},
        {"no refresh keeps the old one", answer(200, R"({"access_token":"A2","expires_in":60})"), true, "A2", "OLD", 1060},
        {"no expiry", answer(200, R"({"access_token":"A3"})"), true, "A3", "OLD", 0},
        {"error status", answer(400, R"({"error":"invalid_grant"})"), false, "", "", 0},
        {"not JSON", answer(200, "access_token=A"), false, "", "", 0},
        {"empty token", answer(200, R"({"access_token":""})"), false, "", "", 0},
        {"no answer", noAnswer, false, "", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new string for each case, so a message from an earlier refusal cannot satisfy the
        // check below.
        std::string error;
        const auto t = parseOAuth2TokenResponse(c.response, 1000, &error, "OLD");
        ASSERT_EQ(t.has_value(), c.ok) << error;
        if (!t) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(t->accessToken, c.access);
        EXPECT_EQ(t->refreshToken, c.refresh);
        EXPECT_EQ(t->expiresAt, c.expiresAt);
        // The saved form has to bring back all three fields, the expiry of 0 and the kept refresh
        // token included.
        const auto back = OAuth2Token::deserialized(t->serialized());
        ASSERT_TRUE(back);
        EXPECT_EQ(back->accessToken, t->accessToken);
        EXPECT_EQ(back->refreshToken, t->refreshToken);
        EXPECT_EQ(back->expiresAt, t->expiresAt);
    }
    EXPECT_FALSE(OAuth2Token::deserialized("garbage"));
    // Valid JSON is not enough: without an access token there is nothing to restore.
    EXPECT_FALSE(OAuth2Token::deserialized(R"({"refresh_token":"R"})"));
}

}  // namespace
}  // namespace nw::net
