// A query over the music library: property filters (at most one per
// property), a grouping, and its results as items or as collections. Runs
// on the library's current scan when asked for results. A query object is
// used from one thread at a time; the library may be shared.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/media/MediaItem.h"

namespace nw::platform::media {

class MediaLibrary;

enum class MediaProperty {
    PersistentID, ArtistPersistentID, AlbumPersistentID, GenrePersistentID, PlaylistPersistentID,
    Artist, AlbumTitle, Genre, Title, MediaType,
};

// Every song of the folder is music (kMediaTypeMusic of MediaItem.h).

enum class MediaGrouping { Title, Artist, Album, Genre, Playlist };

struct MediaPropertyPredicate {
    MediaProperty property = MediaProperty::PersistentID;
    std::variant<std::uint64_t, std::string> value;
    bool operator==(const MediaPropertyPredicate&) const = default;
};

class MediaQuery {
public:
    explicit MediaQuery(MediaLibrary& library, MediaGrouping grouping = MediaGrouping::Title);
    static MediaQuery songsQuery(MediaLibrary& library) { return MediaQuery(library, MediaGrouping::Title); }
    static MediaQuery artistsQuery(MediaLibrary& library) { return MediaQuery(library, MediaGrouping::Artist); }
    static MediaQuery albumsQuery(MediaLibrary& library) { return MediaQuery(library, MediaGrouping::Album); }
    static MediaQuery genresQuery(MediaLibrary& library) { return MediaQuery(library, MediaGrouping::Genre); }
    static MediaQuery playlistsQuery(MediaLibrary& library) { return MediaQuery(library, MediaGrouping::Playlist); }

    MediaGrouping groupingType() const { return grouping_; }
    void setGroupingType(MediaGrouping grouping) { grouping_ = grouping; }

    const std::vector<MediaPropertyPredicate>& filterPredicates() const { return filters_; }
    // Adds the predicate after the others (a second one on a property narrows further).
    void addFilterPredicate(MediaPropertyPredicate predicate);
    void removeFilterPredicate(const MediaPropertyPredicate& predicate);
    std::optional<MediaPropertyPredicate> filterOn(MediaProperty property) const;

    // The matching songs, ordered by the grouping (titles; artist, album and
    // track; album and track; genre, artist, album and track). A playlist
    // grouping gives the matching playlists' songs in their order.
    std::vector<MediaItem> items() const;
    // The songs grouped by the grouping's property, groups in name order.
    std::vector<MediaItemCollection> collections() const;
    // The matching playlists (filters on the playlist id choose them, the
    // others their songs), by name.
    std::vector<MediaPlaylist> playlists() const;

private:
    bool matches(const MediaItem& item) const;

    MediaLibrary* library_;
    MediaGrouping grouping_;
    std::vector<MediaPropertyPredicate> filters_;
};

}  // namespace nw::platform::media
