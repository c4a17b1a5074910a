/*
 * Signs a user in to Dropbox and then sends account, metadata and upload requests with the token
 * it got. Public calls copy what they need from the shared State under its mutex and queue the
 * request on one serial queue; the queued work holds State weakly and does without it once it is
 * gone. Sign-in starts in showLogInViewFromViewController(), which leaves a flow waiting, and ends
 * in handleOpenURL(), which trades the redirect's code for a token. setUpWithAppKey() has to come
 * first, since an empty key keeps everything signed out. A generation counter tells late token
 * answers from current ones.
 */
#include "content/DropboxUploader.h"

#include <chrono>
#include <mutex>

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/log/LogChannel.h"
#include "platform/net/DropboxApi.h"
#include "platform/net/HttpClient.h"
#include "platform/net/OAuth2CodeFlow.h"
#include "platform/net/TokenStore.h"

namespace nw::content {

namespace api = net::dropbox;

namespace {

constexpr const char* kTokenService = "Noteweave cloud storage";
constexpr double kApiTimeoutSeconds = 30;
// An upload sends the whole file in one request, so it gets ten times the limit of the short
// calls.
constexpr double kUploadTimeoutSeconds = 300;

// Wall-clock time, because a token's expiry is stored and compared again in a later run, where a
// steady clock would have another starting point. Parsing a token and testing its expiry must both
// use this clock.
std::int64_t nowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The settings as they are at one call.
struct Config {
    // The values are copies, so a queued request keeps the key and hosts it was started with, even
    // if the settings change before it runs.
    std::string key;
    std::string authorizeBase, tokenBase, apiBase, contentBase;
    bool allowLoopbackHttp = false;
    bool tokenInFile = false;

    // All or nothing: a missing content host also turns off sign-in and the account call, although
    // neither of them uses it.
    bool signInPossible() const {
        return !key.empty() && !authorizeBase.empty() && !tokenBase.empty() && !apiBase.empty() &&
               !contentBase.empty();
    }
    net::HttpClientOptions options(double timeoutSeconds) const {
        net::HttpClientOptions o;
        o.allowLoopbackHttp = allowLoopbackHttp;
        o.timeoutSeconds = timeoutSeconds;
        return o;
    }
};

}  // namespace

// Shared by the uploader and its queued work. The helpers marked "under `mutex`" do not lock it
// themselves: std::mutex is not recursive, so locking again on the same thread would hang or
// worse.
struct DropboxUploader::State {
    mutable std::mutex mutex;  // guards everything below; never held across a request
    std::string appKey;
    std::string appSecret;  // kept for the service's confidential-client calls; the PKCE flow sends none
    std::function<bool(const std::string&)> openURL;
    // Set when a sign-in starts, then taken out and cleared by handleOpenURL(), so it runs at most
    // once for each sign-in.
    std::function<void()> logInBlock;
    std::function<void(std::optional<std::string>)> userNameUpdated;
    std::optional<net::OAuth2CodeFlow> flow;  // the sign-in waiting for its redirect
    std::optional<net::OAuth2Token> token;
    // Bumped by sign-out and reset: an answer that arrives after either is dropped.
    std::uint64_t generation = 0;
    // Not owned: whoever sets it must keep it alive until it is replaced or reset.
    foundation::UserDefaults* defaults = nullptr;
    std::filesystem::path tokenFolder;
    // The client's queue: every request runs and answers here, one at a time.
    std::shared_ptr<dispatch::Queue> queue = dispatch::makeSerialQueue("nw.content.cloudstorage");

    foundation::UserDefaults& settings() const {
        return defaults ? *defaults : foundation::UserDefaults::standardUserDefaults();
    }

    // The settings are read again at each call, so a changed host counts from the next call on.
    // The key is the exception: it comes from setUpWithAppKey().
    Config config() const {  // under `mutex`
        const auto& d = settings();
        const auto host = [&](const char* name) { return api::baseUrlForHost(d.stringForKey(name).value_or("")); };
        Config c;
        c.key = appKey;
        c.authorizeBase = host(kCloudStorageAuthorizeHostKey);
        c.tokenBase = host(kCloudStorageTokenHostKey);
        c.apiBase = host(kCloudStorageApiHostKey);
        c.contentBase = host(kCloudStorageContentHostKey);
        c.allowLoopbackHttp = d.boolForKey(net::kAllowLoopbackHttpKey);
        c.tokenInFile = d.boolForKey(kCloudStorageTokenInFileKey);
        return c;
    }

    std::filesystem::path tokenFile() const {  // under `mutex`
        return (tokenFolder.empty() ? foundation::libraryDirectory() : tokenFolder) / kCloudStorageTokenFileName;
    }

    // Made anew for each use, because key, folder and backend can change between calls. Loading,
    // saving and erasing must agree on all three to reach the same entry.
    net::TokenStore tokenStore(const Config& c) const {  // under `mutex`
        return net::TokenStore(kTokenService, c.key, tokenFile(),
                               c.tokenInFile ? net::TokenStore::Backend::FileOnly
                                             : net::TokenStore::Backend::SecretServiceElseFile);
    }

    // Expiry is not looked at: an expired token still counts as signed in and is refreshed when a
    // request needs it. A token alone is not enough either; emptying a host setting makes this
    // false while the token stays in memory.
    bool loggedIn() const {  // under `mutex`
        return token.has_value() && config().signInPossible();
    }

    // On the client's queue. The access token to send, refreshed first when it
    // has expired and a refresh token is there; empty when signed out meanwhile.
    std::string accessTokenForRequest(const Config& c) {
        // A unique_lock, since the mutex has to be released during the refresh request and taken
        // again to store its result.
        std::unique_lock lock(mutex);
        if (!token) return {};
        // Without a refresh token an expired access token is sent as it is, and the service
        // decides.
        if (!token->expiredAt(nowSeconds()) || token->refreshToken.empty()) return token->accessToken;
        const std::string refresh = token->refreshToken;
        // Remembered before unlocking. If it is 4 here and a sign-out makes it 5 during the
        // request, the fresh token is dropped and the caller gets an empty string, so the refresh
        // cannot undo the sign-out.
        const std::uint64_t started = generation;
        lock.unlock();
        const net::HttpClient client(c.options(kApiTimeoutSeconds));
        std::string why;
        // A refresh answer may leave out the refresh token, so the old one is handed to the parser
        // too.
        const auto fresh = net::parseOAuth2TokenResponse(
            client.perform(net::oauth2RefreshRequest(c.tokenBase + api::kTokenPath, c.key, refresh)), nowSeconds(),
            &why, refresh);
        lock.lock();
        if (generation != started || !token) return {};
        if (!fresh) {
            DropboxUploader::log().log("cloud storage: token refresh failed (" + why + ")");
            return token->accessToken;  // the service answers 401 and the caller reports failure
        }
        token = *fresh;
        // The token in memory is replaced first, so a failed save is only logged and this run goes
        // on with the fresh token.
        if (!tokenStore(c).save(fresh->serialized(), &why)) DropboxUploader::log().log("cloud storage: " + why);
        return token->accessToken;
    }
};

DropboxUploader& DropboxUploader::sharedUploader() {
    static DropboxUploader* uploader = new DropboxUploader();  // never destroyed
    return *uploader;
}

DropboxUploader::DropboxUploader() : state_(std::make_shared<State>()) {}
DropboxUploader::~DropboxUploader() = default;

platform::LogChannel& DropboxUploader::log() {
    static platform::LogChannel* channel = new platform::LogChannel("cloudstorage");
    return *channel;
}

// Switches to another app key: the old sign-in is dropped first, then the token stored for the new
// key is loaded. The generation moves on, so an exchange begun under the old key cannot deliver
// its token here.
void DropboxUploader::setUpWithAppKey(const std::string& key, const std::string& secret) {
    std::lock_guard lock(state_->mutex);
    state_->appKey = key;
    state_->appSecret = secret;
    state_->flow.reset();
    state_->token.reset();
    ++state_->generation;
    // The old token is already gone at this point, so an empty key leaves the uploader signed out
    // without touching the store.
    if (key.empty()) return;
    // config() copies `appKey`, so it must come after the assignment above; otherwise the store
    // would be opened for the previous key.
    const Config c = state_->config();
    if (const auto stored = state_->tokenStore(c).load()) {
        state_->token = net::OAuth2Token::deserialized(*stored);
        if (!state_->token) log().log("cloud storage: the stored sign-in is unreadable; signed out");
    }
}

void DropboxUploader::setOpenURLHandler(std::function<bool(const std::string& url)> open) {
    std::lock_guard lock(state_->mutex);
    state_->openURL = std::move(open);
}

bool DropboxUploader::isLoggedIn() const {
    std::lock_guard lock(state_->mutex);
    return state_->loggedIn();
}

// True means that a sign-in is now waiting for its redirect, not that the page opened; a failure
// to open is only logged. On false, `completion` is dropped without being called.
bool DropboxUploader::showLogInViewFromViewController(const void* presenter, std::function<void()> completion) {
    std::function<bool(const std::string&)> open;
    std::string url;
    {
        std::lock_guard lock(state_->mutex);
        if (presenter == nullptr || state_->loggedIn()) return false;
        const Config c = state_->config();
        if (!c.signInPossible()) return false;
        net::OAuth2Settings s;
        s.authorizeUrl = c.authorizeBase + api::kAuthorizePath;
        s.tokenUrl = c.tokenBase + api::kTokenPath;
        s.clientId = c.key;
        s.redirectUri = api::redirectUriForAppKey(c.key);
        s.scopes.assign(api::kScopes.begin(), api::kScopes.end());
        // Offline access makes Dropbox issue a refresh token as well, which
        // accessTokenForRequest() needs once the access token has expired.
        s.extraAuthorizeItems = {{api::kTokenAccessTypeName, api::kTokenAccessTypeOffline}};
        // The browser opens this address, not our HttpClient, so it is checked here before it is
        // handed out.
        if (const std::string why = net::checkHttpUrl(s.authorizeUrl, c.options(kApiTimeoutSeconds)); !why.empty()) {
            log().log("cloud storage: sign-in page refused: " + why);
            return false;
        }
        // Replaces a flow still waiting from an earlier attempt. The URL must come from this same
        // object, because it also holds what parseRedirect() and tokenRequest() later need to
        // match the answer.
        state_->flow.emplace(std::move(s));
        state_->logInBlock = std::move(completion);
        url = state_->flow->authorizationUrl();
        open = state_->openURL;
    }
    // Called after the lock is released, because the handler is the shell's code and may call the
    // uploader again.
    if (!open) {
        log().log("cloud storage: no way to open the sign-in page");
    } else if (!open(url)) {
        log().log("cloud storage: the sign-in page did not open");
    }
    return true;
}

bool DropboxUploader::logOut() {
    std::lock_guard lock(state_->mutex);
    if (!state_->loggedIn()) return false;
    const Config c = state_->config();
    state_->token.reset();
    state_->flow.reset();
    // A refresh or code exchange still running sees the new number and drops its answer, so it
    // cannot sign the user in again.
    ++state_->generation;
    if (!state_->tokenStore(c).erase()) log().log("cloud storage: the stored sign-in could not be removed");
    log().log("cloud storage: signed out");
    return true;
}

// Takes a URL the app was opened with. The log-in block runs first, before the URL is even parsed;
// the answer says whether the URL belonged to a waiting sign-in. True does not mean signed in: a
// refusal or a foreign state gives true as well, and the token exchange is still to come.
bool DropboxUploader::handleOpenURL(const std::string& url) {
    std::function<void()> logInBlock;
    {
        std::lock_guard lock(state_->mutex);
        logInBlock = std::move(state_->logInBlock);
        // A moved-from std::function has an unspecified value, so it is cleared explicitly;
        // hasLogInBlock() relies on that.
        state_->logInBlock = nullptr;
    }
    if (logInBlock) {
        logInBlock();
        // The condition stays false, so the 0.1 limit ends the wait. Meanwhile work that the block
        // put on the main queue can run. The mutex is free here, since that work may call the
        // uploader.
        if (dispatch::isMainThread()) dispatch::runMainQueueUntil([] { return false; }, 0.1);
    }

    // The flow is looked up only now, because the block or the main queue's work may have signed
    // out, reset or started another sign-in.
    std::unique_lock lock(state_->mutex);
    if (!state_->flow) return false;
    const net::RedirectAnswer answer = state_->flow->parseRedirect(url);
    switch (answer.kind) {
    case net::RedirectKind::NotOurs:
        // The flow is kept, so the real redirect can still arrive later.
        return false;
    case net::RedirectKind::StateMismatch:
        // Not from this sign-in: answered, but nothing is sent and the sign-in goes on waiting.
        log().log("cloud storage: a sign-in redirect from another attempt was ignored");
        return true;
    case net::RedirectKind::Error:
        log().log("cloud storage: sign-in refused (" + answer.error + ")");
        // A refusal ends this attempt; the user has to start a new sign-in.
        state_->flow.reset();
        return true;
    case net::RedirectKind::Code:
        break;
    }
    // Built before the reset below, because the request needs the flow's PKCE verifier. The flow
    // is then dropped, since an authorization code is good for one exchange.
    const net::HttpRequest request = state_->flow->tokenRequest(answer.code);
    state_->flow.reset();
    const Config c = state_->config();
    const std::uint64_t started = state_->generation;
    lock.unlock();

    std::weak_ptr<State> weak = state_;
    state_->queue->async([weak, request, c, started] {
        const auto state = weak.lock();
        if (!state) return;
        const net::HttpClient client(c.options(kApiTimeoutSeconds));
        std::string why;
        const auto token = net::parseOAuth2TokenResponse(client.perform(request), nowSeconds(), &why);
        {
            std::lock_guard guard(state->mutex);
            // A sign-out, reset or new key came in between: nothing is stored, and the user-name
            // block is not called.
            if (state->generation != started) return;
            if (!token) {
                log().log("cloud storage: token exchange failed (" + why + ")");
            } else {
                // Saving and setting the token happen under one lock, so logOut() cannot fall
                // between them and leave a stored token behind. A failed save still signs the user
                // in for this run.
                if (!state->tokenStore(c).save(token->serialized(), &why)) {
                    log().log("cloud storage: the sign-in could not be stored (" + why + ")");
                }
                state->token = *token;
                log().log("cloud storage: signed in");
            }
        }
        // The page waiting on the sign-in hears the account's name, or that it
        // ended signed out.
        dispatch::mainQueue()->async([weak, signedIn = token.has_value()] {
            const auto s = weak.lock();
            if (!s) return;
            std::function<void(std::optional<std::string>)> updated;
            {
                // Read when the answer is delivered, so a block set during the exchange is the one
                // that hears it. It is copied out and called without the lock, because userName()
                // locks the mutex itself.
                std::lock_guard guard(s->mutex);
                updated = s->userNameUpdated;
            }
            if (!updated) return;
            if (signedIn)
                DropboxUploader::sharedUploader().userName(updated);
            else
                updated(std::nullopt);
        });
    });
    return true;
}

// Asks for the account's display name. nullopt covers being signed out, a failed request and an
// answer without a name; the reason is only logged.
void DropboxUploader::userName(std::function<void(std::optional<std::string>)> block) {
    Config c;
    {
        std::lock_guard lock(state_->mutex);
        if (!state_->loggedIn()) {
            // Sent through the main queue although the answer is known, so the block gets it the
            // same way as after a request.
            dispatch::mainQueue()->async([block = std::move(block)] { block(std::nullopt); });
            return;
        }
        c = state_->config();
    }
    std::weak_ptr<State> weak = state_;
    state_->queue->async([weak, c, block = std::move(block)]() mutable {
        std::optional<std::string> name;
        if (const auto state = weak.lock()) {
            // Fetched here and not before queueing, because it may send a refresh request, which
            // would block the caller's thread.
            const std::string token = state->accessTokenForRequest(c);
            if (!token.empty()) {
                const net::HttpClient client(c.options(kApiTimeoutSeconds));
                const net::HttpResponse r = client.perform(api::currentAccountRequest(c.apiBase, token));
                name = api::displayNameFromAccount(r);
                if (!name) log().log("cloud storage: no account name (status " + std::to_string(r.status) + ")");
            }
        }
        dispatch::mainQueue()->async([block = std::move(block), name = std::move(name)] { block(name); });
    });
}

// False stands for "not there" as well as for signed out, an empty name or a failed request, so it
// is no proof that the name is free. The name is looked up at the top of the app's folder:
// "song.mid" becomes "/song.mid".
void DropboxUploader::fileExistsWithName(const std::string& name, std::function<void(bool)> completion) {
    Config c;
    bool answerAtOnce = false;
    {
        std::lock_guard lock(state_->mutex);
        answerAtOnce = !state_->loggedIn() || name.empty();
        if (!answerAtOnce) c = state_->config();
    }
    // Outside the lock: the block may ask the uploader again.
    if (answerAtOnce) {
        completion(false);
        return;
    }
    std::weak_ptr<State> weak = state_;
    state_->queue->async([weak, c, path = "/" + name, completion = std::move(completion)] {
        bool found = false;
        if (const auto state = weak.lock()) {
            const std::string token = state->accessTokenForRequest(c);
            if (!token.empty()) {
                const net::HttpClient client(c.options(kApiTimeoutSeconds));
                found = api::metadataFound(client.perform(api::getMetadataRequest(c.apiBase, token, path)));
            }
        }
        // The queue is serial, so a block that waits here for another answer from the uploader
        // would wait forever.
        completion(found);  // where the answer arrives: the client's queue
    });
}

// Only the last part of `path` is used remotely: "exports/take.mid" goes to "/take.mid".
// `overwritable` chooses between replacing a file of that name and adding a new one.
void DropboxUploader::uploadFileAtPathWithOverwritableMoving(const std::filesystem::path& path, bool overwritable,
                                                             bool /*moving: the local file always stays*/,
                                                             std::function<void(bool)> completion) {
    // Moves `completion` out through the reference, so it may be called once at most and
    // `completion` must not be used after it.
    const auto fail = [&] { dispatch::mainQueue()->async([completion = std::move(completion)] { completion(false); }); };
    Config c;
    {
        std::lock_guard lock(state_->mutex);
        if (!state_->loggedIn()) return fail();
        c = state_->config();
    }
    std::weak_ptr<State> weak = state_;
    // The file is read on the uploader's queue, not on the caller's (main) thread.
    state_->queue->async([weak, c, path, remote = "/" + path.filename().string(),
                          mode = overwritable ? api::WriteMode::Overwrite : api::WriteMode::Add,
                          completion = std::move(completion)]() mutable {
        bool ok = false;
        std::string why;
        // Read before a token is asked for, so an unreadable file costs no request. The whole
        // content is held in memory.
        const auto bytes = foundation::readWholeFile(path, &why);
        if (!bytes) {
            log().log("cloud storage: cannot read the file to upload (" + why + ")");
        } else if (const auto state = weak.lock()) {
            const std::string token = state->accessTokenForRequest(c);
            if (!token.empty()) {
                const net::HttpClient client(c.options(kUploadTimeoutSeconds));
                const net::HttpResponse r = client.perform(api::uploadRequest(
                    c.contentBase, token, remote, mode, std::string(bytes->begin(), bytes->end())));
                ok = api::uploadSucceeded(r);
                if (!ok) {
                    log().log("cloud storage: upload of " + remote + " failed (" +
                              (r.succeeded() ? "status " + std::to_string(r.status) : r.error) + ")");
                }
            }
        }
        // Reached on success and on each failure above, so the caller hears one answer per queued
        // upload.
        dispatch::mainQueue()->async([completion = std::move(completion), ok] { completion(ok); });
    });
}

void DropboxUploader::setUserNameUpdated(std::function<void(std::optional<std::string>)> block) {
    std::lock_guard lock(state_->mutex);
    state_->userNameUpdated = std::move(block);
}

void DropboxUploader::resetForTesting() {
    // Let requests already queued finish first, so none answers into the next test.
    state_->queue->sync([] {});
    // Locked after the wait above, not before: the queued work takes this mutex itself, so waiting
    // with it held would deadlock. The stored token is not erased, only the one in memory.
    std::lock_guard lock(state_->mutex);
    state_->appKey.clear();
    state_->appSecret.clear();
    state_->openURL = nullptr;
    state_->logInBlock = nullptr;
    state_->userNameUpdated = nullptr;
    state_->flow.reset();
    state_->token.reset();
    ++state_->generation;
    state_->defaults = nullptr;
    state_->tokenFolder.clear();
}

void DropboxUploader::setUserDefaultsForTesting(foundation::UserDefaults* defaults) {
    std::lock_guard lock(state_->mutex);
    state_->defaults = defaults;
}

void DropboxUploader::setTokenFolderForTesting(const std::filesystem::path& folder) {
    std::lock_guard lock(state_->mutex);
    state_->tokenFolder = folder;
}

// Gives the file's place even when the token is kept in the secret service and no such file
// exists.
std::filesystem::path DropboxUploader::tokenFilePath() const {
    std::lock_guard lock(state_->mutex);
    return state_->tokenFile();
}

std::string DropboxUploader::redirectURL() const {
    std::lock_guard lock(state_->mutex);
    return api::redirectUriForAppKey(state_->appKey);
}

bool DropboxUploader::hasLogInBlock() const {
    std::lock_guard lock(state_->mutex);
    return static_cast<bool>(state_->logInBlock);
}

}  // namespace nw::content
