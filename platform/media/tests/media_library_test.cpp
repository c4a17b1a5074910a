// The music folder scan: tags and durations against what mutagen wrote and
// reads back, playlists, persistent ids, the last-modified date against
// Python's os.stat, the change notice, and the folder setting.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <set>

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/MediaIds.h"
#include "platform/media/MediaLibrary.h"
#include "platform/media/MediaQuery.h"
#include "platform/media/MusicFolder.h"
#include "platform/media/tests/support/MusicFolderFixture.h"

namespace nw::platform::media {
namespace {

namespace fs = std::filesystem;
using nw::testing::MusicFolderTest;

// Keyed by relative path, so a test can look a song up whatever the scan order. emplace keeps the
// first song if two share a path.
std::map<std::string, MediaItem> byPath(const MediaLibrarySnapshot& snap) {
    std::map<std::string, MediaItem> out;
    for (const auto& s : snap.songs) out.emplace(s.relativePath, s);
    return out;
}

// Keeps the order of the items, so comparing the result with a list checks the order as well as
// the content.
std::vector<std::string> paths(const std::vector<MediaItem>& items) {
    std::vector<std::string> out;
    for (const auto& i : items) out.push_back(i.relativePath);
    return out;
}

using MediaScanTest = MusicFolderTest;

TEST_F(MediaScanTest, ReadsEveryVisibleSongWithTheTagsMutagenWrote) {
    MediaLibrary library(folder);
    auto found = byPath(*library.snapshot());
    // Compared as whole sets, so an extra song fails as surely as a lost one. EXPECT_EQ does not
    // end the test: for a lost song, found.at below then throws.
    std::set<std::string> expected;
    for (const auto& s : songs) expected.insert(s.path);
    std::set<std::string> got;
    for (const auto& [p, _] : found) got.insert(p);
    EXPECT_EQ(got, expected);  // no hidden folder, no text file, no playlist
    for (const auto& s : songs) {
        SCOPED_TRACE(s.path);
        const MediaItem& item = found.at(s.path);
        // A song without a title tag is shown under its file name without folder or extension:
        // "Abbey Road/10 Because.ogg" would give "10 Because".
        EXPECT_EQ(item.title, s.title.empty() ? fs::path(s.path).stem().string() : s.title);
        EXPECT_EQ(item.artist, s.artist);
        EXPECT_EQ(item.albumTitle, s.album);
        EXPECT_EQ(item.genre, s.genre);
        EXPECT_EQ(item.albumTrackNumber, s.track);
        // MP3 frames pad the end; the readers may count it differently.
        EXPECT_NEAR(double(item.playbackDurationMs), double(s.durationMs), s.path.ends_with(".mp3") ? 60 : 5);
        // Symbolic links are resolved on the expected side too, so the check holds when the
        // temporary folder is reached through one.
        EXPECT_EQ(item.assetPath, fs::weakly_canonical(folder / s.path));
        EXPECT_EQ(item.artistPersistentID, artistPersistentID(s.artist));
    }
}

TEST_F(MediaScanTest, PlaylistsKeepTheirFileOrderAndDropMissingEntries) {
    MediaLibrary library(folder);
    auto snap = library.snapshot();
    ASSERT_EQ(snap->playlists.size(), 2u);
    std::map<std::string, std::vector<std::string>> lists;
    // Collected by name, so the order of the playlists themselves is not checked, while the order
    // inside each one is.
    for (const auto& p : snap->playlists) lists[p.name] = paths(p.items);
    // The expected order is not alphabetical (misc before Abba), so sorted entries would fail. The
    // exact match also fails if an entry for a missing file stays in.
    EXPECT_EQ(lists["road trip"], (std::vector<std::string>{"misc/tribe.mp3", "Abbey Road/10 Because.ogg", "Abba/Waterloo.mp3"}));
    // A path relative to the playlist's own folder, and an absolute one.
    EXPECT_EQ(lists["mix"], (std::vector<std::string>{"untagged.wav", "misc/club.mp3"}));
}

TEST_F(MediaScanTest, IdsStayTheSameAcrossRunsAndRenamesOfOtherFiles) {
    std::map<std::string, std::uint64_t> first;
    {
        MediaLibrary library(folder);
        for (const auto& s : library.snapshot()->songs) first[s.relativePath] = s.persistentID;
    }
    std::set<std::uint64_t> distinct;
    for (const auto& [_, id] : first) distinct.insert(id);
    // As many different ids as songs means that no two songs share one.
    EXPECT_EQ(distinct.size(), first.size());

    // Both renames move their songs to the front of the folder's order.
    fs::rename(folder / "misc/club.mp3", folder / "000 club.mp3");
    fs::rename(folder / "Abba", folder / "ABBA");
    MediaLibrary again(folder);  // a new run: nothing kept from the first
    auto second = byPath(*again.snapshot());
    // Ids handed out by position in the scan would shift here, since two songs now sort earlier.
    // The renamed songs are skipped because their old paths are gone and at() would throw; their
    // new ids are checked after the loop.
    for (const auto& [path, id] : first) {
        if (path == "misc/club.mp3" || path.starts_with("Abba/")) continue;
        EXPECT_EQ(second.at(path).persistentID, id) << path;
    }
    EXPECT_NE(second.at("000 club.mp3").persistentID, first.at("misc/club.mp3"));
    EXPECT_NE(second.at("ABBA/Waterloo.mp3").persistentID, first.at("Abba/Waterloo.mp3"));
    // A renamed folder keeps the artist's and album's ids: they come from names.
    EXPECT_EQ(second.at("ABBA/Waterloo.mp3").artistPersistentID, artistPersistentID("Abba"));
}

TEST(MediaIds, NamesAreNormalisedAndKindsKeptApart) {
    struct Case { std::string a, b; bool same; };
    // The pairs cover outer and repeated spaces, letter case and Unicode composition. The last
    // pair must differ, which catches a normalisation that makes too much equal.
    const Case cases[] = {
        {"The Beatles", "  the   BEATLES ", true},
        {"\u00c9mile", "E\u0301mile", true},   // composed and decomposed É
        {"\u00c9mile", "\u00e9mile", true},
        {"Abba", "Abba ", true},
        {"Abba", "Abbas", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a + " / " + c.b);
        // Comparing the equality itself with the flag lets one line check both the pairs that must
        // match and the pair that must not.
        EXPECT_EQ(artistPersistentID(c.a) == artistPersistentID(c.b), c.same);
        EXPECT_EQ(genrePersistentID(c.a) == genrePersistentID(c.b), c.same);
    }
    // The same text under two kinds must give two ids, so an artist and an album of one name are
    // not mixed up.
    EXPECT_NE(artistPersistentID("Waterloo"), albumPersistentID("Waterloo"));
    EXPECT_NE(albumPersistentID("Pop"), genrePersistentID("Pop"));
    // Paths are taken as they are: a song's id tells letter case apart.
    EXPECT_NE(songPersistentID("a/b.mp3"), songPersistentID("a/B.mp3"));
    // Fixed values pin the hash itself: a changed hash would fail here even if its results still
    // agreed with one another.
    EXPECT_EQ(stableHash64(""), 0xcbf29ce484222325ULL);       // FNV-1a's published values
    EXPECT_EQ(stableHash64("a"), 0xaf63dc4c8601ec8cULL);
}

TEST_F(MediaScanTest, LastModifiedDateIsTheLargestModificationTime) {
    // 24 * 30 hours is 30 days ahead, later than the files and folders the fixture has just made,
    // so this one file decides the result.
    auto newest = fs::file_time_type::clock::now() + std::chrono::hours(24 * 30);
    fs::last_write_time(folder / "misc/99.flac", newest);
    // The script starts from the folder's own time and takes in files and subfolders. Assigning to
    // ds[:] changes the list in place, which keeps os.walk out of hidden folders. The last line
    // moves Unix seconds to the zero point the library counts from, and repr prints enough digits
    // to read the same double back.
    auto oracle = nw::testing::runPython(
        "import os,sys\nm=os.stat(sys.argv[1]).st_mtime\n"
        "for r,ds,fs in os.walk(sys.argv[1]):\n"
        "  ds[:]=[d for d in ds if not d.startswith('.')]\n"
        "  for n in ds+fs:\n"
        "    if not n.startswith('.'): m=max(m,os.stat(os.path.join(r,n)).st_mtime)\n"
        "print(repr(m-978307200))\n",
        {folder.string()});
    ASSERT_EQ(oracle.exitCode, 0) << oracle.err;
    MediaLibrary library(folder);
    // The two sides reach their doubles by different arithmetic, so a difference of up to 10
    // microseconds is allowed.
    EXPECT_NEAR(library.lastModifiedDate(), std::stod(oracle.out), 1e-5);
    EXPECT_EQ(library.snapshot()->lastModifiedDate, library.lastModifiedDate());
    // A folder that does not exist gives 0 and no error.
    EXPECT_EQ(MediaLibrary(home.root() / "none").lastModifiedDate(), 0.0);
}

TEST_F(MediaScanTest, ASongAddedLaterIsScannedOnTheNextSnapshot) {
    // Change notices are not started here, so snapshot() has to find the new and the removed file
    // by itself, on the same library object.
    MediaLibrary library(folder);
    std::size_t before = library.snapshot()->songs.size();
    fs::copy_file(folder / "Abba/Waterloo.mp3", folder / "Abba/Waterloo (live).mp3");
    auto after = library.snapshot();
    EXPECT_EQ(after->songs.size(), before + 1);
    fs::remove(folder / "untagged.wav");
    // One song added and one removed: before + 1 - 1.
    EXPECT_EQ(library.snapshot()->songs.size(), before);
}

TEST_F(MediaScanTest, QueriesFilterAndGroup) {
    MediaLibrary library(folder);
    MediaQuery query = MediaQuery::genresQuery(library);
    query.addFilterPredicate({MediaProperty::Genre, std::string("Hip-Hop")});
    // Regrouping replaces the genre grouping the query began with, while the filter stays. One
    // artist is taken per collection, so an artist split over two groups would appear twice.
    query.setGroupingType(MediaGrouping::Artist);
    std::vector<std::string> artists;
    for (const auto& c : query.collections()) artists.push_back(c.representativeItem().artist);
    EXPECT_EQ(artists, (std::vector<std::string>{"50 Cent", "A Tribe Called Quest", "Jay"}));

    MediaQuery album = MediaQuery::albumsQuery(library);
    album.addFilterPredicate({MediaProperty::AlbumTitle, std::string("Abbey Road")});
    EXPECT_EQ(paths(album.items()), (std::vector<std::string>{"Abbey Road/01 Come Together.flac",
                                                              "Abbey Road/02 Something.mp3",
                                                              "Abbey Road/10 Because.ogg"}));
    // The predicate is built anew, so removal has to match by property and value. With it gone the
    // query covers the whole library again.
    album.removeFilterPredicate({MediaProperty::AlbumTitle, std::string("Abbey Road")});
    EXPECT_EQ(album.items().size(), songs.size());
}

TEST_F(MediaScanTest, ChangesInTheFolderPostTheChangeNotice) {
    // The waits below run the main queue on this thread, so it is marked as the main thread first.
    dispatch::markMainThread();
    MediaLibrary library(folder);
    int notices = 0;
    int token = foundation::NotificationCenter::defaultCenter().addObserver(
        kMediaLibraryDidChangeNotification, [&](const foundation::Notification&) { ++notices; }, &library);
    library.beginGeneratingLibraryChangeNotifications();
    // A burst of changes gives one notice.
    fs::copy_file(folder / "misc/club.mp3", folder / "misc/club2.mp3");
    fs::remove(folder / "misc/club.mp3");
    EXPECT_TRUE(dispatch::runMainQueueUntil([&] { return notices > 0; }, 5.0));
    // The condition is never true, so this runs the queue for the full half second and gives a
    // second notice time to show up before the count is checked.
    dispatch::runMainQueueUntil([] { return false; }, 0.5);
    EXPECT_EQ(notices, 1);
    // A folder made after the start is watched too.
    fs::create_directories(folder / "new");
    EXPECT_TRUE(dispatch::runMainQueueUntil([&] { return notices > 1; }, 5.0));
    // Making the folder may give more than one notice, so the count is read again here and then
    // the queue is drained for 0.3 s. The last wait looks for a count above this one.
    int afterFolder = notices;
    dispatch::runMainQueueUntil([] { return false; }, 0.3);
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // wait begins.
    std::ofstream(folder / "new/song.mp3") << "x";
    EXPECT_TRUE(dispatch::runMainQueueUntil([&] { return notices > afterFolder; }, 5.0));
    library.endGeneratingLibraryChangeNotifications();
    // The observer holds a reference to the local counter, so it is removed before the counter
    // goes out of scope.
    foundation::NotificationCenter::defaultCenter().removeObserver(token);
}

// Goes from the weakest source to the strongest, leaving the weaker ones in place, so each step
// shows that the new source wins over those before it.
TEST(MusicFolder, TheSettingWinsThenTheXdgFolderThenHomeMusic) {
    nw::testing::TestHome home;
    fs::path config = home.root() / "config";
    fs::create_directories(config);
    nw::testing::ScopedEnvironmentVariable homeVar("HOME", home.root().c_str());
    nw::testing::ScopedEnvironmentVariable configVar("XDG_CONFIG_HOME", config.c_str());
    foundation::UserDefaults defaults(home.root() / "defaults.plist");

    EXPECT_EQ(musicFolder(defaults), home.root() / "Music");  // no user-dirs.dirs
    std::ofstream(config / "user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                                "XDG_MUSIC_DIR=\"$HOME/Tunes\"\n";
    // The file was written after the first call, so it must be read afresh. The comment and the
    // desktop line are passed over, and $HOME is replaced by the HOME set above.
    EXPECT_EQ(musicFolder(defaults), fs::path(home.root().string() + "/Tunes"));
    defaults.setString(kMusicFolderDefaultsKey, "/srv/music");
    EXPECT_EQ(musicFolder(defaults), fs::path("/srv/music"));
}

}  // namespace
}  // namespace nw::platform::media
