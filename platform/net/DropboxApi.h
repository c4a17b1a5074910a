// Dropbox's wire form, written down once: the sign-in page's and token
// exchange's paths, the five scopes, and the three calls the uploader makes
// (the current account, a path's metadata, an upload), each as a request
// builder and an answer reader. Hosts are base URLs ("https://name[:port]");
// the HTTP client decides whether one may be reached. Any thread.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/net/HttpClient.h"

namespace nw::net::dropbox {

inline constexpr const char* kAuthorizePath = "/oauth2/authorize";
inline constexpr const char* kTokenPath = "/oauth2/token";
inline constexpr const char* kCurrentAccountPath = "/2/users/get_current_account";
inline constexpr const char* kGetMetadataPath = "/2/files/get_metadata";
inline constexpr const char* kUploadPath = "/2/files/upload";
inline constexpr const char* kApiArgHeader = "Dropbox-API-Arg";

// Asked for at sign-in, in this order.
inline constexpr std::array<const char*, 5> kScopes = {"account_info.read", "files.metadata.write",
                                                       "files.metadata.read", "files.content.write",
                                                       "files.content.read"};
// The authorise page's extra item that asks for a refresh token.
inline constexpr const char* kTokenAccessTypeName = "token_access_type";
inline constexpr const char* kTokenAccessTypeOffline = "offline";

// A host setting as a base URL: "name[:port]" becomes "https://name[:port]";
// one with a scheme stays as given; a trailing '/' goes. Empty stays empty.
std::string baseUrlForHost(std::string_view host);
// The redirect the sign-in comes back with: "db-<key>://2/token".
std::string redirectUriForAppKey(std::string_view appKey);

enum class WriteMode { Add, Overwrite };

// POST api/2/users/get_current_account, body "null" (JSON), Authorization: Bearer.
HttpRequest currentAccountRequest(const std::string& apiBase, const std::string& accessToken);
// name.display_name of a 200 answer; none otherwise.
std::optional<std::string> displayNameFromAccount(const HttpResponse& response);

// POST api/2/files/get_metadata, body {"path": path}.
HttpRequest getMetadataRequest(const std::string& apiBase, const std::string& accessToken, const std::string& path);
// True when a 200 answer holds metadata (a JSON object with ".tag").
bool metadataFound(const HttpResponse& response);

// POST content/2/files/upload, the file's bytes as the body (octet-stream),
// Dropbox-API-Arg {"path","mode":"add"|"overwrite","autorename":false,"mute":false,"strict_conflict":false}
// (non-ASCII escaped, as a header must be).
HttpRequest uploadRequest(const std::string& contentBase, const std::string& accessToken, const std::string& path,
                          WriteMode mode, std::string bytes);
// True when a 200 answer holds the uploaded file's metadata (a JSON object with "name").
bool uploadSucceeded(const HttpResponse& response);

}  // namespace nw::net::dropbox
