// A fake of the sound-sharing service on the loopback server, serving the
// wire form of audiolib/soundcloud/SoundCloudApi.h: the authorise page and
// the token exchange, the track lists with next_href, likes, delete and
// update, the multipart upload (the server records its fields and asset), a
// download (whole or chunked), a stream and artwork. Answers are scripted per
// route, in order; every request is recorded. Threads as LoopbackHttpServer.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tests/fakes/LoopbackHttpServer.h"

namespace nw::fakes {

class SoundCloudFake {
public:
    SoundCloudFake();
    explicit SoundCloudFake(LoopbackHttpServer::Limits limits);

    LoopbackHttpServer& server() { return server_; }
    std::string baseUrl() const { return server_.baseUrl(); }

    // What the token route hands out: fixed per fake, distinct from anything else sent.
    const std::string& accessToken() const { return accessToken_; }

    // The authorise page (a plain page; the user's choice is the test's).
    void answerAuthorisePage();
    // The redirect a browser would be sent after the user allowed on the page
    // at `authorizeUrl`: "noteweave://soundcloud?code=<code>&state=<its state>".
    static std::string redirectAfterAllowing(const std::string& authorizeUrl, const std::string& code);
    void answerTokenExchange();
    void answerTokenError(int status = 401);

    // GET `path`: {"collection": tracks, "next_href": nextHref (when given)}.
    void answerTrackPage(const std::string& path, const std::string& tracksJson,
                         const std::optional<std::string>& nextHref);
    // GET `path` with any body (a malformed page, a profile).
    void answerJson(const std::string& method, const std::string& path, int status, const std::string& body);

    void answerLike(long trackId, int status = 201);
    void answerUnlike(long trackId, int status = 200);
    void answerDelete(long trackId, int status = 200);
    void answerUpdate(long trackId, int status = 200);
    // POST /tracks.json, held back `delaySeconds` (for cancels).
    void answerUpload(int status = 201, double delaySeconds = 0);
    // GET `path`: the file's bytes, in chunked encoding when `chunkSize` > 0,
    // else whole with its Content-Length; held back `delaySeconds`.
    void answerDownload(const std::string& path, const std::string& bytes, std::size_t chunkSize = 0,
                        double delaySeconds = 0);
    void answerStream(const std::string& path, const std::string& bytes);
    // GET `path`: a picture (artwork, avatar, waveform image), held back `delaySeconds`.
    void answerArtwork(const std::string& path, const std::string& pngBytes, double delaySeconds = 0);

    std::vector<RecordedRequest> requestsTo(const std::string& path) const;
    // True when `request` carries "Authorization: OAuth <accessToken()>".
    bool authorised(const RecordedRequest& request) const;
    // True when the request carries any Authorization header.
    static bool carriesAuthorization(const RecordedRequest& request);

private:
    LoopbackHttpServer server_;
    std::string accessToken_;
};

}  // namespace nw::fakes
