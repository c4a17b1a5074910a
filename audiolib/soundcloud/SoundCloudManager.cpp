// The service client's requests, answers, cancels and the background rule.
#include "audiolib/soundcloud/SoundCloudManager.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"

namespace nw::audiolib::soundcloud {
namespace {

// Runs the client's requests and reports their outcome to a delegate through the main queue. Most
// requests pass through one sender, which adds the account, ties the transfer to a cancel flag and
// drops late answers; the token exchange does the same dropping by itself. Each kind of request
// has a slot member that is non-null while it runs, and cancelling, progress reports and the
// background rule work on these slots. Answer handlers clear their slot before calling the
// delegate, so that a request started from the callback keeps its own. The stored token is read on
// first need and then cached.
SoundCloudManager* g_redirectReceiver = nullptr;  // main thread

// A transfer that got no HTTP answer gives code 0 with the transport's text; otherwise the code is
// the status, so a 404 gives 404 and "the service answered 404". Meant for responses that
// answered() has turned down.
SoundCloudError errorOf(const net::HttpResponse& r) {
    if (!r.succeeded()) return {0, r.error};
    return {r.status, "the service answered " + std::to_string(r.status)};
}

bool answered(const net::HttpResponse& r) { return r.succeeded() && r.status >= 200 && r.status < 300; }

// The false argument turns parse exceptions off, so malformed text comes back as a discarded value
// and becomes none. Valid JSON of any type is returned, which is why callers still test for an
// object.
std::optional<nlohmann::json> parsed(const std::string& body) {
    auto j = nlohmann::json::parse(body, nullptr, false);
    if (j.is_discarded()) return std::nullopt;
    return j;
}

std::int64_t nowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

// One running request: cancelling it sets the flag, which the transfer
// notices and which keeps its answer from being reported.
struct SoundCloudManager::Slot {
    // Shared ownership, because the transfer's hooks hold the flag too and may outlast the
    // manager's slot pointer.
    std::shared_ptr<std::atomic<bool>> cancelled = std::make_shared<std::atomic<bool>>(false);
};

// The HTTP clients, one per slot so that a long upload holds up no list.
struct SoundCloudManager::Shared {
    explicit Shared(const net::HttpClientOptions& o)
        : list(o), profile(o), active(o), upload(o), download(o), token(o) {}
    net::HttpClient list, profile, active, upload, download, token;
};

// Stored settings are read first, and clientInfo then replaces the id or secret only where it has
// a non-empty value. The HTTP clients are built last, as they take the loopback rule from these
// settings.
SoundCloudManager::SoundCloudManager(Options options, SoundCloudStreamPlayer* audioPlayer)
    : options_(std::move(options)), audioPlayer_(audioPlayer) {
    settings_ = readSettings(options_.defaults ? *options_.defaults : foundation::UserDefaults::standardUserDefaults());
    const auto given = [&](const char* key) {
        const auto it = options_.clientInfo.find(key);
        return it == options_.clientInfo.end() ? std::string() : it->second;
    };
    if (auto id = given("clientID"); !id.empty()) settings_.clientId = id;
    if (auto secret = given("clientSecret"); !secret.empty()) settings_.clientSecret = secret;
    net::HttpClientOptions http;
    http.allowLoopbackHttp = settings_.allowLoopbackHttp;
    http.timeoutSeconds = options_.timeoutSeconds;
    shared_ = std::make_shared<Shared>(http);
    reachability_ = options_.reachability ? options_.reachability : defaultReachability();
    // The manager built last receives the sign-in redirects, replacing an earlier one.
    g_redirectReceiver = this;
}

SoundCloudManager::~SoundCloudManager() {
    // Clears the pointer only if it still names this manager; a newer one may have taken over and
    // must keep receiving redirects.
    if (g_redirectReceiver == this) g_redirectReceiver = nullptr;
    for (SlotPtr* s : {&trackRequest_, &userInfoRequest_, &uploadRequest_, &activeRequest_, &download_, &tokenRequest_})
        cancelSlot(*s);
    if (audioPlayer_) audioPlayer_->stop();
}

bool SoundCloudManager::handleSignInRedirect(const std::string& url) {
    return g_redirectReceiver && g_redirectReceiver->handleOpenURL(url);
}

bool SoundCloudManager::isNetworkReachable() const { return reachability_->isReachable(); }

// Sets the flag before letting go of the slot: the pending completion holds its own reference and
// reads the flag there. A null slot is fine, so callers need no test.
void SoundCloudManager::cancelSlot(SlotPtr& slot) {
    if (slot) slot->cancelled->store(true);
    slot.reset();
}

net::TokenStore SoundCloudManager::tokenStore() const {
    const auto folder = options_.tokenFolder.empty() ? foundation::libraryDirectory() : options_.tokenFolder;
    return net::TokenStore(kTokenServiceName, settings_.clientId, folder / kTokenFileName,
                           settings_.tokenInFile ? net::TokenStore::Backend::FileOnly
                                                 : net::TokenStore::Backend::SecretServiceElseFile);
}

std::string SoundCloudManager::accessToken() const {
    if (!settings_.signInEnabled()) return {};
    // Unset means the store has not been read yet, while an empty string means it was read and
    // held no usable token. The difference keeps a signed-out client from going to the store on
    // each call.
    if (!accessToken_) {
        // Read once: after this only the sign-in and logOut() change the store.
        const auto stored = tokenStore().load();
        const auto token = stored ? net::OAuth2Token::deserialized(*stored) : std::nullopt;
        accessToken_ = token ? token->accessToken : std::string();
    }
    return *accessToken_;
}

bool SoundCloudManager::isAuthenticated() const { return !accessToken().empty(); }

// Starts a request and returns its slot, which the caller must keep in a member to be able to
// cancel it. The completion runs on the main queue and calls `done` only while the manager lives
// and the slot is not cancelled.
SoundCloudManager::SlotPtr SoundCloudManager::send(net::HttpRequest request, net::HttpTransferHooks hooks,
                                                   const net::HttpClient& client,
                                                   std::function<void(net::HttpResponse)> done) {
    auto slot = std::make_shared<Slot>();
    attachAccount(request, accessToken(), settings_);
    hooks.cancelled = slot->cancelled;
    // The weak pointer stands for the manager's own lifetime. The handlers capture `this`, so the
    // lock has to be tested before they touch a member; once the manager is gone it fails and they
    // return.
    std::weak_ptr<Shared> alive = shared_;
    client.performAsync(std::move(request), std::move(hooks), dispatch::mainQueue(),
                        [alive, slot, done = std::move(done)](net::HttpResponse response) {
                            if (!alive.lock() || slot->cancelled->load()) return;
                            done(std::move(response));
                        });
    return slot;
}

// ---- Sign-in ----

void SoundCloudManager::showLoginViewWithPresentedViewController(const void* presenter) {
    // The presenter is only tested for null. Without a client id or an API host nothing opens.
    if (isAuthenticated() || !presenter || !settings_.signInEnabled()) return;
    // The flow is kept as a member because the redirect arrives later and has to be parsed, and
    // its code exchanged, by the same object that made the page's address. Asking again replaces
    // it.
    signIn_ = std::make_unique<net::OAuth2CodeFlow>(oauthSettings(settings_));
    if (options_.openURL) options_.openURL(signIn_->authorizationUrl());
}

// Returns whether the redirect was taken, not whether sign-in succeeded: an error answer and a
// started exchange both give true, and the result of the exchange reaches the delegate later.
bool SoundCloudManager::handleOpenURL(const std::string& url) {
    if (url.rfind(kRedirectUrl, 0) != 0 || !signIn_) return false;
    const net::RedirectAnswer answer = signIn_->parseRedirect(url);
    // The flow is left in place here, so a stray redirect or one with the wrong state does not end
    // a sign-in that is still waiting for its proper answer.
    if (answer.kind == net::RedirectKind::NotOurs || answer.kind == net::RedirectKind::StateMismatch) return false;
    if (answer.kind == net::RedirectKind::Error) {
        signIn_.reset();
        if (delegate_) delegate_->authenticationDidFailWithError(*this, {0, answer.error});
        return true;
    }
    net::HttpRequest request = tokenExchangeRequest(*signIn_, settings_, answer.code);
    // The exchange bypasses send(), as no account belongs on it, and so makes its own slot and
    // repeats the lifetime and cancel tests.
    auto slot = std::make_shared<Slot>();
    std::weak_ptr<Shared> alive = shared_;
    shared_->token.performAsync(std::move(request), {}, dispatch::mainQueue(),
                                [this, alive, slot](net::HttpResponse response) {
                                    if (!alive.lock() || slot->cancelled->load()) return;
                                    tokenRequest_.reset();
                                    signIn_.reset();
                                    std::string why;
                                    const auto token = net::parseOAuth2TokenResponse(response, nowSeconds(), &why);
                                    // Sign-in counts as done only once the token is stored. If
                                    // either parsing or saving fails, the cached token is
                                    // untouched and the delegate gets the reason in `why` with the
                                    // response's status.
                                    if (token && tokenStore().save(token->serialized(), &why)) {
                                        accessToken_ = token->accessToken;
                                        if (delegate_) delegate_->authenticationDidSucceedInSoundCloudManager(*this);
                                        return;
                                    }
                                    if (delegate_)
                                        delegate_->authenticationDidFailWithError(*this, {response.status, why});
                                });
    tokenRequest_ = slot;
    return true;
}

void SoundCloudManager::logOut() {
    if (!settings_.signInEnabled()) return;
    // A token the store could not let go of is still there: read it again.
    if (tokenStore().erase()) accessToken_ = std::string();
    else accessToken_.reset();
}

// ---- Lists ----

void SoundCloudManager::requestUserInfo() {
    if (!isAuthenticated()) return;
    // The previous slot is replaced without being cancelled, so an earlier profile answer can
    // still be reported.
    userInfoRequest_ = send({"GET", settings_.hosts.api + kProfilePath, {}, ""}, {}, shared_->profile,
                            [this](net::HttpResponse r) {
                                userInfoRequest_.reset();
                                if (!answered(r)) {
                                    if (delegate_) delegate_->errorDidOccurWithRequest(*this, errorOf(r), SoundCloudRequestKind::Profile);
                                    return;
                                }
                                const auto j = parsed(r.body);
                                if (j && j->is_object()) {
                                    if (delegate_) delegate_->userInfoReceptionDidFinishWithInfo(*this, *j);
                                } else if (delegate_) {
                                    // No error value is passed here: the service did answer, but
                                    // not with a JSON object.
                                    delegate_->errorDidOccurWithRequest(*this, std::nullopt, SoundCloudRequestKind::Profile);
                                }
                            });
}

void SoundCloudManager::requestUploadedTrackInfoWithFilters(const net::QueryItems& filters) {
    requestTrackInfoWithSourceURL(settings_.hosts.api + kOwnTracksPath, filters, 0);
}
void SoundCloudManager::requestFavoriteTrackInfoWithFilters(const net::QueryItems& filters) {
    requestTrackInfoWithSourceURL(settings_.hosts.api + kLikedTracksPath, filters, 0);
}
void SoundCloudManager::requestGlobalTrackInfoWithFilters(const net::QueryItems& filters) {
    requestTrackInfoWithSourceURL(settings_.hosts.api + kPublicTracksPath, filters, 0);
}
void SoundCloudManager::requestTrackInfoWithNextHref() {
    requestTrackInfoWithSourceURL(nextHref_.value_or(""), {}, 0);
}

// Cancels the running list first, so that there is one list at a time and an older page cannot be
// reported after a newer request.
void SoundCloudManager::requestTrackInfoWithSourceURL(const std::string& url, const net::QueryItems& filters,
                                                      int retryCount) {
    cancelSlot(trackRequest_);
    sendTrackList(url, filters, retryCount);
}

// Sends without cancelling, because a retry comes from the completion of the request it replaces.
// A retryCount of 2 allows up to three sends, each with the original URL and filters; only the
// last failure is reported.
void SoundCloudManager::sendTrackList(const std::string& url, const net::QueryItems& filters, int retryCount) {
    // A next page's address is followed as the service gave it.
    std::string target = url;
    // The query starts with '?' or continues with '&': "limit=25" added to ".../tracks" gives
    // ".../tracks?limit=25", and to ".../tracks?a=1" gives ".../tracks?a=1&limit=25".
    if (!filters.empty()) target += (url.find('?') == std::string::npos ? "?" : "&") + net::formEncode(filters);
    trackRequest_ = send({"GET", target, {}, ""}, {}, shared_->list, [this, url, filters, retryCount](net::HttpResponse r) {
        if (!answered(r)) {
            if (retryCount > 0) {
                sendTrackList(url, filters, retryCount - 1);
                return;
            }
            trackRequest_.reset();
            if (delegate_) delegate_->errorDidOccurWithRequest(*this, errorOf(r), SoundCloudRequestKind::TrackList);
            return;
        }
        trackRequest_.reset();
        const auto j = parsed(r.body);
        // Forgets the old next page on every successful answer, so a last page without next_href,
        // or an unreadable one, leaves none. A failed request returns earlier and keeps it. This
        // is settled before the delegate call, which may ask for the next page at once.
        nextHref_.reset();
        if (j && j->is_object()) {
            if (auto it = j->find(kNextHrefField); it != j->end() && it->is_string()) nextHref_ = it->get<std::string>();
        }
        if (j && j->is_object() && j->contains(kCollectionField) && (*j)[kCollectionField].is_array()) {
            if (delegate_) delegate_->trackInfoReceptionDidFinishWithInfo(*this, (*j)[kCollectionField], nextHref_.has_value());
        } else if (delegate_) {
            delegate_->errorDidOccurWithRequest(*this, std::nullopt, SoundCloudRequestKind::TrackList);
        }
    });
}

// ---- Track operations ----

void SoundCloudManager::sendSingle(const std::string& method, const std::string& url, std::string body,
                                   SoundCloudRequestKind kind) {
    net::HttpRequest request{method, url, {}, std::move(body)};
    // Only the update has a body here, so only it declares a form.
    if (!request.body.empty()) request.headers.push_back({"Content-Type", "application/x-www-form-urlencoded"});
    activeRequest_ = send(std::move(request), {}, shared_->active, [this, kind](net::HttpResponse r) {
        activeRequest_.reset();
        if (!delegate_) return;
        if (!answered(r)) {
            delegate_->errorDidOccurWithRequest(*this, errorOf(r), kind);
            return;
        }
        switch (kind) {
            case SoundCloudRequestKind::Like:
            case SoundCloudRequestKind::Unlike: delegate_->favoriteStateDidChangeInSoundCloudManager(*this); break;
            case SoundCloudRequestKind::Delete: delegate_->trackDidDeleteInSoundCloudManager(*this); break;
            // Of the kinds passed to this method, only Update reaches this branch.
            default: delegate_->trackInfoDidUpdateInSoundCloudManager(*this); break;
        }
    });
}

void SoundCloudManager::setTrackOfID(std::int64_t trackId, bool favorite) {
    sendSingle(favorite ? "POST" : "DELETE", settings_.hosts.api + trackPath(kLikePath, trackId), "",
               favorite ? SoundCloudRequestKind::Like : SoundCloudRequestKind::Unlike);
}

void SoundCloudManager::deleteTrackOfID(std::int64_t trackId) {
    sendSingle("DELETE", settings_.hosts.api + trackPath(kTrackPath, trackId), "", SoundCloudRequestKind::Delete);
}

void SoundCloudManager::updateTrackInfoOfID(std::int64_t trackId, const net::QueryItems& parameters) {
    sendSingle("PUT", settings_.hosts.api + trackPath(kTrackPath, trackId), net::formEncode(parameters),
               SoundCloudRequestKind::Update);
}

// Turns the fields into multipart parts in the order given. The asset field holds a file URL, and
// its place is taken by the file's bytes, read whole into memory before the request starts.
void SoundCloudManager::uploadTrackWithParameters(const net::QueryItems& parameters) {
    net::HttpTransferHooks hooks;
    for (const auto& [name, value] : parameters) {
        if (name != kAssetField) {
            hooks.form.push_back({name, value, "", ""});
            continue;
        }
        const auto path = pathOfFileUrl(value);
        std::ifstream in(path.value_or(""), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The part carries only the last path component, so "/music/take.wav" is sent as
        // "take.wav"; a value that is not a file URL gets the fixed name.
        const std::string fileName = path ? std::filesystem::path(*path).filename().string() : "track.wav";
        hooks.form.push_back({name, std::move(bytes), fileName, "audio/wav"});
    }
    std::weak_ptr<Shared> alive = shared_;
    // The hook is needed before send() has made the slot, so it gets an empty holder that is
    // filled at the end. The holder is weak so that the hook does not keep the slot alive.
    auto progressSlot = std::make_shared<std::weak_ptr<Slot>>();
    hooks.onSendProgress = [this, alive, progressSlot](std::int64_t sent, std::int64_t total) {
        // Without a known total there is no fraction to report.
        if (total <= 0) return;
        const float progress = static_cast<float>(static_cast<double>(sent) / static_cast<double>(total));
        dispatch::mainQueue()->async([this, alive, progressSlot, progress] {
            const auto slot = progressSlot->lock();
            // This runs later than the transfer's call, so the upload may have finished, been
            // cancelled or been replaced by then. Comparing with uploadRequest_ keeps an old
            // upload's progress from showing as the new one's.
            if (!alive.lock() || !slot || slot->cancelled->load() || slot != uploadRequest_) return;
            if (delegate_) delegate_->isUploadingTrackWithProgress(*this, progress);
        });
    };
    uploadRequest_ = send({"POST", settings_.hosts.api + kUploadPath, {}, ""}, std::move(hooks), shared_->upload,
                          [this](net::HttpResponse r) {
                              uploadRequest_.reset();
                              if (!delegate_) return;
                              if (answered(r))
                                  delegate_->uploadDidFinishInSoundCloudManager(*this);
                              else
                                  delegate_->errorDidOccurWithRequest(*this, errorOf(r), SoundCloudRequestKind::Upload);
                          });
    *progressSlot = uploadRequest_;
}

// ---- Download ----

void SoundCloudManager::downloadTrackOfURL(const std::string& url) {
    cancelSlot(download_);
    // The count belongs to one download and is zeroed when it starts, ends or is cancelled;
    // otherwise the next download's progress would begin too high.
    downloadedDataSize_ = 0;
    std::weak_ptr<Shared> alive = shared_;
    auto chunkSlot = std::make_shared<std::weak_ptr<Slot>>();
    net::HttpTransferHooks hooks;
    hooks.onBodyChunk = [this, alive, chunkSlot](std::string_view chunk, std::int64_t expected) {
        // The chunk is copied because the view is used only later, on the main queue.
        dispatch::mainQueue()->async([this, alive, chunkSlot, data = std::string(chunk), expected] {
            const auto slot = chunkSlot->lock();
            if (!alive.lock() || !slot || slot->cancelled->load() || slot != download_) return;
            downloadedDataSize_ += static_cast<std::int64_t>(data.size());
            // With 250 bytes received of 1000 expected this gives 0.25. An unknown length reports
            // 0 until the completion sends its closing 1.
            const float progress =
                expected > 0 ? static_cast<float>(static_cast<double>(downloadedDataSize_) / static_cast<double>(expected))
                             : 0.0f;
            if (delegate_) delegate_->someDataDidDownloadWithProgress(*this, data, progress);
        });
    };
    download_ = send({"GET", url, {}, ""}, std::move(hooks), shared_->download, [this](net::HttpResponse r) {
        download_.reset();
        downloadedDataSize_ = 0;
        if (!delegate_) return;
        if (!answered(r)) {
            delegate_->errorDidOccurWithRequest(*this, errorOf(r), SoundCloudRequestKind::Download);
            return;
        }
        // An empty chunk carries the final progress of 1, ahead of the finish call, so receivers
        // must accept a chunk with no data.
        delegate_->someDataDidDownloadWithProgress(*this, {}, 1.0f);
        delegate_->downloadDidFinishInSoundCloudManager(*this);
    });
    *chunkSlot = download_;
}

// ---- Playback ----

bool SoundCloudManager::startStreamingTrackOfURL(const std::string& url, std::int64_t durationMs,
                                                 const std::string& clientId) {
    const bool web = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
    if (!audioPlayer_ || !web || durationMs < 0) return false;
    // Either a client id or a signed-in account is required; the id is used for nothing else here.
    if (clientId.empty() && !isAuthenticated()) return false;
    // The same address on a paused player continues without a new request. Another address falls
    // through and stops the player first.
    if (audioPlayer_->isPaused() && url == streamingURL_) {
        audioPlayer_->resumePlayback();
        return true;
    }
    audioPlayer_->stop();
    if (!audioPlayer_->isStopped()) return false;
    activeRequest_ = send({"GET", url, {}, ""}, {}, shared_->active, [this, durationMs](net::HttpResponse r) {
        activeRequest_.reset();
        preparingStreaming_ = false;
        if (!answered(r)) {
            // Forgetting the address keeps a later call with the same one from being taken as a
            // resume of a track that never loaded.
            streamingURL_.clear();
            if (delegate_) delegate_->errorDidOccurWithRequest(*this, errorOf(r), SoundCloudRequestKind::Streaming);
            return;
        }
        audioPlayer_->playNetworkTrackWithData(std::move(r.body), durationMs);
    });
    // Marks the active request as a stream, so that cancelActiveRequest() knows to stop the player
    // and which kind to report.
    preparingStreaming_ = true;
    streamingURL_ = url;
    return true;
}

// ---- Cancelling and the background ----

bool SoundCloudManager::cancelTrackInfoRequest() {
    const bool was = trackRequest_ != nullptr;
    cancelSlot(trackRequest_);
    return was;
}

// Cancels the single request, the upload and the download together but notifies the delegate once.
// The last match names the kind: with an upload and a download both running, both stop and
// Download is reported. With none of them running it returns false and the delegate hears nothing.
bool SoundCloudManager::cancelActiveRequest() {
    const bool hadActive = activeRequest_ != nullptr;
    cancelSlot(activeRequest_);
    if (!hadActive && !uploadRequest_ && !download_) return false;
    SoundCloudRequestKind kind = SoundCloudRequestKind::CancelledSingleTrack;
    if (preparingStreaming_) {
        if (audioPlayer_) audioPlayer_->stop();
        preparingStreaming_ = false;
        kind = SoundCloudRequestKind::Streaming;
    }
    if (uploadRequest_) {
        cancelSlot(uploadRequest_);
        kind = SoundCloudRequestKind::Upload;
    }
    if (download_) {
        cancelSlot(download_);
        downloadedDataSize_ = 0;
        kind = SoundCloudRequestKind::Download;
    }
    if (delegate_) delegate_->requestDidCancel(*this, kind);
    return true;
}

// Each result is kept in a variable first, because calling the cancels inside the || expression
// would skip the later ones after the first true. A sign-in exchange is not among them.
bool SoundCloudManager::cancelAllRequests() {
    const bool profile = userInfoRequest_ != nullptr;
    cancelSlot(userInfoRequest_);
    const bool list = cancelTrackInfoRequest();
    const bool active = cancelActiveRequest();
    return profile || list || active;
}

// Only downloads and uploads end here; lists, the profile and single requests run on. Each is
// reported as an error without a value rather than through requestDidCancel, and its slot is
// cleared before the delegate is called.
void SoundCloudManager::applicationDidEnterBackground() {
    if (download_) {
        cancelSlot(download_);
        downloadedDataSize_ = 0;
        if (delegate_) delegate_->errorDidOccurWithRequest(*this, std::nullopt, SoundCloudRequestKind::Download);
    }
    if (uploadRequest_) {
        cancelSlot(uploadRequest_);
        if (delegate_) delegate_->errorDidOccurWithRequest(*this, std::nullopt, SoundCloudRequestKind::Upload);
    }
}

}  // namespace nw::audiolib::soundcloud
