// The OAuth 2 authorisation-code flow with PKCE (S256), plain and service-
// neutral: the authorise page's URL, the check of the redirect that comes
// back (its state must be ours), the token exchange and refresh requests and
// the reading of their answers. It sends nothing itself; callers hand the
// requests to HttpClient. One flow object is one sign-in attempt; one thread
// at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/net/HttpClient.h"

namespace nw::net {

using QueryItems = std::vector<std::pair<std::string, std::string>>;

// Every byte but A-Z a-z 0-9 - . _ ~ as %XX (upper-case hex).
std::string percentEncode(std::string_view text);
// name=value pairs joined by '&', both percent-encoded (also the form body).
std::string formEncode(const QueryItems& items);
// The pairs of "a=b&c=d" ('+' as space, %XX decoded), in order.
QueryItems parseQuery(std::string_view query);
std::optional<std::string> queryValue(const QueryItems& items, std::string_view name);

struct OAuth2Settings {
    std::string authorizeUrl;  // the sign-in page, without a query
    std::string tokenUrl;
    std::string clientId;
    std::string redirectUri;
    std::vector<std::string> scopes;  // sent space-separated, in this order
    QueryItems extraAuthorizeItems;   // e.g. the service's offline-access item
};

struct OAuth2Token {
    std::string accessToken;
    std::string refreshToken;   // empty when the service gave none
    std::string tokenType;
    std::string scope;
    std::string accountId;
    std::int64_t expiresAt = 0;  // seconds since 1970; 0: no expiry given

    bool expiredAt(std::int64_t now) const { return expiresAt != 0 && now + 60 >= expiresAt; }
    // The stored form (JSON).
    std::string serialized() const;
    static std::optional<OAuth2Token> deserialized(const std::string& text);
};

enum class RedirectKind {
    NotOurs,        // another address, or ours without a code or an error
    StateMismatch,  // ours, but not from this attempt
    Code,           // the user allowed: `code` holds the grant
    Error,          // the user refused or the service failed: `error`
};

struct RedirectAnswer {
    RedirectKind kind = RedirectKind::NotOurs;
    std::string code;
    std::string error;
};

class OAuth2CodeFlow {
public:
    // A fresh random verifier and state.
    explicit OAuth2CodeFlow(OAuth2Settings settings);
    OAuth2CodeFlow(OAuth2Settings settings, std::string codeVerifier, std::string state);

    const OAuth2Settings& settings() const { return settings_; }
    const std::string& codeVerifier() const { return verifier_; }
    const std::string& state() const { return state_; }

    // authorizeUrl?client_id&response_type=code&code_challenge&code_challenge_method=S256
    //   &redirect_uri&state&scope[&extra items]
    std::string authorizationUrl() const;
    // Reads the redirect the browser hands back (query or fragment).
    RedirectAnswer parseRedirect(const std::string& url) const;
    // POST tokenUrl, form body grant_type=authorization_code, code, code_verifier, client_id, redirect_uri.
    HttpRequest tokenRequest(const std::string& code) const;

private:
    OAuth2Settings settings_;
    std::string verifier_;
    std::string state_;
};

// POST tokenUrl, form body grant_type=refresh_token, refresh_token, client_id.
HttpRequest oauth2RefreshRequest(const std::string& tokenUrl, const std::string& clientId,
                                 const std::string& refreshToken);
// The token in a 200 JSON answer ("access_token", "refresh_token", "token_type",
// "scope", "expires_in", "account_id"); none, with why in `error`, otherwise.
// `now` is seconds since 1970. A refresh answer without a refresh token keeps
// `previousRefreshToken`.
std::optional<OAuth2Token> parseOAuth2TokenResponse(const HttpResponse& response, std::int64_t now,
                                                    std::string* error = nullptr,
                                                    const std::string& previousRefreshToken = {});

}  // namespace nw::net
