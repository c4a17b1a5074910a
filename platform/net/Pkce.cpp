/*
 * Turns random bytes into the text of a PKCE verifier and the verifier into its challenge, passing
 * both through one base64url encoder, with libcrypto supplying the randomness and the hash.
 */
#include "platform/net/Pkce.h"

#include <openssl/rand.h>
#include <openssl/sha.h>

#include <stdexcept>

namespace nw::net {

std::string sha256(std::string_view bytes) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
    return std::string(reinterpret_cast<const char*>(digest), sizeof digest);
}

std::string base64UrlNoPadding(std::string_view bytes) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    // Four characters for three bytes, rounded up: 32 bytes reserve (128 + 2) / 3 = 43.
    out.reserve((bytes.size() * 4 + 2) / 3);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8) | static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        // The one or two leftover bytes fill the group from the top and the missing bits stay
        // zero; one byte gives two characters, two give three.
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (rest == 2) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        if (rest == 2) out += kAlphabet[(v >> 6) & 63];
    }
    return out;
}

std::string makeCodeVerifier() {
    unsigned char bytes[32];
    // Throws rather than going on with an unfilled buffer.
    if (RAND_bytes(bytes, sizeof bytes) != 1) throw std::runtime_error("no random bytes for the code verifier");
    return base64UrlNoPadding(std::string_view(reinterpret_cast<const char*>(bytes), sizeof bytes));
}

// Hashes the verifier's text as sent, not the 32 bytes it was made from.
std::string codeChallengeS256(std::string_view verifier) { return base64UrlNoPadding(sha256(verifier)); }

}  // namespace nw::net
