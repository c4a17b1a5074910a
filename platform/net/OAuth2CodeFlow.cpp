/*
 * Handles the client side of an OAuth 2 authorization-code sign-in with PKCE without sending
 * anything: it builds URLs and requests, and reads the redirects and answers the caller brings
 * back. One OAuth2CodeFlow must serve the whole sign-in, since authorizationUrl(), parseRedirect()
 * and tokenRequest(), used in that order, rely on the same verifier and state. The answer to the
 * token request goes through parseOAuth2TokenResponse(), as does the answer to a later
 * oauth2RefreshRequest(). OAuth2Token converts itself to JSON text and back so that it can be
 * stored.
 */
#include "platform/net/OAuth2CodeFlow.h"

#include <nlohmann/json.hpp>

#include "platform/net/Pkce.h"

namespace nw::net {

namespace {

// Fixed ASCII ranges, which do not change with the locale as std::isalnum may.
bool unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Never fails: a '%' without two hex digits after it stays as written. "a%2Fb+c" gives "a/b c",
// and "100%" stays "100%".
std::string percentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
                   hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

// Works byte by byte, so a UTF-8 character becomes several escapes: the bytes C3 A9 give "%C3%A9".
// A space becomes "%20", not '+', which suits both a URL and a form body.
std::string percentEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (unreserved(c)) {
            out += ch;
        } else {
            // The unsigned value keeps the index within 0 to 15: for C3, the shift gives 12 ('C')
            // and the mask gives 3 ('3').
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string formEncode(const QueryItems& items) {
    std::string out;
    for (const auto& [name, value] : items) {
        if (!out.empty()) out += '&';
        out += percentEncode(name);
        out += '=';
        out += percentEncode(value);
    }
    return out;
}

// Splits before decoding, so an escaped "%26" or "%3D" stays inside its value. "a=1&&b&c=x=y"
// gives a with "1", b with an empty value, and c with "x=y"; the empty piece is skipped.
QueryItems parseQuery(std::string_view query) {
    QueryItems items;
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        if (!pair.empty()) {
            const std::size_t eq = pair.find('=');
            if (eq == std::string_view::npos) {
                items.emplace_back(percentDecode(pair), "");
            } else {
                items.emplace_back(percentDecode(pair.substr(0, eq)), percentDecode(pair.substr(eq + 1)));
            }
        }
        if (amp == std::string_view::npos) break;
        query.remove_prefix(amp + 1);
    }
    return items;
}

// The first of several equal names wins. An item with an empty value is found, which differs from
// a missing one.
std::optional<std::string> queryValue(const QueryItems& items, std::string_view name) {
    for (const auto& [n, v] : items) {
        if (n == name) return v;
    }
    return std::nullopt;
}

// deserialized() reads these same keys, so a key renamed on one side alone would lose its field
// when stored tokens are loaded.
std::string OAuth2Token::serialized() const {
    nlohmann::json j = {{"access_token", accessToken}, {"refresh_token", refreshToken}, {"token_type", tokenType},
                        {"scope", scope},              {"account_id", accountId},       {"expires_at", expiresAt}};
    return j.dump();
}

// Parsing without exceptions turns broken text into a value that is not an object, so it ends as
// nullopt. Only the access token is required; other fields that are absent or of another type keep
// their empty or default value.
std::optional<OAuth2Token> OAuth2Token::deserialized(const std::string& text) {
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object() || !j.contains("access_token") || !j["access_token"].is_string()) return std::nullopt;
    OAuth2Token t;
    t.accessToken = j["access_token"].get<std::string>();
    if (t.accessToken.empty()) return std::nullopt;
    const auto field = [&](const char* key) {
        const auto it = j.find(key);
        return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    t.refreshToken = field("refresh_token");
    t.tokenType = field("token_type");
    t.scope = field("scope");
    t.accountId = field("account_id");
    if (const auto it = j.find("expires_at"); it != j.end() && it->is_number_integer()) t.expiresAt = it->get<std::int64_t>();
    return t;
}

// The verifier and the state are two separate values: the state travels openly in the
// authorization URL, while the verifier appears there only as its S256 challenge and is first sent
// in tokenRequest().
OAuth2CodeFlow::OAuth2CodeFlow(OAuth2Settings settings)
    : OAuth2CodeFlow(std::move(settings), makeCodeVerifier(), makeCodeVerifier()) {}

OAuth2CodeFlow::OAuth2CodeFlow(OAuth2Settings settings, std::string codeVerifier, std::string state)
    : settings_(std::move(settings)), verifier_(std::move(codeVerifier)), state_(std::move(state)) {}

// Expects an authorizeUrl without a query of its own, because "?" is always added. The extra items
// come last and do not replace an item of the same name.
std::string OAuth2CodeFlow::authorizationUrl() const {
    std::string scope;
    for (const auto& s : settings_.scopes) {
        if (!scope.empty()) scope += ' ';
        scope += s;
    }
    QueryItems items = {{"client_id", settings_.clientId},
                        {"response_type", "code"},
                        {"code_challenge", codeChallengeS256(verifier_)},
                        {"code_challenge_method", "S256"},
                        {"redirect_uri", settings_.redirectUri},
                        {"state", state_},
                        {"scope", scope}};
    items.insert(items.end(), settings_.extraAuthorizeItems.begin(), settings_.extraAuthorizeItems.end());
    return settings_.authorizeUrl + "?" + formEncode(items);
}

// An empty result means the URL is not an answer to this flow: another address, or neither code
// nor error in it.
RedirectAnswer OAuth2CodeFlow::parseRedirect(const std::string& url) const {
    const std::string& base = settings_.redirectUri;
    if (base.empty() || url.size() <= base.size() || url.compare(0, base.size(), base) != 0) return {};
    const char sep = url[base.size()];
    // The character after the base must be a separator; otherwise a redirect URI ending in "/cb"
    // would also match "/cbx?code=1".
    if (sep != '?' && sep != '#') return {};
    std::string_view rest(url);
    rest.remove_prefix(base.size() + 1);
    // After '?', a trailing fragment is cut so that it does not become part of the last value.
    // After '#', the fragment itself holds the items.
    if (sep == '?') rest = rest.substr(0, rest.find('#'));
    const QueryItems items = parseQuery(rest);
    const auto code = queryValue(items, "code");
    const auto error = queryValue(items, "error");
    if (!code && !error) return {};
    // Checked before the code or error is used. A missing state is an empty optional, which
    // differs from state_ and so counts as a mismatch too.
    if (queryValue(items, "state") != state_) return {RedirectKind::StateMismatch, {}, {}};
    if (error) return {RedirectKind::Error, {}, *error};
    if (code->empty()) return {RedirectKind::Error, {}, "empty code"};
    return {RedirectKind::Code, *code, {}};
}

// Takes the code as parseRedirect() returns it, already decoded, because formEncode() escapes it
// again. The redirect URI repeats the one in the authorization URL.
HttpRequest OAuth2CodeFlow::tokenRequest(const std::string& code) const {
    HttpRequest r;
    r.method = "POST";
    r.url = settings_.tokenUrl;
    r.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    r.body = formEncode({{"grant_type", "authorization_code"},
                         {"code", code},
                         {"code_verifier", verifier_},
                         {"client_id", settings_.clientId},
                         {"redirect_uri", settings_.redirectUri}});
    return r;
}

HttpRequest oauth2RefreshRequest(const std::string& tokenUrl, const std::string& clientId,
                                 const std::string& refreshToken) {
    HttpRequest r;
    r.method = "POST";
    r.url = tokenUrl;
    r.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    r.body = formEncode({{"grant_type", "refresh_token"}, {"refresh_token", refreshToken}, {"client_id", clientId}});
    return r;
}

// The error text is written only on failure and only when error is not null; it does not include
// the answer's body.
std::optional<OAuth2Token> parseOAuth2TokenResponse(const HttpResponse& response, std::int64_t now, std::string* error,
                                                    const std::string& previousRefreshToken) {
    const auto fail = [&](std::string why) -> std::optional<OAuth2Token> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    if (!response.succeeded()) return fail("no answer: " + response.error);
    if (response.status != 200) return fail("status " + std::to_string(response.status));
    const nlohmann::json j = nlohmann::json::parse(response.body, nullptr, false);
    if (!j.is_object()) return fail("the answer is not a JSON object");
    const auto it = j.find("access_token");
    if (it == j.end() || !it->is_string() || it->get<std::string>().empty()) return fail("no access token");
    OAuth2Token t;
    t.accessToken = it->get<std::string>();
    const auto text = [&](const char* key) {
        const auto f = j.find(key);
        return f != j.end() && f->is_string() ? f->get<std::string>() : std::string();
    };
    t.refreshToken = text("refresh_token");
    // A refresh answer may leave out the refresh token when the old one stays valid. Without this,
    // the next renewal would have nothing to send.
    if (t.refreshToken.empty()) t.refreshToken = previousRefreshToken;
    t.tokenType = text("token_type");
    t.scope = text("scope");
    t.accountId = text("account_id");
    // Turns a lifetime into a point in time and drops fractions: now 1000 and expires_in 3599.9
    // give 4599. A missing, zero or negative lifetime leaves expiresAt at its default.
    if (const auto e = j.find("expires_in"); e != j.end() && e->is_number() && e->get<double>() > 0) {
        t.expiresAt = now + static_cast<std::int64_t>(e->get<double>());
    }
    return t;
}

}  // namespace nw::net
