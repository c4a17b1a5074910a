// The sound-sharing service's wire form, written down once: the settings that
// name the app and the hosts, the sign-in addresses, the resource table
// (method, path, parameters, the answer fields read), the list query items,
// the upload and update form fields, and the rule of which addresses may
// carry the signed-in account. Plain functions; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/HttpClient.h"
#include "platform/net/OAuth2CodeFlow.h"

namespace nw::foundation {
class UserDefaults;
}

namespace nw::audiolib::soundcloud {

// Settings (user defaults), all empty by default. Without a client id or an
// API host, sign-in is off. None of them is ever logged.
inline constexpr const char* kClientIdKey = "SoundCloudClientID";
inline constexpr const char* kClientSecretKey = "SoundCloudClientSecret";
inline constexpr const char* kApplicationIdKey = "SoundCloudAppID";
// "name[:port]" (https) or "scheme://name[:port]"; plain http only reaches
// 127.0.0.1 under the HTTP client's loopback setting.
inline constexpr const char* kApiHostKey = "SoundCloudApiHost";
// The sign-in page's host; empty: the API host.
inline constexpr const char* kAuthorizeHostKey = "SoundCloudAuthorizeHost";
// Further hosts (comma-separated, same form) that the service names in
// next_href, stream_url and download_url and that may get the account.
inline constexpr const char* kRedirectHostsKey = "SoundCloudRedirectHosts";
// Keep the token in the 0600 file under Library/ even with a secret service (tests).
inline constexpr const char* kTokenInFileKey = "SoundCloudTokenInFile";
inline constexpr const char* kTokenFileName = "SoundCloudToken";
inline constexpr const char* kTokenServiceName = "noteweave-soundcloud";

// Where sign-in comes back to the app.
inline constexpr const char* kRedirectUrl = "noteweave://soundcloud";

// Sign-in: the page on the authorise host, the exchange on the API host.
inline constexpr const char* kAuthorizePath = "/connect";
inline constexpr const char* kTokenPath = "/oauth2/token";
inline constexpr const char* kScope = "non-expiring";

// The resource table. A "%d" stands for a track id.
inline constexpr const char* kProfilePath = "/me.json";            // GET, no parameters
inline constexpr const char* kOwnTracksPath = "/me/tracks";        // GET, the list items
inline constexpr const char* kLikedTracksPath = "/me/likes/tracks";// GET, the list items
inline constexpr const char* kPublicTracksPath = "/tracks";        // GET, the list items
inline constexpr const char* kLikePath = "/likes/tracks/%d.json";  // POST like, DELETE unlike
inline constexpr const char* kTrackPath = "/tracks/%d.json";       // DELETE, PUT (update form)
inline constexpr const char* kUploadPath = "/tracks.json";         // POST, multipart form
// Answer fields read: a list page's "collection" (array of track objects) and
// "next_href" (text); a profile is an object; tracks carry "stream_url" and
// "download_url", which are fetched as given.
inline constexpr const char* kCollectionField = "collection";
inline constexpr const char* kNextHrefField = "next_href";

// The hosts the settings name, as base URLs ("https://name[:port]").
struct Hosts {
    std::string api;
    std::string authorize;
    std::vector<std::string> redirects;
};

// The settings as the client reads them.
struct Settings {
    std::string clientId;
    std::string clientSecret;
    std::string applicationId;
    Hosts hosts;
    bool allowLoopbackHttp = false;
    bool tokenInFile = false;

    bool signInEnabled() const { return !clientId.empty() && !hosts.api.empty(); }
};

Settings readSettings(const foundation::UserDefaults& defaults);

// A host setting as a base URL: "name[:port]" becomes "https://name[:port]";
// one with a scheme stays; a trailing '/' goes. Empty stays empty.
std::string baseUrlForHost(std::string_view host);

// The sign-in flow's settings (no secret in them: the secret joins the token exchange's body).
net::OAuth2Settings oauthSettings(const Settings& settings);
// The exchange of `code`, with client_secret appended to the form when set.
net::HttpRequest tokenExchangeRequest(const net::OAuth2CodeFlow& flow, const Settings& settings,
                                      const std::string& code);

// The list query items: limit=25, order=created_at, linked_partitioning=true,
// then, for public tracks only, q (when the search is not empty) and
// created_with_app_id (when the application id is set).
net::QueryItems listFilters(bool publicTracks, const std::string& search, const std::string& applicationId);

// `base` + `path` + "?" + the items (none: no '?').
std::string resourceUrl(const std::string& base, const std::string& path, const net::QueryItems& items = {});
// A path of the table with the track id in place of "%d".
std::string trackPath(const char* pattern, std::int64_t trackId);

// True when `url` may carry the signed-in account: https (or the loopback
// under the HTTP client's setting) on exactly the API host's scheme, host and
// port, or one of the redirect hosts'.
bool mayCarryAccount(const std::string& url, const Settings& settings);
// "Authorization: OAuth <token>" added to `request` when its URL may carry it.
void attachAccount(net::HttpRequest& request, const std::string& accessToken, const Settings& settings);

// The track information the upload and update forms carry.
struct TrackFields {
    std::string title;
    std::string genre;
    std::string tagList;
    bool downloadable = false;
    std::string sharing;  // "private" or "public"
};
// The upload's eight fields, "track[asset_data]" last as the file URL of `filePath`.
net::QueryItems uploadParameters(const TrackFields& fields, const std::string& filePath);
// The update's six fields (no license, no asset).
net::QueryItems updateParameters(const TrackFields& fields);
inline constexpr const char* kAssetField = "track[asset_data]";

// "file:///a%20b" -> "/a b"; none when not a file URL.
std::optional<std::string> pathOfFileUrl(std::string_view url);
std::string fileUrlOfPath(const std::string& path);

}  // namespace nw::audiolib::soundcloud
