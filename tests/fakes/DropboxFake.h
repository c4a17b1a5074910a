// A fake of the Dropbox service on the loopback server, serving the wire form
// written down in platform/net/DropboxApi.h: the token exchange (and refresh),
// the current account, a path's metadata and the upload. The sign-in page is
// not served: a test reads the authorise URL itself and hands the app the
// redirect a browser would. Answers are scripted per call, in order; every
// request is recorded. Threads as LoopbackHttpServer.
#pragma once

#include <string>
#include <vector>

#include "tests/fakes/LoopbackHttpServer.h"

namespace nw::fakes {

class DropboxFake {
public:
    DropboxFake();
    explicit DropboxFake(LoopbackHttpServer::Limits limits);

    LoopbackHttpServer& server() { return server_; }
    // "http://127.0.0.1:<port>": every host setting points here.
    std::string baseUrl() const { return server_.baseUrl(); }

    // What the token route hands out; fixed per fake, distinct from anything else sent.
    const std::string& accessToken() const { return accessToken_; }
    const std::string& refreshToken() const { return refreshToken_; }

    // Scripts the next answer of each route.
    void answerTokenExchange(int expiresInSeconds = 14400);
    void answerTokenError(int status = 400);
    void answerCurrentAccount(const std::string& displayName);
    void answerMetadata(bool found, const std::string& name = "Test.mid");
    void answerUpload(bool ok, const std::string& name = "Test.mid");

    // Recorded requests to one route (a DropboxApi path), in order.
    std::vector<RecordedRequest> requestsTo(const std::string& path) const;
    // True when `request` carries "Authorization: Bearer <accessToken()>".
    bool authorised(const RecordedRequest& request) const;

private:
    LoopbackHttpServer server_;
    std::string accessToken_;
    std::string refreshToken_;
};

}  // namespace nw::fakes
