// The service's wire form: settings, addresses, query items, form fields and
// the rule of where the account may go.
#include "audiolib/soundcloud/SoundCloudApi.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "platform/foundation/UserDefaults.h"

namespace nw::audiolib::soundcloud {
namespace {

// Turns stored settings into base URLs and OAuth settings, and builds the addresses, query items
// and form fields of requests from them. Host settings pass through one normaliser, so a path
// starting with '/' can be appended directly. Before a token is attached, the request's origin is
// compared with the configured hosts; a request that fails the test still exists, only without the
// header. The functions keep no state between calls.
std::string trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return std::string(s);
}

}  // namespace

std::string baseUrlForHost(std::string_view host) {
    std::string h = trimmed(host);
    while (!h.empty() && h.back() == '/') h.pop_back();
    if (h.empty()) return h;
    if (h.find("://") == std::string::npos) h = "https://" + h;
    return h;
}

Settings readSettings(const foundation::UserDefaults& d) {
    Settings s;
    s.clientId = d.stringForKey(kClientIdKey).value_or("");
    s.clientSecret = d.stringForKey(kClientSecretKey).value_or("");
    s.applicationId = d.stringForKey(kApplicationIdKey).value_or("");
    s.hosts.api = baseUrlForHost(d.stringForKey(kApiHostKey).value_or(""));
    s.hosts.authorize = baseUrlForHost(d.stringForKey(kAuthorizeHostKey).value_or(""));
    // Must follow the reading of both hosts: the fallback copies the API host already normalised,
    // and stays empty when that is empty too.
    if (s.hosts.authorize.empty()) s.hosts.authorize = s.hosts.api;
    const std::string redirects = d.stringForKey(kRedirectHostsKey).value_or("");
    std::size_t start = 0;
    // Splits at commas, with the end of the text as the last comma. For "a,b" (size 3) the pieces
    // start at 0 and 2, and start = 4 ends the loop. Empty pieces, as from "a,,b" or an empty
    // setting, are dropped.
    while (start <= redirects.size()) {
        const auto comma = std::min(redirects.find(',', start), redirects.size());
        if (auto base = baseUrlForHost(std::string_view(redirects).substr(start, comma - start)); !base.empty())
            s.hosts.redirects.push_back(base);
        start = comma + 1;
    }
    s.allowLoopbackHttp = d.boolForKey(net::kAllowLoopbackHttpKey);
    s.tokenInFile = d.boolForKey(kTokenInFileKey);
    return s;
}

net::OAuth2Settings oauthSettings(const Settings& s) {
    net::OAuth2Settings o;
    o.authorizeUrl = s.hosts.authorize + kAuthorizePath;
    o.tokenUrl = s.hosts.api + kTokenPath;
    o.clientId = s.clientId;
    o.redirectUri = kRedirectUrl;
    o.scopes = {kScope};
    return o;
}

net::HttpRequest tokenExchangeRequest(const net::OAuth2CodeFlow& flow, const Settings& s, const std::string& code) {
    net::HttpRequest r = flow.tokenRequest(code);
    // The flow's body is already a form, so the secret joins it with '&'; encoding it keeps
    // characters such as '&' or '=' from splitting the field.
    if (!s.clientSecret.empty()) r.body += "&" + net::formEncode({{"client_secret", s.clientSecret}});
    return r;
}

net::QueryItems listFilters(bool publicTracks, const std::string& search, const std::string& applicationId) {
    net::QueryItems items = {{"limit", "25"}, {"order", "created_at"}, {"linked_partitioning", "true"}};
    // Own and liked lists ignore both arguments: a search for "drum" there still sends just the
    // three fixed items.
    if (publicTracks) {
        if (!search.empty()) items.emplace_back("q", search);
        if (!applicationId.empty()) items.emplace_back("created_with_app_id", applicationId);
    }
    return items;
}

std::string resourceUrl(const std::string& base, const std::string& path, const net::QueryItems& items) {
    std::string url = base + path;
    if (!items.empty()) url += "?" + net::formEncode(items);
    return url;
}

std::string trackPath(const char* pattern, std::int64_t trackId) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, static_cast<int>(trackId));
    return text;
}

// Two conditions must both hold: the scheme is acceptable, and the origin equals a configured one.
// Listing an http host as a redirect is therefore not enough by itself. A URL without a readable
// origin is refused.
bool mayCarryAccount(const std::string& url, const Settings& s) {
    const auto origin = net::urlOrigin(url);
    if (!origin) return false;
    const bool secure = origin->scheme == "https" ||
                        (origin->scheme == "http" && origin->host == "127.0.0.1" && s.allowLoopbackHttp);
    if (!secure) return false;
    const auto matches = [&](const std::string& base) {
        // An empty base, such as an unset API host, matches nothing.
        const auto o = base.empty() ? std::nullopt : net::urlOrigin(base);
        return o && *o == *origin;
    };
    if (matches(s.hosts.api)) return true;
    return std::any_of(s.hosts.redirects.begin(), s.hosts.redirects.end(), matches);
}

void attachAccount(net::HttpRequest& request, const std::string& accessToken, const Settings& s) {
    if (accessToken.empty() || !mayCarryAccount(request.url, s)) return;
    request.headers.push_back({"Authorization", "OAuth " + accessToken});
}

net::QueryItems updateParameters(const TrackFields& f) {
    return {{"track[title]", f.title},
            {"track[genre]", f.genre},
            {"track[tag_list]", f.tagList},
            {"track[streamable]", "true"},
            {"track[downloadable]", f.downloadable ? "true" : "false"},
            {"track[sharing]", f.sharing}};
}

net::QueryItems uploadParameters(const TrackFields& f, const std::string& filePath) {
    return {{"track[title]", f.title},
            {"track[genre]", f.genre},
            {"track[license]", "all-rights-reserved"},
            {"track[tag_list]", f.tagList},
            {"track[streamable]", "true"},
            {"track[downloadable]", f.downloadable ? "true" : "false"},
            {"track[sharing]", f.sharing},
            {kAssetField, fileUrlOfPath(filePath)}};
}

std::string fileUrlOfPath(const std::string& path) {
    std::string url = "file://";
    // The byte is unsigned so that values above 127 are valid for isalnum and print as two hex
    // digits: "é" in UTF-8 becomes "%C3%A9". '/' stays, to keep the path's structure.
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            url += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            url += hex;
        }
    }
    return url;
}

std::optional<std::string> pathOfFileUrl(std::string_view url) {
    constexpr std::string_view prefix = "file://";
    if (!url.starts_with(prefix)) return std::nullopt;
    url.remove_prefix(prefix.size());
    std::string out;
    for (std::size_t i = 0; i < url.size(); ++i) {
        // Decodes only when two hex digits follow. In "%2" at the end of the text, or "%zz", the
        // '%' is copied as it stands. The bounds test comes first because the digits are read
        // right after it.
        if (url[i] == '%' && i + 2 < url.size() && std::isxdigit(static_cast<unsigned char>(url[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(url[i + 2]))) {
            const std::string hex(url.substr(i + 1, 2));
            out += static_cast<char>(std::stoi(hex, nullptr, 16));
            i += 2;
        } else {
            out += url[i];
        }
    }
    if (out.empty() || out.front() != '/') return std::nullopt;
    return out;
}

}  // namespace nw::audiolib::soundcloud
