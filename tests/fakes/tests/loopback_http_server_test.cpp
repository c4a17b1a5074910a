// The loopback server, driven by cpp-httplib's own client: what it records,
// what it serves, and how it fails the test on requests nobody scripted.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <thread>

#include "tests/fakes/LoopbackHttpServer.h"

namespace nw::fakes {
namespace {

// Sends one request of each kind over a single client, then compares the server's record with the
// table row by row, relying on requests being recorded in the order they were sent.
TEST(LoopbackHttpServer, RecordsMethodPathQueryHeadersAndBodyAsSent) {
    struct Case {
        std::string method, target, path, query, body;
    };
    // `target` is what the client asks for, `path` and `query` what the server should split it
    // into. The first row expects "%20" to stay encoded, as the query is kept raw; the third has a
    // line break inside the body, which must survive unchanged.
    const Case cases[] = {
        {"GET", "/a/b?x=1&y=%20z", "/a/b", "x=1&y=%20z", ""},
        {"POST", "/upload", "/upload", "", "{\"k\":\"v\"}"},
        {"PUT", "/put?mode=add", "/put", "mode=add", "bytes\r\nover two lines"},
        {"DELETE", "/gone", "/gone", "", ""},
    };
    LoopbackHttpServer server;
    // Answers are scripted by path alone, so "/put?mode=add" is served by the answer for "/put".
    for (const auto& c : cases) server.answer(c.method, c.path, ScriptedAnswer::text(200, "ok"));
    httplib::Client client("127.0.0.1", server.port());
    const httplib::Headers sent = {{"X-Trace", "t-1"}, {"Authorization", "Bearer abc"}};
    for (const auto& c : cases) {
        auto r = [&] {
            if (c.method == "POST") return client.Post(c.target, sent, c.body, "application/json");
            if (c.method == "PUT") return client.Put(c.target, sent, c.body, "application/octet-stream");
            if (c.method == "DELETE") return client.Delete(c.target, sent);
            return client.Get(c.target, sent);
        }();
        // The result is false when no response arrived, and reading the status through it would
        // then be invalid, so this has to stop the test.
        ASSERT_TRUE(r) << c.method;
        EXPECT_EQ(r->status, 200);
    }
    const auto got = server.requests();
    // Must be fatal: the loop below indexes `cases` by the position in `got`.
    ASSERT_EQ(got.size(), std::size(cases));
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(cases[i].method);
        EXPECT_EQ(got[i].method, cases[i].method);
        EXPECT_EQ(got[i].path, cases[i].path);
        EXPECT_EQ(got[i].query, cases[i].query);
        EXPECT_EQ(got[i].body, cases[i].body);
        // Header lookup ignores case, so both spellings differ from the one sent on purpose.
        EXPECT_EQ(got[i].header("x-trace"), "t-1");
        EXPECT_EQ(got[i].header("AUTHORIZATION"), "Bearer abc");
        // The client never sent this name; it would show up only if entries added on the server
        // side leaked into the record.
        EXPECT_FALSE(got[i].header("REMOTE_ADDR"));
    }
    EXPECT_TRUE(server.verify());
}

TEST(LoopbackHttpServer, ServesScriptedAnswersInOrderThenRepeatsTheLast) {
    LoopbackHttpServer server;
    ScriptedAnswer first = ScriptedAnswer::text(201, "first");
    first.headers.emplace_back("X-Answer", "one");
    server.answer("GET", "/r", first);
    server.answer("GET", "/r", ScriptedAnswer::text(404, "second"));
    server.answer("GET", "/moved", ScriptedAnswer::redirect(302, "/r"));
    httplib::Client client("127.0.0.1", server.port());

    struct Want {
        std::string path;
        int status;
        std::string body, header;
    };
    // Three requests meet two answers, so the third must repeat the second. An empty `header`
    // means X-Answer is absent, which shows that the first answer's headers do not carry over.
    const Want want[] = {{"/r", 201, "first", "one"}, {"/r", 404, "second", ""}, {"/r", 404, "second", ""}};
    for (const auto& w : want) {
        auto r = client.Get(w.path);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, w.status);
        EXPECT_EQ(r->body, w.body);
        EXPECT_EQ(r->get_header_value("X-Answer"), w.header);
    }
    // The client does not follow redirects by default, so the 302 itself is seen. Following it
    // would end at "/r" with a 404.
    auto moved = client.Get("/moved");
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->status, 302);
    EXPECT_EQ(moved->get_header_value("Location"), "/r");
    EXPECT_TRUE(server.verify());
}

TEST(LoopbackHttpServer, SendsAChunkedBodyWhole) {
    LoopbackHttpServer server;
    // 28 bytes in chunks of 3 make nine full chunks and a last one of a single byte, so the short
    // tail is covered too.
    const std::string body = "0123456789abcdefghij-the-end";
    server.answer("GET", "/c", ScriptedAnswer::chunks(body, 3));
    httplib::Client client("127.0.0.1", server.port());
    std::string got;
    // With a receiver the body arrives here in pieces and not in `r->body`. Returning true keeps
    // the transfer going; no piece size is assumed.
    auto r = client.Get("/c", [&](const char* data, std::size_t n) {
        got.append(data, n);
        return true;
    });
    ASSERT_TRUE(r);
    EXPECT_EQ(r->get_header_value("Transfer-Encoding"), "chunked");
    EXPECT_FALSE(r->has_header("Content-Length"));
    EXPECT_EQ(got, body);
    EXPECT_TRUE(server.verify());
}

TEST(LoopbackHttpServer, AnUnscriptedRequestFailsTheTest) {
    // The server lives inside the block so that its destructor reports while failures are being
    // captured. The macro wants exactly one failure, raised on this thread, containing the given
    // text.
    EXPECT_NONFATAL_FAILURE(
        {
            LoopbackHttpServer server;
            server.answer("GET", "/known", ScriptedAnswer::text(200, "ok"));
            httplib::Client client("127.0.0.1", server.port());
            auto r = client.Post("/known", "x", "text/plain");
            ASSERT_TRUE(r);
            EXPECT_EQ(r->status, 599);
        },
        "unscripted request POST /known");
    // verify() reports it once; the destructor then has nothing left to say.
    LoopbackHttpServer server;
    httplib::Client client("127.0.0.1", server.port());
    // An unscripted request is still answered, with 599, so the client sees a response.
    ASSERT_TRUE(client.Get("/nobody"));
    // verify() raises the one expected failure and returns false, so the inner check adds none of
    // its own.
    EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(server.verify()), "unscripted request GET /nobody");
    EXPECT_TRUE(server.problems().empty());
}

TEST(LoopbackHttpServer, IsBoundedInRequestsAndInTime) {
    EXPECT_NONFATAL_FAILURE(
        {
            LoopbackHttpServer server(LoopbackHttpServer::Limits{2, 20});
            server.answer("GET", "/x", ScriptedAnswer::text(200, "ok"));
            httplib::Client client("127.0.0.1", server.port());
            for (int i = 0; i < 3; ++i) {
                // Requests 0 and 1 are within the bound of 2; the third gets 599 and becomes the
                // problem that the destructor reports.
                auto r = client.Get("/x");
                ASSERT_TRUE(r);
                EXPECT_EQ(r->status, i < 2 ? 200 : 599);
            }
        },
        "past the bound of 2 requests");
    // The sleep lasts three times the 0.2 second bound, so the server has stopped before the only
    // request is made. That request must fail and stay unrecorded, leaving the time bound as the
    // single problem.
    EXPECT_NONFATAL_FAILURE(
        {
            LoopbackHttpServer server(LoopbackHttpServer::Limits{32, 0.2});
            server.answer("GET", "/x", ScriptedAnswer::text(200, "ok"));
            const int port = server.port();
            std::this_thread::sleep_for(std::chrono::milliseconds(600));
            httplib::Client client("127.0.0.1", port);
            client.set_connection_timeout(std::chrono::seconds(1));
            EXPECT_FALSE(client.Get("/x"));
            EXPECT_EQ(server.requestCount(), 0u);
        },
        "still serving after its bound");
}

}  // namespace
}  // namespace nw::fakes
