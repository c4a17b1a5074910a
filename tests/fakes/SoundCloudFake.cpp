// The sound-sharing service fake's routes.
#include "tests/fakes/SoundCloudFake.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>

#include "platform/net/OAuth2CodeFlow.h"

namespace nw::fakes {
namespace {

// The counter alone keeps tokens apart within one process: it is incremented atomically, so two
// fakes built in the same clock tick, even on different threads, still get different tokens.
std::string freshToken() {
    static std::atomic<int> count{0};
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    return "sc-fake-token-" + std::to_string(now) + "-" + std::to_string(++count);
}

// The body goes out as given and is not checked to be JSON, which is what lets answerJson() script
// a malformed page.
ScriptedAnswer json(int status, std::string body) {
    ScriptedAnswer a = ScriptedAnswer::text(status, std::move(body));
    a.contentType = "application/json";
    return a;
}

// The prefix must end in a slash, since nothing is put between it and the number: "/likes/tracks/"
// and 7 give "/likes/tracks/7.json".
std::string trackUrl(const char* prefix, long id) { return std::string(prefix) + std::to_string(id) + ".json"; }

}  // namespace

SoundCloudFake::SoundCloudFake() : SoundCloudFake(LoopbackHttpServer::Limits{}) {}
// The token is drawn once here, so answerTokenExchange() and authorised() work with the same value
// for the fake's whole life.
SoundCloudFake::SoundCloudFake(LoopbackHttpServer::Limits limits) : server_(limits), accessToken_(freshToken()) {}

void SoundCloudFake::answerAuthorisePage() {
    ScriptedAnswer a = ScriptedAnswer::text(200, "<html><body>Allow Noteweave?</body></html>");
    a.contentType = "text/html";
    server_.answer("GET", "/connect", a);
}

std::string SoundCloudFake::redirectAfterAllowing(const std::string& authorizeUrl, const std::string& code) {
    // An address without '?' counts as an empty query, and the redirect then carries an empty
    // state rather than none. The state is decoded by the parse and encoded again on the way out.
    const auto q = authorizeUrl.find('?');
    const auto items = net::parseQuery(q == std::string::npos ? "" : std::string_view(authorizeUrl).substr(q + 1));
    return "noteweave://soundcloud?" +
           net::formEncode({{"code", code}, {"state", net::queryValue(items, "state").value_or("")}});
}

void SoundCloudFake::answerTokenExchange() {
    // Shares its route with answerTokenError(), so the order of the calls is the order of the
    // replies: an error scripted first and this second make the first exchange fail and the next
    // succeed.
    server_.answer("POST", "/oauth2/token",
                   json(200, nlohmann::json{{"access_token", accessToken_}, {"token_type", "bearer"},
                                            {"scope", "non-expiring"}}
                                 .dump()));
}

void SoundCloudFake::answerTokenError(int status) {
    server_.answer("POST", "/oauth2/token", json(status, R"({"error":"invalid_grant"})"));
}

void SoundCloudFake::answerTrackPage(const std::string& path, const std::string& tracksJson,
                                     const std::optional<std::string>& nextHref) {
    // Malformed `tracksJson` throws in the calling test, before anything is scripted.
    nlohmann::json page{{"collection", nlohmann::json::parse(tracksJson)}};
    // On the last page the key is left out altogether, not sent as null.
    if (nextHref) page["next_href"] = *nextHref;
    server_.answer("GET", path, json(200, page.dump()));
}

void SoundCloudFake::answerJson(const std::string& method, const std::string& path, int status,
                                const std::string& body) {
    server_.answer(method, path, json(status, body));
}

void SoundCloudFake::answerLike(long id, int status) {
    server_.answer("POST", trackUrl("/likes/tracks/", id), json(status, "{}"));
}
void SoundCloudFake::answerUnlike(long id, int status) {
    // Same path as answerLike(); only the method keeps the two queues of answers apart.
    server_.answer("DELETE", trackUrl("/likes/tracks/", id), json(status, "{}"));
}
void SoundCloudFake::answerDelete(long id, int status) {
    server_.answer("DELETE", trackUrl("/tracks/", id), json(status, "{}"));
}
void SoundCloudFake::answerUpdate(long id, int status) {
    server_.answer("PUT", trackUrl("/tracks/", id), json(status, R"({"id":)" + std::to_string(id) + "}"));
}

void SoundCloudFake::answerUpload(int status, double delaySeconds) {
    // Every upload gets the same id, 4242, whatever was sent.
    ScriptedAnswer a = json(status, R"({"id":4242,"state":"processing"})");
    a.delaySeconds = delaySeconds;
    server_.answer("POST", "/tracks.json", a);
}

void SoundCloudFake::answerDownload(const std::string& path, const std::string& bytes, std::size_t chunkSize,
                                    double delaySeconds) {
    ScriptedAnswer a = chunkSize > 0 ? ScriptedAnswer::chunks(bytes, chunkSize) : ScriptedAnswer::text(200, bytes);
    a.contentType = "application/octet-stream";
    a.delaySeconds = delaySeconds;
    server_.answer("GET", path, a);
}

void SoundCloudFake::answerStream(const std::string& path, const std::string& bytes) {
    ScriptedAnswer a = ScriptedAnswer::text(200, bytes);
    a.contentType = "audio/mpeg";
    server_.answer("GET", path, a);
}

void SoundCloudFake::answerArtwork(const std::string& path, const std::string& pngBytes, double delaySeconds) {
    ScriptedAnswer a = ScriptedAnswer::text(200, pngBytes);
    a.contentType = "image/png";
    a.delaySeconds = delaySeconds;
    server_.answer("GET", path, a);
}

// Matches the path without its query and ignores the method: "/tracks" finds a request for
// "/tracks?offset=50", and a like and an unlike of one track come back together. The results are
// copies, so requests served later do not show up in them.
std::vector<RecordedRequest> SoundCloudFake::requestsTo(const std::string& path) const {
    std::vector<RecordedRequest> out;
    for (auto& r : server_.requests())
        if (r.path == path) out.push_back(r);
    return out;
}

bool SoundCloudFake::authorised(const RecordedRequest& request) const {
    // A missing header compares unequal to any string, so such a request is simply not authorised.
    // The match is exact, including the scheme's case and the single space.
    return request.header("Authorization") == "OAuth " + accessToken_;
}

bool SoundCloudFake::carriesAuthorization(const RecordedRequest& request) {
    // Any scheme or token counts. True here with authorised() false means a wrong credential was
    // sent; false here means none was.
    return request.header("Authorization").has_value();
}

}  // namespace nw::fakes
