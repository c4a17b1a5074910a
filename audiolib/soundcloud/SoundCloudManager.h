// The audio library's client of the sound-sharing service: sign-in (OAuth 2
// code flow with PKCE, the token in the platform's token store), the profile,
// pages of the own, liked and public track lists, like and unlike, delete and
// update, the upload with progress, the download in chunks, the fetch of a
// track's audio for streamed playback, cancelling and the background rule.
// The wire form is SoundCloudApi.h's.
//
// The account goes only where SoundCloudApi's mayCarryAccount() allows
// (next_href, stream_url and download_url are checked before it is attached);
// the HTTP client never carries it across a redirect to another host. The
// client secret and the token are never logged. logOut() erases the token.
// The token store is read once; this client is the only writer afterwards.
//
// Threads: every call on the main thread; reports reach the delegate there.
// Requests run on HTTP clients' own queues, one client per request slot.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "audiolib/soundcloud/Reachability.h"
#include "audiolib/soundcloud/SoundCloudApi.h"
#include "audiolib/soundcloud/SoundCloudManagerDelegate.h"
#include "platform/net/TokenStore.h"

namespace nw::audiolib::soundcloud {

class SoundCloudManager {
public:
    struct Options {
        foundation::UserDefaults* defaults = nullptr;  // nullptr: the standard ones
        // The screen's client information ("clientID", "clientSecret",
        // "redirectURL", as the main screen reads them from the same
        // settings); a non-empty "clientID" or "clientSecret" here wins over the settings'.
        std::map<std::string, std::string> clientInfo;
        std::filesystem::path tokenFolder;             // empty: Library/
        // Opens the sign-in page in the browser (the shell's open-URL hook).
        std::function<bool(const std::string& url)> openURL;
        std::shared_ptr<Reachability> reachability;    // nullptr: defaultReachability()
        double timeoutSeconds = 60;
    };

    SoundCloudManager(Options options, SoundCloudStreamPlayer* audioPlayer);
    ~SoundCloudManager();  // stops the player; running requests report nothing more
    SoundCloudManager(const SoundCloudManager&) = delete;
    SoundCloudManager& operator=(const SoundCloudManager&) = delete;

    void setDelegate(SoundCloudManagerDelegate* delegate) { delegate_ = delegate; }
    const Settings& settings() const { return settings_; }
    bool isNetworkReachable() const;

    // The app left the foreground: a running download, then a running upload,
    // ends and is reported as an error of its kind without an error object.
    void applicationDidEnterBackground();

    // Sign-in.
    bool isAuthenticated() const;
    bool signInEnabled() const { return settings_.signInEnabled(); }
    // presenter: an opaque screen pointer (nullptr = none). Opens the
    // authorise page; nothing when signed in, without a presenter or while sign-in is off.
    void showLoginViewWithPresentedViewController(const void* presenter);
    // The redirect "noteweave://soundcloud?…": true when it is ours (then the
    // code is exchanged and the delegate hears the outcome).
    bool handleOpenURL(const std::string& url);
    void logOut();

    // Lists.
    void requestUserInfo();
    void requestUploadedTrackInfoWithFilters(const net::QueryItems& filters);
    void requestFavoriteTrackInfoWithFilters(const net::QueryItems& filters);
    void requestGlobalTrackInfoWithFilters(const net::QueryItems& filters);
    void requestTrackInfoWithNextHref();
    void requestTrackInfoWithSourceURL(const std::string& url, const net::QueryItems& filters, int retryCount);
    const std::optional<std::string>& nextHref() const { return nextHref_; }

    // Track operations.
    void setTrackOfID(std::int64_t trackId, bool favorite);
    void deleteTrackOfID(std::int64_t trackId);
    void updateTrackInfoOfID(std::int64_t trackId, const net::QueryItems& parameters);
    // The parameters of uploadParameters(); "track[asset_data]" is a file URL whose bytes are sent.
    void uploadTrackWithParameters(const net::QueryItems& parameters);

    // Download.
    void downloadTrackOfURL(const std::string& url);
    bool isDownloadingTrack() const { return download_ != nullptr; }

    // Playback.
    bool startStreamingTrackOfURL(const std::string& url, std::int64_t durationMs, const std::string& clientId);
    const std::string& streamingURL() const { return streamingURL_; }
    void clearStreamingURL() { streamingURL_.clear(); }

    // Cancelling.
    bool cancelTrackInfoRequest();
    bool cancelActiveRequest();
    bool cancelAllRequests();

    // The live manager the shell's open-URL hook hands the sign-in redirect
    // to (the last one made); false when there is none or the URL is not ours.
    static bool handleSignInRedirect(const std::string& url);

private:
    struct Slot;
    struct Shared;
    using SlotPtr = std::shared_ptr<Slot>;

    SlotPtr send(net::HttpRequest request, net::HttpTransferHooks hooks, const net::HttpClient& client,
                 std::function<void(net::HttpResponse)> done);
    void sendTrackList(const std::string& url, const net::QueryItems& filters, int retryCount);
    void sendSingle(const std::string& method, const std::string& url, std::string body, SoundCloudRequestKind kind);
    std::string accessToken() const;
    net::TokenStore tokenStore() const;
    static void cancelSlot(SlotPtr& slot);

    Options options_;
    Settings settings_;
    SoundCloudStreamPlayer* audioPlayer_;
    SoundCloudManagerDelegate* delegate_ = nullptr;
    std::shared_ptr<Shared> shared_;
    std::shared_ptr<Reachability> reachability_;

    SlotPtr trackRequest_;
    SlotPtr userInfoRequest_;
    SlotPtr uploadRequest_;
    SlotPtr activeRequest_;
    SlotPtr download_;
    std::int64_t downloadedDataSize_ = 0;
    bool preparingStreaming_ = false;
    std::string streamingURL_;
    std::optional<std::string> nextHref_;
    std::unique_ptr<net::OAuth2CodeFlow> signIn_;
    // The stored token's access token, read from the store on first use
    // (each tool-bar rebuild asks): "" signed out, none not read yet.
    mutable std::optional<std::string> accessToken_;
    SlotPtr tokenRequest_;
};

}  // namespace nw::audiolib::soundcloud
