// The browse stack, the filters, the sectioning and the cache rebuild.
#include "audiolib/medialib/MediaLibraryDatabase.h"

#include <algorithm>

#include "audiolib/medialib/MediaIndexCollation.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/MediaLibrary.h"

namespace nw::audiolib::medialib {

namespace media = platform::media;
using media::MediaGrouping;
using media::MediaProperty;
using media::MediaQuery;

namespace {

// Artists, albums and songs of the cache build: one section per index title,
// empty ones kept, each sorted on the title. Any thread.
MLDSections collatedSections(const std::vector<media::MediaItem>& items, std::int64_t category) {
    // One collation does both the sectioning and the sorting, so a title's section and its place
    // within it follow the same language rules.
    MediaIndexCollation collation;
    MLDSections sections(MediaIndexCollation::sectionTitles().size());
    for (const auto& item : items) {
        auto record = MLDMediaItem::withItem(item, category);
        // The record's own title decides the section, not the song's: "The Beatles" has become
        // "Beatles" and goes under B. The move takes effect only inside push_back, after the
        // subscript has read the title.
        sections[collation.sectionForTitle(record->title())].push_back(std::move(record));
    }
    // Stable, so entries with equal titles keep the order in which the library listed them.
    for (auto& s : sections)
        std::stable_sort(s.begin(), s.end(), [&](const auto& a, const auto& b) {
            return collation.less(a->title(), b->title());
        });
    return sections;
}

// The entries share the records with `sections`; only the pointers are copied. Empty sections
// stay, so section numbers still match the index titles.
std::vector<std::vector<MLDEntry>> asEntries(const MLDSections& sections) {
    std::vector<std::vector<MLDEntry>> out;
    out.reserve(sections.size());
    for (const auto& s : sections) out.emplace_back(s.begin(), s.end());
    return out;
}

// One song per collection stands for the whole artist, album or genre, in the query's order; the
// caller reads the field it needs from that song.
std::vector<media::MediaItem> representativeItems(const MediaQuery& query) {
    std::vector<media::MediaItem> out;
    for (const auto& c : query.collections()) out.push_back(c.representativeItem());
    return out;
}

media::MediaPropertyPredicate musicOnly() { return {MediaProperty::MediaType, std::uint64_t{media::kMediaTypeMusic}}; }

// Both kinds of entry reduce to an id here. Only a null record gives none.
std::optional<std::uint64_t> entryID(const MLDEntry& entry) {
    if (const auto* id = std::get_if<std::uint64_t>(&entry)) return *id;
    const auto& record = std::get<std::shared_ptr<MLDMediaItem>>(entry);
    if (!record) return std::nullopt;
    return record->itemID();
}

}  // namespace

MediaLibraryDatabase& MediaLibraryDatabase::sharedDatabase() {
    static MediaLibraryDatabase* shared = new MediaLibraryDatabase(Environment{
        &media::MediaLibrary::defaultMediaLibrary(), foundation::temporaryDirectory(),
        &foundation::UserDefaults::standardUserDefaults(), {}, true});  // never destroyed
    return *shared;
}

MediaLibraryDatabase::MediaLibraryDatabase(Environment environment) : environment_(std::move(environment)) {
    // Comes before the observers, since a notice they receive can start a refresh that writes
    // cache files.
    registerMediaLibraryArchiveClasses();
    // A notice may be posted on any thread, while the refresh flags are touched only on the main
    // one and have no lock. On the main thread the refresh starts before the post returns; from
    // elsewhere it is queued.
    auto refresh = [this](const foundation::Notification&) {
        if (dispatch::isMainThread()) updateDefaultDataForced(false);
        else dispatch::mainQueue()->async([this] { updateDefaultDataForced(false); });
    };
    auto& center = foundation::NotificationCenter::defaultCenter();
    observers_.push_back(center.addObserver(kApplicationDidBecomeActiveNotification, refresh));
    if (!environment_.watchLibrary) return;
    observers_.push_back(
        center.addObserver(media::kMediaLibraryDidChangeNotification, refresh, environment_.library));
    environment_.library->beginGeneratingLibraryChangeNotifications();
}

// Removing the observers stops new refreshes only. Blocks of a refresh already under way hold a
// plain `this`, so an instance is destroyed only once updatingDefaultData() is false.
MediaLibraryDatabase::~MediaLibraryDatabase() {
    for (int token : observers_) foundation::NotificationCenter::defaultCenter().removeObserver(token);
}

// Starts a refresh, or merges the request into the single pending one. The flag set here is
// cleared in finishRebuild, also on the main thread, so two refreshes never overlap.
void MediaLibraryDatabase::updateDefaultDataForced(bool forced) {
    if (updatingDefaultData_) {
        needToReupdateDefaultData_ = true;
        // Once a forced request waits, a later plain one does not weaken it: false, true, false
        // leaves true.
        reupdateForced_ = reupdateForced_ || forced;
        return;
    }
    updatingDefaultData_ = true;
    // The library's date the cache files were built at; none: rebuild anyway.
    std::optional<double> builtAt;
    if (!forced) {
        auto stored = environment_.defaults->objectForKey(kMediaLibraryLastUpdateDateKey);
        if (stored && stored->asDate()) builtAt = stored->asDate()->secondsSinceReferenceDate;
    }
    // The stored date was read above, on the main thread, and travels into the block by value; the
    // worker touches none of the refresh flags.
    dispatch::globalQueue(dispatch::Priority::Default)->async([this, forced, builtAt] {
        media::MediaLibrary& library = *environment_.library;
        auto main = dispatch::mainQueue();
        // A walk of the whole music folder: here, never on the main thread.
        const double modified = library.lastModifiedDate();
        // The dates are compared for equality, so a library date that moved backwards also causes
        // a rebuild. `modified` is read before the lists are queried: if the date moves during the
        // build, the older one is stored and the next check rebuilds.
        if (builtAt && *builtAt == modified && cacheFilesExist()) {
            // Even with nothing to do the main queue must be reached, because finishRebuild clears
            // the flag and serves a request that came meanwhile.
            main->async([this, forced] { finishRebuild(forced, std::nullopt); });
            return;
        }
        // Called only once a rebuild is certain, so a check that finds the files current does not
        // count.
        if (environment_.rebuildWillStart) environment_.rebuildWillStart();
        auto songs = std::make_shared<MLDSections>(collatedSections(MediaQuery::songsQuery(library).items(), kCategorySongs));
        // The block shares ownership of the finished list, so the worker can go on to the next one
        // while this write waits its turn.
        main->async([this, songs] { writeSectionsFile(*songs, cacheFile(kSongsCacheFileName)); });
        auto artists = std::make_shared<MLDSections>(
            collatedSections(representativeItems(MediaQuery::artistsQuery(library)), kCategoryArtists));
        main->async([this, artists] { writeSectionsFile(*artists, cacheFile(kArtistsCacheFileName)); });
        auto albums = std::make_shared<MLDSections>(
            collatedSections(representativeItems(MediaQuery::albumsQuery(library)), kCategoryAlbums));
        // The last block queued also finishes the refresh. This relies on the main queue running
        // its blocks in order: by then the songs and artists files have been handled, and the date
        // is stored after them.
        main->async([this, albums, forced, modified] {
            writeSectionsFile(*albums, cacheFile(kAlbumsCacheFileName));
            finishRebuild(forced, modified);
        });
    });
}

bool MediaLibraryDatabase::cacheFilesExist() const {
    // With the error code, a path that cannot be examined counts as missing and leads to a rebuild
    // instead of an exception.
    std::error_code ec;
    return std::filesystem::exists(cacheFile(kSongsCacheFileName), ec) &&
           std::filesystem::exists(cacheFile(kArtistsCacheFileName), ec) &&
           std::filesystem::exists(cacheFile(kAlbumsCacheFileName), ec);
}

void MediaLibraryDatabase::finishRebuild(bool forced, std::optional<double> builtAt) {
    // Must come before the restart below; with the flag still set, updateDefaultDataForced would
    // only note another pending request and start nothing.
    updatingDefaultData_ = false;
    if (needToReupdateDefaultData_) {
        // The files may be older than the request: the date stays unstored.
        // A forced request that waited is not made a check.
        const bool again = forced || reupdateForced_;
        needToReupdateDefaultData_ = false;
        reupdateForced_ = false;
        updateDefaultDataForced(again);
        return;
    }
    if (!builtAt) return;  // up to date: nothing was rebuilt
    environment_.defaults->setObject(kMediaLibraryLastUpdateDateKey, plist::Date{*builtAt});
    // Only a stack of one level is reloaded, because reloading clears the stack and would throw a
    // user who has gone deeper back to the top. Playlists and genres are not read from the cache
    // files and are left alone.
    if (mediaItems_.size() == 1) {
        std::int64_t category = mediaItems_.front().category;
        if (category == kCategoryArtists || category == kCategorySongs || category == kCategoryAlbums) {
            // The new list is in place before the notice goes out, so observers can read it at
            // once.
            initializeQueryWithCategory(category);
            foundation::NotificationCenter::defaultCenter().post(kMediaLibraryDatabaseActiveDataDidUpdateNotification);
        }
    }
}

// Starts browsing afresh: whatever was on the stack is dropped and one level remains, also for an
// unknown category, whose level is empty and leaves the current query as it was.
void MediaLibraryDatabase::initializeQueryWithCategory(std::int64_t category) {
    mediaItems_.clear();
    MLDMediaCategoryData level;
    level.category = category;
    media::MediaLibrary& library = *environment_.library;
    auto fromFile = [&](const char* name) {
        // Without a usable file the level has no sections at all, rather than 27 empty ones.
        if (auto sections = mediaDataOfFileName(name)) level.itemIDs = asEntries(*sections);
    };
    switch (category) {
    case kCategoryPlaylists: {
        MediaQuery query = MediaQuery::playlistsQuery(library);
        query.addFilterPredicate(musicOnly());
        // Playlists form one section of bare ids in the query's order; names are found later
        // through activeItemAtIndexPath.
        std::vector<MLDEntry> ids;
        for (const auto& p : query.playlists()) ids.emplace_back(p.persistentID);
        level.itemIDs.push_back(std::move(ids));
        currentMediaQuery_ = std::move(query);
        break;
    }
    case kCategoryArtists:
        currentMediaQuery_ = MediaQuery::artistsQuery(library);
        fromFile(kArtistsCacheFileName);
        break;
    case kCategorySongs:
        currentMediaQuery_ = MediaQuery::songsQuery(library);
        fromFile(kSongsCacheFileName);
        break;
    case kCategoryAlbums:
        currentMediaQuery_ = MediaQuery::albumsQuery(library);
        fromFile(kAlbumsCacheFileName);
        break;
    case kCategoryGenres: {
        MediaQuery query = MediaQuery::genresQuery(library);
        query.addFilterPredicate(musicOnly());
        level.itemIDs = sectionedItemIDsWithItems(representativeItems(query), kCategoryGenres, false);
        currentMediaQuery_ = std::move(query);
        break;
    }
    default:
        break;
    }
    mediaItems_.push_back(std::move(level));
}

void MediaLibraryDatabase::addFilterPredicateToCurrentMediaQuery(media::MediaPropertyPredicate predicate) {
    if (!currentMediaQuery_) currentMediaQuery_ = MediaQuery::songsQuery(*environment_.library);
    // Each property holds one filter at most: choosing "Pop" and later "Hip-Hop" leaves only
    // "Hip-Hop", where both together would ask for songs of two genres at once.
    if (auto old = currentMediaQuery_->filterOn(predicate.property)) currentMediaQuery_->removeFilterPredicate(*old);
    currentMediaQuery_->addFilterPredicate(std::move(predicate));
}

// Opens an entry as a new level. The level is pushed last, because sectionedItemIDsWithItems takes
// the top of the stack for the parent; an early return leaves the stack unchanged.
void MediaLibraryDatabase::addQueryFilterAtIndexPath(IndexPath indexPath) {
    if (mediaItems_.empty()) return;
    auto object = activeItemAtIndexPath(indexPath);
    if (!object) return;
    MLDMediaCategoryData level;
    switch (activeCategory()) {
    case kCategoryPlaylists: {
        const auto* playlist = std::get_if<media::MediaPlaylist>(&*object);
        if (!playlist) return;
        level.category = kCategorySongs;
        // The songs come from the playlist itself, so the current query gets no filter.
        level.itemIDs = sectionedItemIDsWithItems(playlist->items, kCategorySongs, false);
        break;
    }
    case kCategoryArtists: {
        const auto& item = std::get<media::MediaItem>(*object);
        addFilterPredicateToCurrentMediaQuery({MediaProperty::Artist, item.artist});
        // Regrouping makes the query's collections the albums of this artist; an earlier genre
        // filter still applies.
        currentMediaQuery_->setGroupingType(MediaGrouping::Album);
        level.category = kCategoryAlbums;
        level.itemIDs = sectionedItemIDsWithItems(representativeItems(*currentMediaQuery_), kCategoryAlbums, false);
        break;
    }
    case kCategoryAlbums: {
        const auto& item = std::get<media::MediaItem>(*object);
        addFilterPredicateToCurrentMediaQuery({MediaProperty::AlbumTitle, item.albumTitle});
        level.category = kCategorySongs;
        level.itemIDs = sectionedItemIDsWithItems(currentMediaQuery_->items(), kCategorySongs, false);
        break;
    }
    case kCategoryGenres: {
        const auto& item = std::get<media::MediaItem>(*object);
        addFilterPredicateToCurrentMediaQuery({MediaProperty::Genre, item.genre});
        currentMediaQuery_->setGroupingType(MediaGrouping::Artist);
        level.category = kCategoryArtists;
        level.itemIDs = sectionedItemIDsWithItems(representativeItems(*currentMediaQuery_), kCategoryArtists, false);
        break;
    }
    default:
        return;
    }
    mediaItems_.push_back(std::move(level));
}

void MediaLibraryDatabase::removeLastQueryFilter() {
    if (mediaItems_.empty()) return;
    if (currentMediaQuery_) {
        std::optional<media::MediaPropertyPredicate> filter;
        // The level being left decides: albums give up the album title filter, artists the artist
        // filter. A genre filter stays until another genre replaces it.
        if (activeCategory() == kCategoryAlbums) filter = currentMediaQuery_->filterOn(MediaProperty::AlbumTitle);
        else if (activeCategory() == kCategoryArtists) filter = currentMediaQuery_->filterOn(MediaProperty::Artist);
        if (filter) currentMediaQuery_->removeFilterPredicate(*filter);
    }
    mediaItems_.pop_back();
}

std::int64_t MediaLibraryDatabase::numberOfActiveItemSections() const {
    return mediaItems_.empty() ? 0 : std::int64_t(mediaItems_.back().itemIDs.size());
}

std::int64_t MediaLibraryDatabase::numberOfActiveItemsAtSection(std::int64_t section) const {
    // The range is checked while the number is signed; a negative one cast to std::size_t would
    // become huge.
    if (mediaItems_.empty() || section < 0 || section >= numberOfActiveItemSections()) return 0;
    return std::int64_t(mediaItems_.back().itemIDs[std::size_t(section)].size());
}

// Resolves an entry by asking the library again for its id, apart from the current query and its
// filters. An entry whose song has since gone gives nothing.
std::optional<MLDMediaObject> MediaLibraryDatabase::activeItemAtIndexPath(std::optional<IndexPath> indexPath) const {
    if (!indexPath || mediaItems_.empty()) return std::nullopt;
    const auto& sections = mediaItems_.back().itemIDs;
    if (indexPath->section < 0 || indexPath->section >= std::int64_t(sections.size())) return std::nullopt;
    const auto& rows = sections[std::size_t(indexPath->section)];
    if (indexPath->row < 0 || indexPath->row >= std::int64_t(rows.size())) return std::nullopt;
    auto id = entryID(rows[std::size_t(indexPath->row)]);
    if (!id) return std::nullopt;
    media::MediaLibrary& library = *environment_.library;
    auto first = [&](MediaProperty property, MediaGrouping grouping) -> std::optional<MLDMediaObject> {
        MediaQuery query(library, grouping);
        // The id means something only together with the level's category, which picks the property
        // it is matched against.
        query.addFilterPredicate({property, *id});
        auto items = query.items();
        if (items.empty()) return std::nullopt;
        return MLDMediaObject(items.front());
    };
    switch (activeCategory()) {
    case kCategoryPlaylists: {
        MediaQuery query = MediaQuery::playlistsQuery(library);
        query.addFilterPredicate({MediaProperty::PlaylistPersistentID, *id});
        auto playlists = query.playlists();
        if (playlists.empty()) return std::nullopt;
        return MLDMediaObject(playlists.front());
    }
    case kCategoryArtists: return first(MediaProperty::ArtistPersistentID, MediaGrouping::Artist);
    case kCategorySongs: return first(MediaProperty::PersistentID, MediaGrouping::Title);
    case kCategoryAlbums: return first(MediaProperty::AlbumPersistentID, MediaGrouping::Album);
    case kCategoryGenres: return first(MediaProperty::GenrePersistentID, MediaGrouping::Genre);
    default: return std::nullopt;
    }
}

std::optional<MLDSections> MediaLibraryDatabase::mediaDataOfFileName(const std::string& fileName) const {
    // Content that cannot be read as an archive gives nullopt as well, just like a missing file.
    return readSectionsFile(cacheFile(fileName));
}

std::vector<std::vector<MLDEntry>> MediaLibraryDatabase::sectionedItemIDsWithItems(
    const std::vector<media::MediaItem>& items, std::int64_t category, bool forDefaultData) const {
    std::vector<MLDEntry> one;
    if (category == kCategoryGenres) {
        for (const auto& i : items) one.emplace_back(i.genrePersistentID);
        return {one};
    }
    // While a level is being opened it is not on the stack yet, so the back is its parent.
    if (category == kCategorySongs && !forDefaultData && !mediaItems_.empty()) {
        std::int64_t parent = mediaItems_.back().category;
        if (parent == kCategoryAlbums) {
            std::vector<media::MediaItem> sorted = items;
            // Stable, so songs with the same track number keep the query's order.
            std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
                return a.albumTrackNumber < b.albumTrackNumber;
            });
            for (const auto& i : sorted) one.emplace_back(i.persistentID);
            return {one};
        }
        if (parent == kCategoryPlaylists) {
            for (const auto& i : items) one.emplace_back(i.persistentID);
            return {one};
        }
    }
    // All other lists become titled records in index sections; the branches above return one
    // section of ids.
    return asEntries(collatedSections(items, category));
}

}  // namespace nw::audiolib::medialib
