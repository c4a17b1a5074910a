/*
 * Builds the requests as plain values and reads the answers; nothing is sent from here. The two
 * JSON calls share apiCall, while the upload sets its own headers because its body is the file.
 * The readers go through okJson, so a failed call and a malformed body both end as "no result".
 */
#include "platform/net/DropboxApi.h"

#include <nlohmann/json.hpp>

namespace nw::net::dropbox {

namespace {

HttpRequest apiCall(const std::string& base, const char* path, const std::string& accessToken, std::string body) {
    HttpRequest r;
    r.method = "POST";
    r.url = base + path;
    r.headers = {{"Authorization", "Bearer " + accessToken}, {"Content-Type", "application/json"}};
    r.body = std::move(body);
    return r;
}

nlohmann::json okJson(const HttpResponse& response) {
    // Null here, like the discarded value parse gives for bad JSON instead of throwing, fails the
    // callers' is_object() test.
    if (!response.succeeded() || response.status != 200) return nullptr;
    return nlohmann::json::parse(response.body, nullptr, false);
}

}  // namespace

std::string baseUrlForHost(std::string_view host) {
    std::string base(host);
    while (!base.empty() && base.back() == '/') base.pop_back();
    if (base.empty()) return base;
    if (base.find("://") == std::string::npos) base = "https://" + base;
    return base;
}

std::string redirectUriForAppKey(std::string_view appKey) { return "db-" + std::string(appKey) + "://2/token"; }

HttpRequest currentAccountRequest(const std::string& apiBase, const std::string& accessToken) {
    return apiCall(apiBase, kCurrentAccountPath, accessToken, "null");
}

std::optional<std::string> displayNameFromAccount(const HttpResponse& response) {
    const nlohmann::json j = okJson(response);
    if (!j.is_object()) return std::nullopt;
    // Each level's type is checked before it is read, so {"name":{"display_name":5}} gives no name
    // instead of an exception.
    const auto name = j.find("name");
    if (name == j.end() || !name->is_object()) return std::nullopt;
    const auto display = name->find("display_name");
    if (display == name->end() || !display->is_string()) return std::nullopt;
    return display->get<std::string>();
}

HttpRequest getMetadataRequest(const std::string& apiBase, const std::string& accessToken, const std::string& path) {
    // dump() escapes quotes and backslashes in the path, and throws if the path is not valid
    // UTF-8.
    return apiCall(apiBase, kGetMetadataPath, accessToken, nlohmann::json{{"path", path}}.dump());
}

bool metadataFound(const HttpResponse& response) {
    const nlohmann::json j = okJson(response);
    return j.is_object() && j.contains(".tag");
}

HttpRequest uploadRequest(const std::string& contentBase, const std::string& accessToken, const std::string& path,
                          WriteMode mode, std::string bytes) {
    // ordered_json writes the keys in the order they are set; plain json would sort them.
    nlohmann::ordered_json arg;
    arg["path"] = path;
    arg["mode"] = mode == WriteMode::Overwrite ? "overwrite" : "add";
    arg["autorename"] = false;
    arg["mute"] = false;
    arg["strict_conflict"] = false;
    HttpRequest r;
    r.method = "POST";
    r.url = contentBase + kUploadPath;
    r.headers = {{"Authorization", "Bearer " + accessToken},
                 {"Content-Type", "application/octet-stream"},
                 {kApiArgHeader, arg.dump(-1, ' ', true)}};
    r.body = std::move(bytes);
    return r;
}

bool uploadSucceeded(const HttpResponse& response) {
    const nlohmann::json j = okJson(response);
    return j.is_object() && j.contains("name");
}

}  // namespace nw::net::dropbox
