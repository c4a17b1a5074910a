// Filtering, ordering and grouping of the scanned songs.
#include "platform/media/MediaQuery.h"

#include <algorithm>
#include <tuple>

#include "platform/media/MediaIds.h"
#include "platform/media/MediaLibrary.h"

namespace nw::platform::media {

// Answers a query by filtering a library snapshot and then sorting or grouping copies of its
// songs. items() and playlists() each fetch a snapshot and hold it while they read; collections()
// builds on one of those two, cutting the ordered songs wherever the group id changes. Results are
// worked out anew on each call, so a changed filter or grouping takes effect on the next one.
MediaQuery::MediaQuery(MediaLibrary& library, MediaGrouping grouping) : library_(&library), grouping_(grouping) {}

void MediaQuery::addFilterPredicate(MediaPropertyPredicate predicate) { filters_.push_back(std::move(predicate)); }

void MediaQuery::removeFilterPredicate(const MediaPropertyPredicate& predicate) {
    // Only the first equal predicate goes; a duplicate stays in force.
    auto it = std::find(filters_.begin(), filters_.end(), predicate);
    if (it != filters_.end()) filters_.erase(it);
}

std::optional<MediaPropertyPredicate> MediaQuery::filterOn(MediaProperty property) const {
    // With several predicates on one property, the earliest added is the answer.
    for (const auto& f : filters_)
        if (f.property == property) return f;
    return std::nullopt;
}

namespace {
// A predicate that holds text gives 0, which no generated id equals, so an id filter with the
// wrong kind of value matches no scanned song.
std::uint64_t idValue(const MediaPropertyPredicate& p) {
    const auto* v = std::get_if<std::uint64_t>(&p.value);
    return v ? *v : 0;
}
std::string textValue(const MediaPropertyPredicate& p) {
    const auto* v = std::get_if<std::string>(&p.value);
    return v ? *v : std::string();
}

using SortKey = std::tuple<std::string, std::string, std::string, int, std::string, std::string>;

// Places a grouping doesn't need hold a constant, so the comparison passes over them. The track
// compares as a number: 2 comes before 10, and songs without one (0) come first. The relative path
// is last and unique within a scan, which fixes the order of songs that are otherwise alike.
SortKey sortKey(const MediaItem& i, MediaGrouping g) {
    std::string title = normalisedName(i.title);
    switch (g) {
    case MediaGrouping::Artist:
        return {normalisedName(i.artist), normalisedName(i.albumTitle), "", i.albumTrackNumber, title, i.relativePath};
    case MediaGrouping::Album:
        return {normalisedName(i.albumTitle), "", "", i.albumTrackNumber, title, i.relativePath};
    case MediaGrouping::Genre:
        return {normalisedName(i.genre), normalisedName(i.artist), normalisedName(i.albumTitle), i.albumTrackNumber,
                title, i.relativePath};
    default:
        return {title, "", "", 0, "", i.relativePath};
    }
}

std::uint64_t groupID(const MediaItem& i, MediaGrouping g) {
    switch (g) {
    case MediaGrouping::Artist: return i.artistPersistentID;
    case MediaGrouping::Album: return i.albumPersistentID;
    case MediaGrouping::Genre: return i.genrePersistentID;
    default: return i.persistentID;
    }
}
}  // namespace

bool MediaQuery::matches(const MediaItem& item) const {
    // Every filter must pass; with none, every song matches.
    for (const auto& f : filters_) {
        switch (f.property) {
        case MediaProperty::PersistentID: if (item.persistentID != idValue(f)) return false; break;
        case MediaProperty::ArtistPersistentID: if (item.artistPersistentID != idValue(f)) return false; break;
        case MediaProperty::AlbumPersistentID: if (item.albumPersistentID != idValue(f)) return false; break;
        case MediaProperty::GenrePersistentID: if (item.genrePersistentID != idValue(f)) return false; break;
        // Text filters compare the stored tag exactly, unlike ids, which come from normalised
        // names: "ABBA" and "Abba" share an artist id but differ here.
        case MediaProperty::Artist: if (item.artist != textValue(f)) return false; break;
        case MediaProperty::AlbumTitle: if (item.albumTitle != textValue(f)) return false; break;
        case MediaProperty::Genre: if (item.genre != textValue(f)) return false; break;
        case MediaProperty::Title: if (item.title != textValue(f)) return false; break;
        // Tests a bit of the filter's value, not the item: 1 or 3 lets songs through, 2 lets none.
        case MediaProperty::MediaType: if ((idValue(f) & kMediaTypeMusic) == 0) return false; break;
        case MediaProperty::PlaylistPersistentID: break;  // chooses playlists, not songs
        }
    }
    return true;
}

std::vector<MediaItem> MediaQuery::items() const {
    if (grouping_ == MediaGrouping::Playlist) {
        std::vector<MediaItem> out;
        // A song that stands in two chosen playlists appears twice.
        for (const auto& p : playlists()) out.insert(out.end(), p.items.begin(), p.items.end());
        return out;
    }
    auto snap = library_->snapshot();
    // The pointers lead into the snapshot, so snap has to outlive this list.
    std::vector<std::pair<SortKey, const MediaItem*>> keyed;
    for (const auto& s : snap->songs)
        if (matches(s)) keyed.emplace_back(sortKey(s, grouping_), &s);
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<MediaItem> out;
    out.reserve(keyed.size());
    for (const auto& k : keyed) out.push_back(*k.second);
    return out;
}

std::vector<MediaItemCollection> MediaQuery::collections() const {
    std::vector<MediaItemCollection> out;
    if (grouping_ == MediaGrouping::Playlist) {
        for (auto& p : playlists()) out.push_back(MediaItemCollection{std::move(p.items)});
        return out;
    }
    std::vector<std::uint64_t> ids;
    for (auto& item : items()) {
        std::uint64_t id = groupID(item, grouping_);
        // Comparing with the previous id is enough because items() sorts by the same normalised
        // name that the id hashes, which puts equal ids side by side. Title grouping gives each
        // song a collection of its own.
        if (ids.empty() || ids.back() != id || grouping_ == MediaGrouping::Title) {
            ids.push_back(id);
            out.emplace_back();
        }
        out.back().items.push_back(std::move(item));
    }
    return out;
}

std::vector<MediaPlaylist> MediaQuery::playlists() const {
    auto snap = library_->snapshot();
    std::vector<MediaPlaylist> out;
    for (const auto& p : snap->playlists) {
        bool chosen = true;
        // Two filters naming different playlist ids leave no playlist chosen.
        for (const auto& f : filters_)
            if (f.property == MediaProperty::PlaylistPersistentID && p.persistentID != idValue(f)) chosen = false;
        if (!chosen) continue;
        MediaPlaylist copy = p;
        // Keeps the id, name and path and refills the songs through the other filters. A playlist
        // left without songs still appears, empty.
        copy.items.clear();
        for (const auto& i : p.items)
            if (matches(i)) copy.items.push_back(i);
        out.push_back(std::move(copy));
    }
    // Stable, so playlists whose names normalise alike stay in the snapshot's relative-path order.
    std::stable_sort(out.begin(), out.end(), [](const MediaPlaylist& a, const MediaPlaylist& b) {
        return normalisedName(a.name) < normalisedName(b.name);
    });
    return out;
}

}  // namespace nw::platform::media
