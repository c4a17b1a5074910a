#include "tests/fakes/DropboxFake.h"

#include <nlohmann/json.hpp>

#include "platform/net/DropboxApi.h"

namespace nw::fakes {

namespace api = net::dropbox;

namespace {

ScriptedAnswer json(int status, const nlohmann::json& body) {
    ScriptedAnswer a = ScriptedAnswer::text(status, body.dump());
    a.contentType = "application/json";
    return a;
}

}  // namespace

DropboxFake::DropboxFake() : DropboxFake(LoopbackHttpServer::Limits{}) {}

DropboxFake::DropboxFake(LoopbackHttpServer::Limits limits)
    : server_(limits),
      accessToken_("sl.fake-access-" + std::to_string(server_.port())),
      refreshToken_("fake-refresh-" + std::to_string(server_.port())) {}

void DropboxFake::answerTokenExchange(int expiresInSeconds) {
    server_.answer("POST", api::kTokenPath,
                   json(200, {{"access_token", accessToken_},
                              {"token_type", "bearer"},
                              {"expires_in", expiresInSeconds},
                              {"refresh_token", refreshToken_},
                              {"scope", "account_info.read files.content.read"},
                              {"uid", "12345"},
                              {"account_id", "dbid:fake"}}));
}

void DropboxFake::answerTokenError(int status) {
    server_.answer("POST", api::kTokenPath,
                   json(status, {{"error", "invalid_grant"}, {"error_description", "code doesn't exist or has expired"}}));
}

void DropboxFake::answerCurrentAccount(const std::string& displayName) {
    server_.answer("POST", api::kCurrentAccountPath,
                   json(200, {{"account_id", "dbid:fake"},
                              {"name",
                               {{"given_name", "G"},
                                {"surname", "S"},
                                {"familiar_name", "F"},
                                {"display_name", displayName},
                                {"abbreviated_name", "GS"}}},
                              {"email", "user@example.invalid"}}));
}

void DropboxFake::answerMetadata(bool found, const std::string& name) {
    if (found) {
        server_.answer("POST", api::kGetMetadataPath,
                       json(200, {{".tag", "file"}, {"name", name}, {"path_display", "/" + name}, {"size", 1}}));
    } else {
        server_.answer("POST", api::kGetMetadataPath,
                       json(409, {{"error_summary", "path/not_found/.."},
                                  {"error", {{".tag", "path"}, {"path", {{".tag", "not_found"}}}}}}));
    }
}

void DropboxFake::answerUpload(bool ok, const std::string& name) {
    if (ok) {
        server_.answer("POST", api::kUploadPath,
                       json(200, {{"name", name}, {"path_display", "/" + name}, {"id", "id:fake"}, {"size", 1}}));
    } else {
        server_.answer("POST", api::kUploadPath,
                       json(409, {{"error_summary", "path/conflict/file/.."},
                                  {"error", {{".tag", "path"}, {"reason", {{".tag", "conflict"}}}}}}));
    }
}

std::vector<RecordedRequest> DropboxFake::requestsTo(const std::string& path) const {
    std::vector<RecordedRequest> out;
    for (auto& r : server_.requests()) {
        if (r.path == path) out.push_back(std::move(r));
    }
    return out;
}

bool DropboxFake::authorised(const RecordedRequest& request) const {
    return request.header("Authorization") == "Bearer " + accessToken_;
}

}  // namespace nw::fakes
