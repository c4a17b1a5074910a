// The hashes and the name normalisation behind the persistent ids.
#include "platform/media/MediaIds.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

namespace nw::platform::media {

// Builds the 64-bit ids by running FNV-1a over bytes. Songs hash their bare relative path, while
// the other kinds go through idIn, which puts a kind word in front. Artist, album and genre names
// pass through normalisedName first, so spellings that differ only in case or spacing share an id;
// changing the hash or the normalisation changes the ids.
std::uint64_t stableHash64(std::string_view bytes) {
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 0x100000001b3ULL;
    }
    return h;
}

std::string normalisedName(std::string_view name) {
    std::string collapsed;
    bool space = false;
    for (char c : name) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            // A run of white space only sets a flag, and one space is written when the next
            // character arrives. Trailing runs therefore vanish: "  The   Band " becomes "The
            // Band", later folded to "the band".
            space = !collapsed.empty();
            continue;
        }
        if (space) collapsed += ' ';
        space = false;
        collapsed += c;
    }
    icu::UnicodeString text = icu::UnicodeString::fromUTF8(collapsed);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_SUCCESS(status)) {
        icu::UnicodeString normal = nfc->normalize(text, status);
        if (U_SUCCESS(status)) text = normal;
    }
    text.foldCase();
    std::string out;
    text.toUTF8String(out);
    return out;
}

namespace {
// Never 0, which stands for "no id".
std::uint64_t idIn(std::string_view space, std::string_view key) {
    std::string bytes(space);
    // Ends the kind word, so "artist" and "album" keys cannot run into the same bytes.
    bytes += '\x1f';
    bytes += key;
    std::uint64_t h = stableHash64(bytes);
    return h == 0 ? 1 : h;
}
}  // namespace

std::uint64_t songPersistentID(std::string_view relativePath) {
    std::uint64_t h = stableHash64(relativePath);
    return h == 0 ? 1 : h;
}
std::uint64_t playlistPersistentID(std::string_view relativePath) { return idIn("playlist", relativePath); }
std::uint64_t artistPersistentID(std::string_view artist) { return idIn("artist", normalisedName(artist)); }
std::uint64_t albumPersistentID(std::string_view albumTitle) { return idIn("album", normalisedName(albumTitle)); }
std::uint64_t genrePersistentID(std::string_view genre) { return idIn("genre", normalisedName(genre)); }

}  // namespace nw::platform::media
