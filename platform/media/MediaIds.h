// Persistent ids of the music library: stable unsigned 64-bit hashes
// (FNV-1a), the same in every run. A song's id hashes its path relative to
// the music folder; artists, albums, genres and playlists hash their
// normalised names (playlists: their relative path), each in a name space of
// its own so that an artist and an album of one name differ. Any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace nw::platform::media {

std::uint64_t stableHash64(std::string_view bytes);

// Trimmed, inner white space runs as one space, Unicode NFC and case-folded.
std::string normalisedName(std::string_view name);

std::uint64_t songPersistentID(std::string_view relativePath);
std::uint64_t playlistPersistentID(std::string_view relativePath);
std::uint64_t artistPersistentID(std::string_view artist);
std::uint64_t albumPersistentID(std::string_view albumTitle);
std::uint64_t genrePersistentID(std::string_view genre);

}  // namespace nw::platform::media
