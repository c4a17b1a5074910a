// The sound-sharing service fake's own routes, read with the HTTP client: the
// authorise page and the redirect a browser gets after allowing, artwork and
// a stream with their content types, and the routes' answers in script order.
#include <gtest/gtest.h>

#include "platform/net/HttpClient.h"
#include "platform/net/OAuth2CodeFlow.h"
#include "tests/fakes/SoundCloudFake.h"

namespace nw::fakes {
namespace {

net::HttpClient loopbackClient() {
    net::HttpClientOptions o;
    o.allowLoopbackHttp = true;
    o.timeoutSeconds = 10;
    return net::HttpClient(o);
}

TEST(SoundCloudFake, TheRedirectAfterAllowingEchoesTheAttemptsState) {
    // "s%2F1" is decoded to "s/1" and encoded back, and the space in the code becomes "%20", not
    // '+'. Nothing connects to the address; it is only parsed.
    EXPECT_EQ(SoundCloudFake::redirectAfterAllowing("http://127.0.0.1:1/connect?client_id=a&state=s%2F1", "c d"),
              "noteweave://soundcloud?code=c%20d&state=s%2F1");
}

TEST(SoundCloudFake, ServesItsRoutesWithTheirTypesAndRecordsThem) {
    SoundCloudFake fake;
    // The explicit length keeps the two trailing zero bytes; without it the string would end after
    // 8 bytes.
    const std::string png("\x89PNG\r\n\x1a\n\0\0", 10);
    fake.answerAuthorisePage();
    fake.answerArtwork("/artworks/1-large.png", png);
    fake.answerStream("/tracks/1/stream", "mp3 bytes");
    fake.answerLike(1);
    fake.answerLike(1, 404);
    const auto client = loopbackClient();
    struct Case {
        std::string method, path;
        int status;
        std::string type, body;
    };
    // The two like rows depend on the order of the answerLike() calls above: 201 first, then 404.
    // An empty `body` means the body is not compared.
    const Case cases[] = {
        {"GET", "/connect", 200, "text/html", ""},
        {"GET", "/artworks/1-large.png", 200, "image/png", png},
        {"GET", "/tracks/1/stream", 200, "audio/mpeg", "mp3 bytes"},
        {"POST", "/likes/tracks/1.json", 201, "application/json", "{}"},
        {"POST", "/likes/tracks/1.json", 404, "application/json", "{}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto r = client.perform({c.method, fake.server().url(c.path), {{"Authorization", "OAuth t"}}, ""});
        ASSERT_TRUE(r.succeeded()) << r.error;
        EXPECT_EQ(r.status, c.status);
        // A prefix test, so a parameter after the type, such as a charset, is accepted, while a
        // missing header fails.
        EXPECT_EQ(r.header("Content-Type").value_or("").rfind(c.type, 0), 0u);
        if (!c.body.empty()) {
            EXPECT_TRUE(r.body == c.body);
        }
    }
    EXPECT_EQ(fake.requestsTo("/likes/tracks/1.json").size(), 2u);
    EXPECT_TRUE(SoundCloudFake::carriesAuthorization(fake.requestsTo("/connect").at(0)));
    // The token "t" sent above is not the fake's, so the header is present yet not authorised.
    EXPECT_FALSE(fake.authorised(fake.requestsTo("/connect").at(0)));
    EXPECT_TRUE(fake.server().verify());
}

}  // namespace
}  // namespace nw::fakes
