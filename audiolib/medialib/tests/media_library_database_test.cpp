// The music library browser over a fixture folder (sox and mutagen): the
// title rule, the index sections and their collation, the cache files (read
// back by Python's plistlib too, and written through a temporary), browsing
// down and up with its filters, the refresh decisions, one rebuild at a time
// with one pending, and the update notice.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <mutex>
#include <set>

#include "audiolib/medialib/MLDMediaItem.h"
#include "audiolib/medialib/MediaIndexCollation.h"
#include "audiolib/medialib/MediaLibraryDatabase.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/MediaLibrary.h"
#include "platform/media/tests/support/MusicFolderFixture.h"
#include "platform/testing/TestHome.h"

namespace nw::audiolib::medialib {
namespace {

namespace fs = std::filesystem;
namespace media = platform::media;

TEST(MediaTitle, LeadingArticlesAndPunctuationAreDropped) {
    // Input and expected title. "...And Justice" loses its dots but keeps "And", since "An" is
    // followed by a letter there and not by a space.
    const std::pair<const char*, const char*> cases[] = {
        {"The Beatles", "Beatles"},
        {"A Tribe", "Tribe"},
        {"...And Justice", "And Justice"},
        {"The The", "The"},            // the second article has no space after it
        {"An Ocean", "Ocean"},
        {"the the band", "band"},      // rounds repeat while they skip something
        {"(The) Kinks", "The) Kinks"},  // "the" before ")" is no article
        {"50 Cent", "50 Cent"},
        {"Abba", "Abba"},
        {"Anathema", "Anathema"},      // "an" inside a word is no article
        {"\u00c9mile", "\u00c9mile"},  // a first character above ASCII stops the run
        {"The \u00c9mile", "\u00c9mile"},
        {"The ...", "The ..."},        // nothing would remain
        {"...", "..."},
        {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(titleWithoutLeadingArticles(in), out) << in;
}

TEST(MediaIndexCollationTest, TwentySevenSectionsInTheFirstPreferredLanguage) {
    ASSERT_EQ(MediaIndexCollation::sectionTitles().size(), 27u);
    EXPECT_EQ(MediaIndexCollation::sectionTitles().front(), "A");
    EXPECT_EQ(MediaIndexCollation::sectionTitles()[25], "Z");
    EXPECT_EQ(MediaIndexCollation::sectionTitles().back(), "#");
    struct Case { const char* language; const char* title; const char* section; };
    // The two Émile rows spell É as one code point and as E with a combining accent; both must
    // land in E. A title that fits no letter, the empty one included, goes to "#".
    const Case cases[] = {
        {"en", "abba", "A"}, {"en", "\u00c9mile", "E"}, {"en", "E\u0301mile", "E"}, {"en", "99 Problems", "#"},
        {"en", "\u00d6l", "O"}, {"sv", "\u00d6l", "#"},  // Swedish Ö is a letter of its own, after Z
        {"en", "\u65e5\u672c", "#"}, {"en", "", "#"}, {"en", "zulu", "Z"},
    };
    for (const auto& c : cases) {
        // Set before the collation is built, because a collation made without a language takes it
        // from the environment. The variable lasts for one round of the loop, so no case leaks
        // into the next.
        nw::testing::ScopedEnvironmentVariable lang("LANGUAGE", c.language);
        MediaIndexCollation collation;
        EXPECT_EQ(MediaIndexCollation::sectionTitles()[collation.sectionForTitle(c.title)], c.section)
            << c.language << " " << c.title;
    }
    // Collator order, not byte order: É sorts with E, lower case before upper.
    MediaIndexCollation en("en");
    // The language is given outright here, so this order does not depend on the environment of the
    // run. No two words compare equal, so an unstable sort has one possible result.
    std::vector<std::string> words = {"Zebra", "Emma", "\u00c9mile", "apple", "Abba", "abba"};
    std::sort(words.begin(), words.end(), [&](const auto& a, const auto& b) { return en.less(a, b); });
    EXPECT_EQ(words, (std::vector<std::string>{"abba", "Abba", "apple", "\u00c9mile", "Emma", "Zebra"}));
}

// Gives each test a music folder, a cache folder and defaults of its own. The test's thread plays
// the main thread: blocks sent to the main queue run only while a test drains it, through
// waitIdle, settle or runMainQueueUntil, so a test can look at the state between two steps.
class MediaLibraryDatabaseTest : public nw::testing::MusicFolderTest {
protected:
    void SetUp() override {
        MusicFolderTest::SetUp();
        // A fatal failure or a skip in the base class only returns from its own SetUp, so it has
        // to be asked about before going on.
        if (HasFatalFailure() || IsSkipped()) return;
        // The database compares threads when a notice arrives; with this thread marked, a notice
        // posted by a test starts its refresh before the post returns.
        dispatch::markMainThread();
        cache = home.tmp();
        fs::create_directories(cache);
        library = std::make_unique<media::MediaLibrary>(folder);
        defaults = std::make_unique<foundation::UserDefaults>(home.root() / "defaults.plist");
    }
    void TearDown() override {
        // Blocks of a running refresh point to the database, so they are drained before it is
        // destroyed. The pointer is null when a test was skipped before make().
        if (db) waitIdle();
        db.reset();
    }

    // Watching is off by default; otherwise the files that tests add or remove would start
    // refreshes of their own and spoil the counts.
    MediaLibraryDatabase& make(bool watch = false) {
        // This hook runs on the worker. It counts first and then waits, so a test that sees the
        // count rise knows that a rebuild has begun, and the gate can keep it from finishing.
        MediaLibraryDatabase::Environment env{library.get(), cache, defaults.get(), [this] {
                                                  ++rebuilds;
                                                  if (auto* gate = hold.load()) gate->wait();
                                              },
                                              watch};
        db = std::make_unique<MediaLibraryDatabase>(env);
        return *db;
    }
    // Drains the main queue while it waits, without which finishRebuild would not run and the flag
    // would stay set. Returns false when the time is up.
    bool waitIdle(double seconds = 30) {
        return dispatch::runMainQueueUntil([&] { return !db->updatingDefaultData(); }, seconds);
    }
    void rebuild() {
        db->updateDefaultDataForced(true);
        // A failure here ends only this helper; the calling test carries on.
        ASSERT_TRUE(waitIdle());
    }
    // The condition is never true, so the queue is drained for the full time. That gives an
    // unwanted extra rebuild the chance to show itself.
    static void settle(double seconds) { dispatch::runMainQueueUntil([] { return false; }, seconds); }

    // The titles of the current level, section by section.
    std::vector<std::vector<std::string>> titles() const {
        std::vector<std::vector<std::string>> out;
        for (std::int64_t s = 0; s < db->numberOfActiveItemSections(); ++s) {
            out.emplace_back();
            for (std::int64_t r = 0; r < db->numberOfActiveItemsAtSection(s); ++r) {
                const MLDEntry& e = db->activeData()->itemIDs[std::size_t(s)][std::size_t(r)];
                // A record carries its own title, without a leading article, so it is read
                // directly and the library is not asked.
                if (const auto* rec = std::get_if<std::shared_ptr<MLDMediaItem>>(&e)) {
                    out.back().push_back((*rec)->title());
                    continue;
                }
                // A bare id must be resolved through the library. For a genre the result is one of
                // its songs, so the song's genre is listed in place of its title; other songs
                // appear with their full titles.
                auto object = db->activeItemAtIndexPath(IndexPath{s, r});
                if (!object) out.back().push_back("<none>");
                else if (const auto* p = std::get_if<media::MediaPlaylist>(&*object)) out.back().push_back(p->name);
                else if (db->activeCategory() == kCategoryGenres) out.back().push_back(std::get<media::MediaItem>(*object).genre);
                else out.back().push_back(std::get<media::MediaItem>(*object).title);
            }
        }
        return out;
    }
    // Joins the sections in index order, for tests that care about the sequence and not about the
    // letters.
    std::vector<std::string> flat() const {
        std::vector<std::string> all;
        for (const auto& s : titles()) all.insert(all.end(), s.begin(), s.end());
        return all;
    }
    // The position of the entry titled `title` on the current level.
    IndexPath find(const std::string& title) const {
        auto t = titles();
        for (std::size_t s = 0; s < t.size(); ++s)
            for (std::size_t r = 0; r < t[s].size(); ++r)
                if (t[s][r] == title) return {std::int64_t(s), std::int64_t(r)};
        // A function with a return value cannot use ASSERT, so the failure is only recorded. The
        // position returned is out of range and resolves to nothing, so opening it leaves the
        // stack as it was.
        ADD_FAILURE() << "no entry " << title;
        return {-1, -1};
    }

    fs::path cache;
    std::unique_ptr<media::MediaLibrary> library;
    std::unique_ptr<foundation::UserDefaults> defaults;
    // Declared after the library and the defaults it points to, so it would be destroyed before
    // them even without TearDown.
    std::unique_ptr<MediaLibraryDatabase> db;
    // Raised on the worker and read on the test's thread.
    std::atomic<int> rebuilds{0};
    std::atomic<std::shared_future<void>*> hold{nullptr};  // read by the rebuild's worker
};

TEST_F(MediaLibraryDatabaseTest, TheCacheHoldsEverySongArtistAndAlbumInItsIndexSection) {
    make();
    // The rebuild has to bring the folder back, or none of the files looked for below could be
    // read.
    fs::remove_all(cache);  // the system may clear the temporary folder away
    rebuild();
    struct Case { const char* file; const char* title; const char* section; };
    const Case cases[] = {
        {kSongsCacheFileName, "And Justice for All", "A"}, {kSongsCacheFileName, "\u00c9toile", "E"},
        {kSongsCacheFileName, "99 Problems", "#"}, {kSongsCacheFileName, "Check the Rhime", "C"},
        {kSongsCacheFileName, "untagged", "U"},
        {kArtistsCacheFileName, "Beatles", "B"}, {kArtistsCacheFileName, "Tribe Called Quest", "T"},
        {kArtistsCacheFileName, "The", "T"}, {kArtistsCacheFileName, "50 Cent", "#"},
        {kArtistsCacheFileName, "Abba", "A"}, {kArtistsCacheFileName, "\u00c9mile", "E"},
        {kArtistsCacheFileName, "", "#"},  // the untagged song's artist has no title
        {kAlbumsCacheFileName, "Low End Theory", "L"}, {kAlbumsCacheFileName, "And Justice for All", "A"},
        {kAlbumsCacheFileName, "Black Album", "B"}, {kAlbumsCacheFileName, "Abbey Road", "A"},
    };
    // Artists and albums have one record each, however many songs they hold. The nine artists
    // include the untitled one of the untagged song.
    const std::pair<const char*, std::size_t> counts[] = {
        {kSongsCacheFileName, songs.size()}, {kArtistsCacheFileName, 9}, {kAlbumsCacheFileName, 9}};
    for (const auto& [file, count] : counts) {
        auto sections = db->mediaDataOfFileName(file);
        ASSERT_TRUE(sections) << file;
        EXPECT_EQ(sections->size(), 27u) << file;  // empty sections kept
        std::size_t n = 0;
        for (const auto& s : *sections) n += s.size();
        EXPECT_EQ(n, count) << file;
    }
    for (const auto& c : cases) {
        auto sections = *db->mediaDataOfFileName(c.file);
        const auto& titles = MediaIndexCollation::sectionTitles();
        // The letter becomes a section number through its place among the titles: "A" is 0, "T" is
        // 19 and "#" is 26.
        std::size_t at = std::find(titles.begin(), titles.end(), c.section) - titles.begin();
        bool found = false;
        for (const auto& item : sections[at]) found |= item->title() == c.title;
        EXPECT_TRUE(found) << c.file << ": " << c.title << " in " << c.section;
    }
    // Within a section the collator orders: "The" (The The) before "Tribe…".
    auto artists = *db->mediaDataOfFileName(kArtistsCacheFileName);
    // Section 19 is "T". It holds exactly "The The" and "A Tribe Called Quest", both filed without
    // their article.
    ASSERT_EQ(artists[19].size(), 2u);
    EXPECT_EQ(artists[19][0]->title(), "The");
    EXPECT_EQ(artists[19][1]->title(), "Tribe Called Quest");
    // Section 26 is "#", where "50 Cent" and the untitled artist meet. The check asks that the
    // first or the last record there has no title, without fixing which end it is.
    EXPECT_FALSE(artists[26].back()->hasTitle() && artists[26].front()->hasTitle());
    EXPECT_FALSE(db->mediaDataOfFileName("medialibrary_none.dat"));
}

TEST_F(MediaLibraryDatabaseTest, CacheFilesAreKeyedArchivesThatPlistlibReads) {
    make();
    rebuild();
    // Python's own reader checks the format independently of the C++ one. A title is a reference
    // into the object table, and reference 0 stands for no object, hence the empty text. The mask
    // turns a negative number back into the unsigned id: -1 becomes 18446744073709551615.
    auto read = nw::testing::runPython(
        "import plistlib,sys\n"
        "a=plistlib.load(open(sys.argv[1],'rb'))\n"
        "assert a['$archiver']=='NSKeyedArchiver'\n"
        "o=a['$objects']\n"
        "items=[d for d in o if isinstance(d,dict) and 'MLDMediaItem_itemID' in d]\n"
        "for d in items:\n"
        "  t=d['MLDMediaItem_title'].data\n"
        "  print(o[t] if t else '', d['MLDMediaItem_itemID'] & 0xffffffffffffffff)\n",
        {(cache / kSongsCacheFileName).string()});
    // An assert that fails in the script ends Python with a non-zero code, and its error text is
    // shown here.
    ASSERT_EQ(read.exitCode, 0) << read.err;
    // Multisets, because the file is ordered by section and title while the library has its own
    // order, and two equal lines must still count twice.
    std::multiset<std::string> fromPython;
    std::istringstream lines(read.out);
    for (std::string line; std::getline(lines, line);) fromPython.insert(line);
    std::multiset<std::string> expected;
    // The files hold shortened titles, so the library's titles go through the same rule before
    // they are compared.
    for (const auto& s : library->snapshot()->songs)
        expected.insert(titleWithoutLeadingArticles(s.title) + " " + std::to_string(s.persistentID));
    EXPECT_EQ(fromPython, expected);
}

// At file scope because the observer below captures nothing. The lock lets it be called from
// whichever thread writes a file.
std::mutex temporariesMutex;
std::vector<fs::path> temporaries;

TEST_F(MediaLibraryDatabaseTest, CacheFilesAreReplacedThroughATemporary) {
    make();
    // Unreadable content must read as no data, not as an error, and must not keep the rebuild from
    // putting a good file in its place.
    std::ofstream(cache / kSongsCacheFileName) << "an older, unreadable cache";
    EXPECT_FALSE(db->mediaDataOfFileName(kSongsCacheFileName));
    temporaries.clear();
    foundation::setTemporaryFileObserver([](const fs::path& t) {
        std::lock_guard lock(temporariesMutex);
        temporaries.push_back(t);
    });
    rebuild();
    // The rebuild is over and the observer gone, so the list can be read below without the lock.
    foundation::setTemporaryFileObserver(nullptr);
    for (const char* name : {kSongsCacheFileName, kArtistsCacheFileName, kAlbumsCacheFileName}) {
        // A file counts as staged when a temporary was made in the cache folder itself with the
        // final name as part of its own.
        bool staged = false;
        for (const auto& t : temporaries)
            staged |= t.parent_path() == cache && t.filename().string().find(name) != std::string::npos;
        EXPECT_TRUE(staged) << name;
        EXPECT_TRUE(db->mediaDataOfFileName(name)) << name;
    }
    for (const auto& e : fs::directory_iterator(cache))  // no temporary left behind
        EXPECT_NE(e.path().filename().string().front(), '.') << e.path();
}

TEST_F(MediaLibraryDatabaseTest, GoingDownListsAlbumsInTrackOrderPlaylistsInFileOrder) {
    make();
    EXPECT_EQ(db->numberOfSelectedCategories(), 0);
    EXPECT_EQ(db->activeCategory(), 0);
    db->initializeQueryWithCategory(kCategorySongs);
    // The level exists, but without a cache file it has no sections; 27 would mean that a file had
    // been read.
    EXPECT_EQ(db->numberOfActiveItemSections(), 0);  // no cache yet
    rebuild();
    // The rebuild has already reloaded this list, since songs were the only level; calling it
    // again must give the same full list.
    db->initializeQueryWithCategory(kCategorySongs);
    EXPECT_EQ(db->numberOfActiveItemSections(), 27);
    EXPECT_EQ(flat().size(), songs.size());

    db->initializeQueryWithCategory(kCategoryAlbums);
    db->addQueryFilterAtIndexPath(find("Abbey Road"));
    EXPECT_EQ(db->numberOfSelectedCategories(), 2);
    EXPECT_EQ(db->activeCategory(), kCategorySongs);
    // One section of ids in track order. By title "Because" would come first.
    EXPECT_EQ(titles(), (std::vector<std::vector<std::string>>{{"Come Together", "Something", "Because"}}));
    // A song opens nothing, so the stack keeps its two levels.
    db->addQueryFilterAtIndexPath({0, 0});  // nothing below a song
    EXPECT_EQ(db->numberOfSelectedCategories(), 2);

    db->initializeQueryWithCategory(kCategoryPlaylists);
    EXPECT_EQ(db->numberOfSelectedCategories(), 1);
    EXPECT_EQ(titles(), (std::vector<std::vector<std::string>>{{"mix", "road trip"}}));
    db->addQueryFilterAtIndexPath(find("road trip"));
    EXPECT_EQ(titles(), (std::vector<std::vector<std::string>>{{"Check the Rhime", "Because", "Waterloo"}}));
    // Row 2 is the third song of the playlist. The path shows that the id led back to the right
    // file.
    auto song = db->activeItemAtIndexPath(IndexPath{0, 2});
    ASSERT_TRUE(song);
    EXPECT_EQ(std::get<media::MediaItem>(*song).relativePath, "Abba/Waterloo.mp3");

    db->initializeQueryWithCategory(kCategoryArtists);
    // The list shows "Beatles", but the filter is set from the song's full artist name, so the
    // albums are still found.
    db->addQueryFilterAtIndexPath(find("Beatles"));
    EXPECT_EQ(db->activeCategory(), kCategoryAlbums);
    EXPECT_EQ(flat(), (std::vector<std::string>{"Abbey Road"}));
    db->addQueryFilterAtIndexPath(find("Abbey Road"));
    EXPECT_EQ(titles(), (std::vector<std::vector<std::string>>{{"Come Together", "Something", "Because"}}));
}

TEST_F(MediaLibraryDatabaseTest, BackTwiceFromAGenresArtistKeepsTheGenreFilter) {
    make();
    rebuild();
    auto filters = [&] { return db->currentMediaQuery()->filterPredicates(); };
    auto genre = [](const char* g) { return media::MediaPropertyPredicate{media::MediaProperty::Genre, std::string(g)}; };
    db->initializeQueryWithCategory(kCategoryGenres);
    EXPECT_EQ(db->numberOfActiveItemSections(), 1);
    db->addQueryFilterAtIndexPath(find("Pop"));
    EXPECT_EQ(db->activeCategory(), kCategoryArtists);
    // Sections A and T joined; "The" is the artist "The The" after its first article is dropped.
    EXPECT_EQ(flat(), (std::vector<std::string>{"Abba", "The"}));
    db->addQueryFilterAtIndexPath(find("The"));
    EXPECT_EQ(db->activeCategory(), kCategoryAlbums);
    EXPECT_EQ(flat(), (std::vector<std::string>{"Soul Mining"}));
    // The first step leaves the albums level, where no album title filter was set, so none is
    // removed. The second leaves the artists level and drops the artist filter. Nothing removes
    // the genre filter on the way.
    db->removeLastQueryFilter();
    db->removeLastQueryFilter();
    EXPECT_EQ(db->numberOfSelectedCategories(), 1);
    EXPECT_EQ(db->activeCategory(), kCategoryGenres);
    auto f = filters();
    EXPECT_NE(std::find(f.begin(), f.end(), genre("Pop")), f.end());
    EXPECT_FALSE(db->currentMediaQuery()->filterOn(media::MediaProperty::Artist));
    // Another genre replaces the first.
    db->addQueryFilterAtIndexPath(find("Hip-Hop"));
    f = filters();
    // Exactly one genre filter: the new one took the place of "Pop" and was not added beside it.
    EXPECT_EQ(std::count_if(f.begin(), f.end(), [](const auto& p) { return p.property == media::MediaProperty::Genre; }), 1);
    EXPECT_NE(std::find(f.begin(), f.end(), genre("Hip-Hop")), f.end());
    EXPECT_EQ(flat(), (std::vector<std::string>{"Jay", "Tribe Called Quest", "50 Cent"}));  // "#" comes last
}

TEST_F(MediaLibraryDatabaseTest, PositionsOutOfRangeResolveToNothing) {
    make();
    EXPECT_FALSE(db->activeItemAtIndexPath(IndexPath{0, 0}));  // empty stack
    rebuild();
    db->initializeQueryWithCategory(kCategorySongs);
    // No position, then a section and a row just outside either end; with 27 sections, 27 is the
    // first number past the last.
    const std::optional<IndexPath> cases[] = {std::nullopt, IndexPath{-1, 0}, IndexPath{27, 0}, IndexPath{0, 99},
                                              IndexPath{0, -1}};
    for (const auto& c : cases) EXPECT_FALSE(db->activeItemAtIndexPath(c));
    EXPECT_EQ(db->numberOfActiveItemsAtSection(27), 0);
    EXPECT_EQ(db->numberOfActiveItemsAtSection(-1), 0);
    // An entry whose song is gone from the library resolves to nothing.
    IndexPath path = find("Waterloo");
    // The level still holds the entry, as nothing is watching and no rebuild runs. Only the fresh
    // query by id notices that the song is gone.
    fs::remove(folder / "Abba/Waterloo.mp3");
    EXPECT_FALSE(db->activeItemAtIndexPath(path));
    // An unknown category still becomes a level, with its number and no sections.
    db->initializeQueryWithCategory(99);
    EXPECT_EQ(db->activeCategory(), 99);
    EXPECT_EQ(db->numberOfActiveItemSections(), 0);
}

TEST_F(MediaLibraryDatabaseTest, ARefreshRebuildsOnlyWhenAFileIsMissingOrTheLibraryChanged) {
    make();
    struct Case { const char* name; std::function<void()> change; bool forced; int rebuilds; };
    const Case cases[] = {
        {"nothing changed", [] {}, false, 0},
        {"songs file missing", [&] { fs::remove(cache / kSongsCacheFileName); }, false, 1},
        {"artists file missing", [&] { fs::remove(cache / kArtistsCacheFileName); }, false, 1},
        {"albums file missing", [&] { fs::remove(cache / kAlbumsCacheFileName); }, false, 1},
        {"no stored date", [&] { defaults->removeObjectForKey(kMediaLibraryLastUpdateDateKey); }, false, 1},
        {"library changed", [&] {
             // An hour ahead of now, so the library's latest date is sure to move.
             fs::last_write_time(folder / "misc/club.mp3", fs::file_time_type::clock::now() + std::chrono::hours(1));
         }, false, 1},
        {"forced", [] {}, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from current files and a stored date, so only its own change can cause
        // a rebuild; the counter is read after this one.
        rebuild();
        auto stored = defaults->objectForKey(kMediaLibraryLastUpdateDateKey);
        ASSERT_TRUE(stored && stored->asDate());
        EXPECT_EQ(stored->asDate()->secondsSinceReferenceDate, library->lastModifiedDate());
        int before = rebuilds;
        c.change();
        // The case may just have removed this file, and asking for the time of a missing file
        // would throw.
        const auto written = fs::exists(cache / kSongsCacheFileName) ? fs::last_write_time(cache / kSongsCacheFileName)
                                                                      : fs::file_time_type{};
        db->updateDefaultDataForced(c.forced);
        // Even the check of the library's date (a walk of the music folder)
        // is the global queue's: the call itself decides nothing.
        EXPECT_TRUE(db->updatingDefaultData());
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(rebuilds - before, c.rebuilds);
        if (c.rebuilds == 0) {
            EXPECT_EQ(fs::last_write_time(cache / kSongsCacheFileName), written) << "no file is written again";
        }
    }
}

TEST_F(MediaLibraryDatabaseTest, RequestsDuringARebuildCauseExactlyOneMore) {
    std::promise<void> release;
    std::shared_future<void> gate = release.get_future().share();
    // Set before the first request, so the first rebuild stops in the hook until the promise is
    // fulfilled.
    hold = &gate;
    make();
    db->updateDefaultDataForced(true);
    // The count rises just before the hook waits, so from here on a rebuild is under way and
    // cannot finish.
    ASSERT_TRUE(dispatch::runMainQueueUntil([&] { return rebuilds == 1; }, 10));
    // Three requests while one rebuild is held: they merge into a single pending one, which is
    // forced because at least one of them was.
    db->updateDefaultDataForced(true);
    db->updateDefaultDataForced(false);
    db->updateDefaultDataForced(true);
    EXPECT_TRUE(db->needToReupdateDefaultData());
    EXPECT_EQ(rebuilds, 1);
    // The second rebuild must find no gate; `gate` is a local of this test, and the hook should
    // not hold on to it.
    hold = nullptr;
    release.set_value();
    // The count reaches 2 when the second rebuild starts, so the flag is needed as well to know
    // that it has ended.
    ASSERT_TRUE(dispatch::runMainQueueUntil([&] { return rebuilds == 2 && !db->updatingDefaultData(); }, 30));
    settle(0.5);
    EXPECT_EQ(rebuilds, 2);
    EXPECT_FALSE(db->needToReupdateDefaultData());
    EXPECT_FALSE(db->updatingDefaultData());
    // The first rebuild stored no date because a request was waiting, so this one comes from the
    // second.
    EXPECT_TRUE(defaults->objectForKey(kMediaLibraryLastUpdateDateKey));
}

// A forced request that comes while a refresh only checks the date (on the
// global queue) still rebuilds once that check is done.
TEST_F(MediaLibraryDatabaseTest, AForcedRequestDuringAnUpToDateCheckStillRebuilds) {
    make();
    rebuild();
    const int before = rebuilds;
    db->updateDefaultDataForced(false);  // nothing changed: a check only
    // The queue is not drained between the two calls, so the flag is still set and this request
    // becomes the pending one.
    db->updateDefaultDataForced(true);   // the check's answer is still on its way to the main queue
    EXPECT_TRUE(db->needToReupdateDefaultData());
    ASSERT_TRUE(dispatch::runMainQueueUntil([&] { return rebuilds > before && !db->updatingDefaultData(); }, 30));
    settle(0.2);
    // The check does not run the hook, so the one rebuild counted is the forced one.
    EXPECT_EQ(rebuilds - before, 1);
}

TEST_F(MediaLibraryDatabaseTest, TheNoticeComesOnlyAtATopLevelOfArtistsSongsOrAlbums) {
    make();
    rebuild();
    int notices = 0;
    // The observer refers to a local counter, so it must be removed before the test returns.
    int token = foundation::NotificationCenter::defaultCenter().addObserver(
        kMediaLibraryDatabaseActiveDataDidUpdateNotification, [&](const foundation::Notification&) { ++notices; });
    struct Case { std::int64_t category; const char* open; bool posted; };
    const Case cases[] = {
        {kCategoryArtists, nullptr, true}, {kCategorySongs, nullptr, true}, {kCategoryAlbums, nullptr, true},
        {kCategoryPlaylists, nullptr, false}, {kCategoryGenres, nullptr, false},
        {kCategoryAlbums, "Abbey Road", false}, {kCategoryArtists, "Abba", false},
    };
    int added = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.category) + (c.open ? std::string(" > ") + c.open : ""));
        db->initializeQueryWithCategory(c.category);
        // Opening an entry makes the stack two levels deep, and then even artists and albums are
        // not reloaded.
        if (c.open) db->addQueryFilterAtIndexPath(find(c.open));
        auto shown = titles();
        std::int64_t depth = db->numberOfSelectedCategories();
        // A new song, so that a reloaded list shows it.
        fs::copy_file(folder / "Abba/Waterloo.mp3", folder / ("Abba/Waterloo " + std::to_string(++added) + ".mp3"));
        int before = notices;
        rebuild();
        EXPECT_EQ(notices - before, c.posted ? 1 : 0);
        // Without the single-level condition a reload would bring the deeper cases back to 1.
        EXPECT_EQ(db->numberOfSelectedCategories(), depth);
        if (c.posted && c.category == kCategorySongs) {
            // The copies of earlier rounds stay in the folder: songs are the second case, so two
            // files have been added by then.
            EXPECT_EQ(flat().size(), songs.size() + std::size_t(added));
        }
        if (!c.posted) {
            // The library has one more song, yet the level on screen keeps the entries it had.
            EXPECT_EQ(titles(), shown);
        }
    }
    foundation::NotificationCenter::defaultCenter().removeObserver(token);
}

TEST_F(MediaLibraryDatabaseTest, TheLibrarysChangeNoticeAndBecomingActiveAskForARefresh) {
    make(/*watch=*/true);
    rebuild();
    int before = rebuilds;
    fs::copy_file(folder / "misc/club.mp3", folder / "misc/club again.mp3");
    // No request is made here; the library's own notice must lead to the rebuild, so the wait has
    // a limit.
    EXPECT_TRUE(dispatch::runMainQueueUntil([&] { return rebuilds > before && !db->updatingDefaultData(); }, 10));
    db->initializeQueryWithCategory(kCategorySongs);
    EXPECT_EQ(flat().size(), songs.size() + 1);
    // Lets refreshes from late change notices finish, so that the count taken next stands still.
    settle(0.5);
    before = rebuilds;
    // The refresh asked for by this notice is not forced; the missing file is what makes it
    // rebuild.
    fs::remove(cache / kAlbumsCacheFileName);
    foundation::NotificationCenter::defaultCenter().post(kApplicationDidBecomeActiveNotification);
    EXPECT_TRUE(db->updatingDefaultData());  // cleared on the main queue, not drained yet
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(rebuilds, before + 1);
}

}  // namespace
}  // namespace nw::audiolib::medialib
