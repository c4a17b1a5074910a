// The HTTP client's transfer hooks against the loopback fake: a multipart
// form on the wire, send progress, an answer handed over chunk by chunk, and
// a call cancelled from another thread.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/net/HttpClient.h"
#include "tests/fakes/LoopbackHttpServer.h"

namespace nw::net {
namespace {

using fakes::LoopbackHttpServer;
using fakes::ScriptedAnswer;

// The ten-second timeout is longer than the cancel test's five-second delay and four-second limit,
// so a timeout cannot pass for a cancel there.
HttpClientOptions loopback() {
    HttpClientOptions o;
    o.allowLoopbackHttp = true;
    o.timeoutSeconds = 10;
    return o;
}

TEST(HttpClientTransfer, SendsAMultipartFormWithItsFilePartAndReportsProgressToTheEnd) {
    LoopbackHttpServer server;
    server.answer("POST", "/form", ScriptedAnswer::text(201, "{}"));
    std::string asset(200000, '\0');
    // Since 7 is odd, the pattern runs through all 256 byte values, zero, CR and LF among them,
    // before it repeats; handling the part as text would damage it.
    for (std::size_t i = 0; i < asset.size(); ++i) asset[i] = static_cast<char>(i * 7 + 3);
    // The body is filled in as well as the form, and the two parts read back below show that the
    // form is what gets sent.
    HttpRequest request{"POST", server.url("/form"), {}, "ignored"};
    HttpTransferHooks hooks;
    // The title holds a CR LF, the pair that ends lines in the multipart framing, and has to come
    // back unchanged.
    hooks.form = {{"track[title]", "A b\r\nc", "", ""}, {"track[asset_data]", asset, "take.wav", "audio/wav"}};
    std::vector<std::pair<std::int64_t, std::int64_t>> steps;
    hooks.onSendProgress = [&](std::int64_t sent, std::int64_t total) { steps.emplace_back(sent, total); };
    const HttpResponse r = HttpClient(loopback()).perform(request, hooks);
    ASSERT_TRUE(r.succeeded()) << r.error;
    EXPECT_EQ(r.status, 201);

    const auto got = server.requests();
    ASSERT_EQ(got.size(), 1u);
    const std::string type = got[0].header("Content-Type").value_or("");
    EXPECT_EQ(type.rfind("multipart/form-data; boundary=", 0), 0u) << type;
    // cpp-httplib's own multipart reader takes the body apart.
    ASSERT_EQ(got[0].form.size(), 2u);
    const auto* title = got[0].formPart("track[title]");
    const auto* file = got[0].formPart("track[asset_data]");
    ASSERT_TRUE(title && file);
    EXPECT_EQ(title->content, "A b\r\nc");
    EXPECT_EQ(title->fileName, "");
    EXPECT_EQ(file->fileName, "take.wav");
    EXPECT_EQ(file->contentType, "audio/wav");
    // Comparing inside EXPECT_TRUE keeps 200000 binary bytes out of a failure message.
    EXPECT_TRUE(file->content == asset) << "asset part differs, " << file->content.size() << " bytes";
    const auto length = std::stoll(got[0].header("Content-Length").value_or("0"));
    EXPECT_GT(length, static_cast<long long>(asset.size()));

    ASSERT_FALSE(steps.empty());
    // Progress counts the whole encoded body, boundaries and part headers included, so the last
    // step equals Content-Length and not the asset's size.
    EXPECT_EQ(steps.back().first, length);
    EXPECT_EQ(steps.back().second, length);
    for (std::size_t i = 1; i < steps.size(); ++i) EXPECT_GE(steps[i].first, steps[i - 1].first);
}

TEST(HttpClientTransfer, HandsTheAnswerOverInChunksWithItsLengthAndKeepsNone) {
    LoopbackHttpServer server;
    std::string file(100000, 'x');
    // The period of 251 does not line up with power-of-two buffers: blocks of 4096 bytes start 80
    // steps apart in the pattern, so a lost or swapped one shows.
    for (std::size_t i = 0; i < file.size(); ++i) file[i] = static_cast<char>(i % 251);
    ScriptedAnswer moved = ScriptedAnswer::redirect(302, "/file");
    moved.body = "moved to /file";
    server.answer("GET", "/moved", moved);
    ScriptedAnswer whole = ScriptedAnswer::text(200, file);
    server.answer("GET", "/file", whole);
    std::string joined;
    std::vector<std::int64_t> lengths;
    HttpTransferHooks hooks;
    hooks.onBodyChunk = [&](std::string_view chunk, std::int64_t expected) {
        joined.append(chunk);
        lengths.push_back(expected);
    };
    const HttpResponse r = HttpClient(loopback()).perform({"GET", server.url("/moved"), {}, ""}, hooks);
    ASSERT_TRUE(r.succeeded()) << r.error;
    EXPECT_EQ(r.status, 200);
    EXPECT_TRUE(r.body.empty());
    EXPECT_EQ(joined, file);  // the redirect's own body is not part of it
    ASSERT_GT(lengths.size(), 1u);
    // Each call is told the full 100000 bytes, neither the size of its own chunk nor the length of
    // the redirect's body.
    for (auto l : lengths) EXPECT_EQ(l, static_cast<std::int64_t>(file.size()));
}

TEST(HttpClientTransfer, ACancelEndsTheCallWithTheCancelledError) {
    LoopbackHttpServer server;
    ScriptedAnswer slow = ScriptedAnswer::chunks(std::string(64, 'z'), 4);
    slow.delaySeconds = 5;
    server.answer("GET", "/slow", slow);
    HttpTransferHooks hooks;
    hooks.cancelled = std::make_shared<std::atomic<bool>>(false);
    // The thread holds its own shared pointer to the flag; the 200 ms give the request time to get
    // under way.
    std::thread canceller([flag = hooks.cancelled] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        flag->store(true);
    });
    const auto start = std::chrono::steady_clock::now();
    const HttpResponse r = HttpClient(loopback()).perform({"GET", server.url("/slow"), {}, ""}, hooks);
    // Destroying a std::thread that is still joinable would end the process.
    canceller.join();
    EXPECT_EQ(r.error, kCancelledError);
    EXPECT_EQ(r.status, 0);
    // The answer is held back for five seconds, so finishing within four means that the flag ended
    // the call.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    server.stop();
}

}  // namespace
}  // namespace nw::net
