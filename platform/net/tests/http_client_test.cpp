// The HTTP client against the loopback fake: what goes over the wire, what
// comes back, which URLs and redirects it refuses, its time bound, and where
// the asynchronous form answers.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <chrono>

#include "platform/dispatch/Dispatch.h"
#include "platform/net/HttpClient.h"
#include "tests/fakes/LoopbackHttpServer.h"

namespace nw::net {
namespace {

using fakes::LoopbackHttpServer;
using fakes::ScriptedAnswer;

// Options for the tests' plain-http server: without allowLoopbackHttp its URLs would be refused
// before anything is sent.
HttpClientOptions loopback(double timeoutSeconds = 10) {
    HttpClientOptions o;
    o.allowLoopbackHttp = true;
    o.timeoutSeconds = timeoutSeconds;
    return o;
}

// Checks both ends of each exchange: first what the client returns, then what the server recorded.
// The requests run one after another, so the record is in the order of the table.
TEST(HttpClient, SendsMethodHeadersAndBodyExactlyAndReadsTheAnswer) {
    struct Case {
        std::string method, target, path, query, body;
        std::vector<HttpHeader> headers;
    };
    // The target is what goes into the URL; path and query are what the server should see. The %2F
    // must arrive still encoded, since decoding it on the way would change the cursor's value.
    const Case cases[] = {
        {"GET", "/v1/list?cursor=a%2Fb&n=2", "/v1/list", "cursor=a%2Fb&n=2", "", {{"Authorization", "Bearer tok"}}},
        {"POST", "/v1/upload", "/v1/upload", "", "{\"path\":\"/x\"}",
         {{"Content-Type", "application/json"}, {"X-Api-Arg", "{\"mode\":\"add\"}"}}},
        {"PUT", "/blob", "/blob", "", std::string(3000, 'b'), {}},
        {"DELETE", "/item", "/item", "", "", {{"X-Request-Id", "42"}}},
    };
    LoopbackHttpServer server;
    for (const auto& c : cases) {
        // Status 201 and a text naming the method show that the answer was really read and belongs
        // to this request.
        ScriptedAnswer a = ScriptedAnswer::text(201, "answer to " + c.method);
        a.headers = {{"X-Served", c.method}};
        server.answer(c.method, c.path, a);
    }
    HttpClient client(loopback());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        const HttpResponse r = client.perform({c.method, server.url(c.target), c.headers, c.body});
        ASSERT_TRUE(r.succeeded()) << r.error;
        EXPECT_EQ(r.status, 201);
        EXPECT_EQ(r.body, "answer to " + c.method);
        // Asked for in lower case although the server sent X-Served: header names compare without
        // regard to case.
        EXPECT_EQ(r.header("x-served"), c.method);
        EXPECT_EQ(r.url, server.url(c.target));
    }
    const auto got = server.requests();
    // Must stop the test on a mismatch, because the loop below uses one index for both lists.
    ASSERT_EQ(got.size(), std::size(cases));
    for (std::size_t i = 0; i < got.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.method);
        EXPECT_EQ(got[i].method, c.method);
        EXPECT_EQ(got[i].path, c.path);
        EXPECT_EQ(got[i].query, c.query);
        EXPECT_EQ(got[i].body, c.body);
        for (const auto& h : c.headers) EXPECT_EQ(got[i].header(h.name), h.value) << h.name;
        // Only what the caller wrote: no form type, no "100 Continue" hold-back.
        if (!findHttpHeader(c.headers, "Content-Type")) {
            EXPECT_FALSE(got[i].header("Content-Type"));
        }
        // A client may ask for permission before sending a larger body; the 3000-byte PUT gives it
        // the occasion.
        EXPECT_FALSE(got[i].header("Expect"));
    }
    EXPECT_TRUE(server.verify());
}

// The body must come back joined and free of chunk framing, while the header that announced the
// chunks stays readable.
TEST(HttpClient, ReadsAChunkedAnswerWhole) {
    LoopbackHttpServer server;
    const std::string body = "{\"entries\":[1,2,3,4,5,6,7,8,9,10,11,12]}";
    server.answer("GET", "/feed", ScriptedAnswer::chunks(body, 5));
    const HttpResponse r = HttpClient(loopback()).perform({"GET", server.url("/feed"), {}, {}});
    ASSERT_TRUE(r.succeeded()) << r.error;
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.header("Transfer-Encoding"), "chunked");
    EXPECT_EQ(r.body, body);
    EXPECT_TRUE(server.verify());
}

// Each case makes one hop and compares the second request with the wanted method and body.
TEST(HttpClient, FollowsRedirectsOnTheSameHostWithTheirHeaders) {
    struct Case {
        int status;
        std::string method, body;
        std::string wantMethod, wantBody;
    };
    // 307 and 308 repeat the method and body unchanged. 303, and 302 after a POST, go on as a GET
    // with no body.
    const Case cases[] = {
        {302, "GET", "", "GET", ""},
        {301, "GET", "", "GET", ""},
        {307, "POST", "keep me", "POST", "keep me"},
        {308, "PUT", "keep me", "PUT", "keep me"},
        {303, "POST", "drop me", "GET", ""},
        {302, "POST", "drop me", "GET", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + " " + c.method);
        // A new server for each case, since the cases script the same paths again and count
        // requests from zero.
        LoopbackHttpServer server;
        // The location is only a path, so the client must complete it with the address of the
        // request it answers.
        server.answer(c.method, "/old", ScriptedAnswer::redirect(c.status, "/new?at=1"));
        // Scripted for the wanted method alone; a hop made with another method finds no answer and
        // fails the test.
        server.answer(c.wantMethod, "/new", ScriptedAnswer::text(200, "arrived"));
        const HttpResponse r = HttpClient(loopback()).perform(
            {c.method, server.url("/old"), {{"Authorization", "Bearer same-host"}, {"Content-Type", "text/plain"}}, c.body});
        ASSERT_TRUE(r.succeeded()) << r.error;
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.body, "arrived");
        EXPECT_EQ(r.url, server.url("/new?at=1"));
        const auto got = server.requests();
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got[1].method, c.wantMethod);
        EXPECT_EQ(got[1].query, "at=1");
        EXPECT_EQ(got[1].body, c.wantBody);
        // Credentials stay on because the hop remains on the same host and port.
        EXPECT_EQ(got[1].header("Authorization"), "Bearer same-host");
        EXPECT_TRUE(server.verify());
    }
}

// The two servers share an address and differ only in port, which is enough to count as another
// place: Authorization and Cookie are dropped, while the ordinary X-Trace header goes along.
TEST(HttpClient, ARedirectToAnotherPortGoesThereWithoutCredentials) {
    LoopbackHttpServer first;
    LoopbackHttpServer second;
    first.answer("GET", "/start", ScriptedAnswer::redirect(302, second.url("/elsewhere")));
    // A further hop inside the second server. It does not change place, so it would bring the
    // credentials back if the client compared only neighbouring hops and started again from the
    // original headers.
    second.answer("GET", "/elsewhere", ScriptedAnswer::redirect(302, "/further"));
    second.answer("GET", "/further", ScriptedAnswer::text(200, "landed"));
    const HttpResponse r = HttpClient(loopback()).perform(
        {"GET", first.url("/start"), {{"Authorization", "Bearer secret"}, {"Cookie", "s=1"}, {"X-Trace", "t"}}, {}});
    ASSERT_TRUE(r.succeeded()) << r.error;
    EXPECT_EQ(r.body, "landed");

    ASSERT_EQ(first.requestCount(), 1u);
    EXPECT_EQ(first.requests()[0].header("Authorization"), "Bearer secret");
    const auto there = second.requests();
    // Both requests to the second server are checked, the one that crossed over and the one after
    // it.
    ASSERT_EQ(there.size(), 2u);
    for (const auto& req : there) {
        SCOPED_TRACE(req.path);
        EXPECT_FALSE(req.header("Authorization"));
        EXPECT_FALSE(req.header("Cookie"));
        EXPECT_EQ(req.header("X-Trace"), "t");
    }
    EXPECT_TRUE(first.verify());
    EXPECT_TRUE(second.verify());
}

// Covers the rule in three steps: the URL check alone, the check of one redirect hop, and then
// real requests, where the servers' counts show that a refused one was not sent.
TEST(HttpClient, RefusesPlainHttpButToTheLoopbackUnderItsSetting) {
    struct Case {
        std::string url;
        bool allowLoopback;
        std::string refusal;  // empty: allowed
    };
    const Case cases[] = {
        {"https://api.example.com/2/files", false, ""},
        {"HTTPS://API.example.com:8443/", false, ""},
        {"http://127.0.0.1:8080/x", true, ""},
        {"http://127.0.0.1:8080/x", false, "allow loopback http"},
        {"http://localhost:8080/x", true, "use https"},
        {"http://api.example.com/x", true, "use https"},
        {"ftp://127.0.0.1/x", true, "not supported"},
        {"not a url", true, "not a URL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        HttpClientOptions o;
        o.allowLoopbackHttp = c.allowLoopback;
        const std::string refused = checkHttpUrl(c.url, o);
        if (c.refusal.empty()) {
            EXPECT_EQ(refused, "");
        } else {
            EXPECT_NE(refused.find(c.refusal), std::string::npos) << refused;
        }
    }

    struct Hop {
        std::string from, to;
        std::string refusal;
    };
    const Hop hops[] = {
        {"https://a.example.com/x", "https://b.example.com/y", ""},
        {"http://127.0.0.1:1/x", "https://b.example.com/y", ""},
        {"http://127.0.0.1:1/x", "http://127.0.0.1:2/y", ""},
        {"https://a.example.com/x", "http://a.example.com/y", "use https"},
        {"https://a.example.com/x", "http://127.0.0.1:2/y", "from https to http"},
    };
    for (const auto& h : hops) {
        SCOPED_TRACE(h.from + " -> " + h.to);
        const std::string refused = checkHttpRedirect(h.from, h.to, loopback());
        if (h.refusal.empty()) {
            EXPECT_EQ(refused, "");
        } else {
            EXPECT_NE(refused.find(h.refusal), std::string::npos) << refused;
        }
    }

    // Refused requests never reach the server, nor do refused redirect hops.
    LoopbackHttpServer server;
    LoopbackHttpServer other;
    server.answer("GET", "/to-localhost",
                  ScriptedAnswer::redirect(302, "http://localhost:" + std::to_string(other.port()) + "/x"));
    // A client with default options, so even the loopback server is refused; status 0 stands for
    // no answer received.
    const HttpResponse off = HttpClient().perform({"GET", server.url("/x"), {{"Authorization", "Bearer t"}}, {}});
    EXPECT_FALSE(off.succeeded());
    EXPECT_EQ(off.status, 0);
    EXPECT_NE(off.error.find("allow loopback http"), std::string::npos) << off.error;
    EXPECT_EQ(server.requestCount(), 0u);

    // The first value would smuggle in a second header line, the second name contains the
    // separator, and the third name is empty. Each must be refused before a connection is used, so
    // the count below is still 0.
    for (const HttpHeader& bad : std::vector<HttpHeader>{{"X-A", "1\r\nX-Injected: 1"}, {"X:B", "1"}, {"", "1"}}) {
        const HttpResponse r = HttpClient(loopback()).perform({"GET", server.url("/x"), {bad}, {}});
        EXPECT_NE(r.error.find("not a single name: value line"), std::string::npos) << r.error;
    }
    EXPECT_EQ(server.requestCount(), 0u);

    // The first request is allowed and answered, which raises the server's count to 1; the refusal
    // concerns the hop, so the other server's count stays at 0.
    const HttpResponse hop = HttpClient(loopback()).perform({"GET", server.url("/to-localhost"), {}, {}});
    EXPECT_FALSE(hop.succeeded());
    EXPECT_NE(hop.error.find("use https"), std::string::npos) << hop.error;
    EXPECT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(other.requestCount(), 0u);
    EXPECT_TRUE(server.verify());
}

// The page redirects to itself, so only the limit ends the chain.
TEST(HttpClient, StopsAfterTooManyRedirects) {
    LoopbackHttpServer server;
    server.answer("GET", "/loop", ScriptedAnswer::redirect(302, "/loop"));
    HttpClientOptions o = loopback();
    o.maxRedirects = 3;
    const HttpResponse r = HttpClient(o).perform({"GET", server.url("/loop"), {}, {}});
    EXPECT_FALSE(r.succeeded());
    // The caller still gets the status of the last redirect, together with the error.
    EXPECT_EQ(r.status, 302);
    EXPECT_NE(r.error.find("more than 3 redirects"), std::string::npos) << r.error;
    // The first request and the three redirects followed make four; the fourth answer is the one
    // that goes over the limit.
    EXPECT_EQ(server.requestCount(), 4u);
    EXPECT_TRUE(server.verify());
}

// The time bound covers the whole chain and does not start anew at each redirect. A slow first
// answer, a slow answer after a quick hop, and two moderate ones must all run into it.
TEST(HttpClient, GivesUpOnAnAnswerThatTakesTooLong) {
    LoopbackHttpServer server;
    ScriptedAnswer slow = ScriptedAnswer::text(200, "too late");
    slow.delaySeconds = 8;
    server.answer("GET", "/slow", slow);
    server.answer("GET", "/hop", ScriptedAnswer::redirect(302, "/slow"));
    // Two hops each within the bound, but not both together.
    ScriptedAnswer firstHalf = ScriptedAnswer::redirect(302, "/second-half");
    // 0.4 s is within the 0.6 s bound, but the two together take 0.8 s.
    firstHalf.delaySeconds = 0.4;
    ScriptedAnswer secondHalf = ScriptedAnswer::text(200, "too late in all");
    secondHalf.delaySeconds = 0.4;
    server.answer("GET", "/first-half", firstHalf);
    server.answer("GET", "/second-half", secondHalf);
    // The page /second-half is not in this list because it is reached through /first-half.
    for (const std::string path : {"/slow", "/hop", "/first-half"}) {
        SCOPED_TRACE(path);
        const auto start = std::chrono::steady_clock::now();
        const HttpResponse r = HttpClient(loopback(0.6)).perform({"GET", server.url(path), {}, {}});
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_FALSE(r.succeeded());
        // Also holds for the paths that had already received a 302: after a timeout no earlier
        // status or body is passed on.
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.body, "");
        EXPECT_NE(r.error.find("no answer within 0.6 s"), std::string::npos) << r.error;
        // Far above the 0.6 s bound, to leave room on a busy machine, and still well below the 8 s
        // of the slow answer.
        EXPECT_LT(took, 4.0);  // well before the answer would have come
    }
    server.stop();
    EXPECT_TRUE(server.verify());
}

// The callback must run on the main queue's thread, and destroying the client must not cancel the
// request it started.
TEST(HttpClient, AnswersAsynchronouslyOnTheNamedQueue) {
    dispatch::markMainThread();
    LoopbackHttpServer server;
    server.answer("POST", "/async", ScriptedAnswer::text(200, "later"));
    std::optional<HttpResponse> got;
    bool onMain = false;
    {
        HttpClient client(loopback());
        client.performAsync({"POST", server.url("/async"), {}, "payload"}, dispatch::mainQueue(),
                            [&](HttpResponse r) {
                                onMain = dispatch::isMainThread();
                                got = std::move(r);
                            });
        // The client may go before its request has run.
    }
    // True even if the server has already answered, since nothing has run the main queue yet.
    EXPECT_FALSE(got);  // only the main queue's drain delivers it
    // Runs the queue until the answer is there, or gives up after 10 s, so that a lost callback
    // fails the test instead of hanging it.
    ASSERT_TRUE(dispatch::runMainQueueUntil([&] { return got.has_value(); }, 10));
    EXPECT_TRUE(onMain);
    EXPECT_TRUE(got->succeeded()) << got->error;
    EXPECT_EQ(got->body, "later");
    ASSERT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(server.requests()[0].body, "payload");
    EXPECT_TRUE(server.verify());
}

// Tests the fake itself: a call nobody scripted must not pass unnoticed. The server lives inside
// the checked block, so a failure it reports by the end of its life is caught too. The macro wants
// exactly one failure with this text, so a status other than 599 would add a second and fail the
// test.
TEST(HttpClient, AnUnscriptedCallFailsTheTestThatMadeIt) {
    EXPECT_NONFATAL_FAILURE(
        {
            LoopbackHttpServer server;
            const HttpResponse r = HttpClient(loopback()).perform({"GET", server.url("/unplanned"), {}, {}});
            EXPECT_EQ(r.status, 599);
        },
        "unscripted request GET /unplanned");
}

}  // namespace
}  // namespace nw::net
