// Proof-key pieces of the OAuth 2 code flow: SHA-256 (libcrypto), base64url
// without padding, a random code verifier and its S256 challenge. Any thread.
#pragma once

#include <string>
#include <string_view>

namespace nw::net {

// The 32-byte SHA-256 digest of `bytes`.
std::string sha256(std::string_view bytes);
// Base64 with the URL alphabet ('-', '_') and no '=' padding.
std::string base64UrlNoPadding(std::string_view bytes);
// 43 characters of the URL alphabet from 32 random bytes (the OS's generator).
std::string makeCodeVerifier();
// base64url(SHA-256(verifier)) without padding.
std::string codeChallengeS256(std::string_view verifier);

}  // namespace nw::net
