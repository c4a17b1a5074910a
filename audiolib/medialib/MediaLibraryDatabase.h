// MediaLibraryDatabase: the one browser of the music library. It keeps a
// stack of category levels (playlists, artists, songs, albums, genres; going
// down one entry at a time and back up), hands out the current level's
// entries in index sections, and keeps the sectioned lists of songs, artists
// and albums as cache files in the temporary folder, rebuilt on a global
// queue (one rebuild at a time, at most one pending). Whether the library
// changed since the last build is asked on that queue too: it walks the
// whole music folder.
//
// Threads: every method runs on the main thread; the list builds run on a
// global queue and hand their files to the main queue. The instance must
// outlive its rebuilds (the shared one is never destroyed).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "audiolib/medialib/MLDMediaItem.h"
#include "midi/ApplicationNotifications.h"
#include "platform/media/MediaItem.h"
#include "platform/media/MediaQuery.h"

namespace nw::foundation {
class UserDefaults;
}
namespace nw::platform::media {
class MediaLibrary;
}

namespace nw::audiolib::medialib {

inline constexpr const char* kMediaLibraryDatabaseActiveDataDidUpdateNotification =
    "MediaLibraryDatabaseActiveDataDidUpdateNotification";
inline constexpr const char* kMediaLibraryLastUpdateDateKey = "medialibrary_lastupdatedate";
inline constexpr const char* kSongsCacheFileName = "medialibrary_songs.dat";
inline constexpr const char* kArtistsCacheFileName = "medialibrary_artists.dat";
inline constexpr const char* kAlbumsCacheFileName = "medialibrary_albums.dat";
// The application's did-become-active notice, which asks for a refresh.
using midi::kApplicationDidBecomeActiveNotification;

struct IndexPath {
    std::int64_t section = 0;
    std::int64_t row = 0;
};

// An entry of a level: a persistent id, or a titled record.
using MLDEntry = std::variant<std::uint64_t, std::shared_ptr<MLDMediaItem>>;

struct MLDMediaCategoryData {
    std::vector<std::vector<MLDEntry>> itemIDs;
    std::int64_t category = 0;
};

// What an entry stands for: the playlist itself, or a song (the first song
// of an artist, album or genre).
using MLDMediaObject = std::variant<platform::media::MediaItem, platform::media::MediaPlaylist>;

class MediaLibraryDatabase {
public:
    // Where an instance reads and keeps its data. The shared instance uses
    // the default media library, the temporary folder and the standard
    // user defaults.
    struct Environment {
        platform::media::MediaLibrary* library = nullptr;
        std::filesystem::path cacheFolder;
        foundation::UserDefaults* defaults = nullptr;
        // Called on the global queue as each rebuild starts (for harnesses
        // that hold a rebuild or count them); may be empty.
        std::function<void()> rebuildWillStart;
        // Refresh on the library's change notice (harnesses that count
        // rebuilds of their own requests turn it off).
        bool watchLibrary = true;
    };

    static MediaLibraryDatabase& sharedDatabase();

    // Observes the did-become-active and library-did-change notices (both
    // ask for a non-forced refresh) and starts the library's change notice.
    explicit MediaLibraryDatabase(Environment environment);
    ~MediaLibraryDatabase();
    MediaLibraryDatabase(const MediaLibraryDatabase&) = delete;
    MediaLibraryDatabase& operator=(const MediaLibraryDatabase&) = delete;

    void updateDefaultDataForced(bool forced);
    void initializeQueryWithCategory(std::int64_t category);
    void addQueryFilterAtIndexPath(IndexPath indexPath);
    void removeLastQueryFilter();

    std::int64_t numberOfSelectedCategories() const { return std::int64_t(mediaItems_.size()); }
    std::int64_t activeCategory() const { return mediaItems_.empty() ? 0 : mediaItems_.back().category; }
    std::int64_t numberOfActiveItemSections() const;
    std::int64_t numberOfActiveItemsAtSection(std::int64_t section) const;
    std::optional<MLDMediaObject> activeItemAtIndexPath(std::optional<IndexPath> indexPath) const;
    // The entries of the current level (for pickers that show titles).
    const MLDMediaCategoryData* activeData() const { return mediaItems_.empty() ? nullptr : &mediaItems_.back(); }

    // The content of a cache file in the cache folder; nullopt when missing.
    std::optional<MLDSections> mediaDataOfFileName(const std::string& fileName) const;

    const std::optional<platform::media::MediaQuery>& currentMediaQuery() const { return currentMediaQuery_; }
    void setCurrentMediaQuery(std::optional<platform::media::MediaQuery> query) { currentMediaQuery_ = std::move(query); }

    // A refresh is under way: its check of the library's date, or its rebuild.
    bool updatingDefaultData() const { return updatingDefaultData_; }
    bool needToReupdateDefaultData() const { return needToReupdateDefaultData_; }

    // The sectioning of a level's entries; songs that are not default data
    // look at the level on top of the stack (an album or a playlist).
    std::vector<std::vector<MLDEntry>> sectionedItemIDsWithItems(const std::vector<platform::media::MediaItem>& items,
                                                                std::int64_t category, bool forDefaultData) const;

private:
    void addFilterPredicateToCurrentMediaQuery(platform::media::MediaPropertyPredicate predicate);
    // Main queue. `builtAt`: the library's date the new files were built
    // at; none: the files were up to date and nothing was rebuilt.
    void finishRebuild(bool forced, std::optional<double> builtAt);
    bool cacheFilesExist() const;  // any thread
    std::filesystem::path cacheFile(const std::string& name) const { return environment_.cacheFolder / name; }

    Environment environment_;
    std::vector<MLDMediaCategoryData> mediaItems_;
    bool updatingDefaultData_ = false;
    bool needToReupdateDefaultData_ = false;
    bool reupdateForced_ = false;  // a forced request is among the pending ones
    std::optional<platform::media::MediaQuery> currentMediaQuery_;
    std::vector<int> observers_;
};

}  // namespace nw::audiolib::medialib
