// The track list's records and rows: service objects mapped key by key, the
// keyword filter, the loading and error rows, paging and id look-ups.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "audiolib/TrackRecordMapper.h"

namespace nw::audiolib {
namespace {

using nlohmann::json;
using trackrecord::text;

// Checks how service objects become flat records and how TrackList turns records into rows.
// Records are made by fromServiceTrack and read back through text and integer. A list is filled
// whole by setLocalTracks or page by page by addServiceTracks, and its row count may include one
// extra row for loading or an error. That row depends on whether more can be requested, on
// canAccessSoundCloud and on the category, so the tests set these up before they count.
TEST(TrackRecordMapper, ServiceObjectsMapToTheRecordTexts) {
    // Durations are cut to whole seconds, not rounded: 3599999 ms is 3599 s, or 59:59, where
    // rounding would give 60:00. Minutes do not roll over into hours, so 4503 s is 75 * 60 + 3, or
    // 75:03.
    struct Case {
        const char* what;
        json track;
        const char* key;
        const char* expected;
    } cases[] = {
        {"just under an hour", {{"duration", 3599999}}, "duration_string", "59:59"},
        {"minutes go past 60", {{"duration", 4503000}}, "duration_string", "75:03"},
        {"a text duration", {{"duration", "4503000"}}, "duration_string", "0:00"},
        {"no duration", json::object(), "duration_string", "0:00"},
        {"a text duration counts 0", {{"duration", "12"}}, "duration", "0"},
        {"date and time", {{"created_at", "2013/03/23 14:58:27 +0000"}}, "date", "2013/03/23"},
        {"no blank", {{"created_at", "2013/03/23"}}, "date", ""},
        {"not streamable", {{"streamable", false}, {"stream_url", "https://a/s"}}, "stream_url", "(invalid)"},
        {"streamable as a text", {{"streamable", "true"}, {"stream_url", "https://a/s"}}, "stream_url", "(invalid)"},
        {"streamable", {{"streamable", true}, {"stream_url", "https://a/s"}}, "stream_url", "https://a/s"},
        {"not downloadable", {{"downloadable", 0}, {"download_url", "https://a/d"}}, "download_url", "(invalid)"},
        {"downloadable", {{"downloadable", 1}, {"download_url", "https://a/d"}}, "download_url", "https://a/d"},
        {"a null user", {{"user", nullptr}}, "uploader", ""},
        {"a null user's avatar", {{"user", nullptr}}, "avatar_url", ""},
        {"a user", {{"user", {{"username", "ann"}, {"avatar_url", "https://a/v"}}}}, "uploader", "ann"},
        {"a user's avatar", {{"user", {{"username", "ann"}, {"avatar_url", "https://a/v"}}}}, "avatar_url", "https://a/v"},
        {"a numeric id", {{"id", 123456789012LL}}, "id", "123456789012"},
        {"favourites", {{"favoritings_count", 7}}, "favorite_count", "7"},
        {"format", {{"original_format", "wav"}}, "format", "wav"},
        {"a list is no text", {{"title", json::array({1, 2})}}, "title", ""},
        {"a null title", {{"title", nullptr}}, "title", ""},
    };
    // The flag cases show which values count as on: true and 1 do, while false, 0 and the text
    // "true" put "(invalid)" in place of the address.
    for (const auto& c : cases) {
        const TrackRecord r = trackrecord::fromServiceTrack(c.track);
        EXPECT_EQ(text(r, c.key), c.expected) << c.what;
    }
    // Every key of a service record is there, even for an empty object.
    const TrackRecord empty = trackrecord::fromServiceTrack(json::object());
    for (const char* key : {"title", "uploader", "genre", "duration", "duration_string", "playback_count",
                            "favorite_count", "download_count", "date", "tag_list", "stream_url", "download_url",
                            "sharing", "id", "waveform_url", "format", "permalink_url", "artwork_url", "avatar_url"})
        EXPECT_EQ(empty.count(key), 1u) << key;
    // Together with the loop above this shows that the 19 names are the whole record. The
    // information form refuses a service record that lacks some of them, so a key without a value
    // has to stay in as an empty text.
    EXPECT_EQ(empty.size(), 19u);
}

TrackRecord local(std::int64_t id, const char* title) {
    TrackRecord r;
    r["id"] = plist::Value(static_cast<long long>(id));
    r["title"] = plist::Value(std::string(title));
    return r;
}

std::vector<std::string> titles(const TrackList& list) {
    std::vector<std::string> out;
    for (const auto& r : list.records()) out.push_back(text(r, "title"));
    return out;
}

// The keyword may stand anywhere in the title but has to be in one piece: "LIVE" is found inside
// "olive", while "lie" is not found in "Live at home".
TEST(TrackRecordMapper, TheKeywordKeepsTitlesThatHoldItIgnoringCase) {
    const std::vector<TrackRecord> tracks = {local(1, "Live at home"), local(2, "olive"), local(3, "Lie")};
    struct Case {
        const char* keyword;
        std::vector<std::string> kept;
    } cases[] = {
        {"LIVE", {"Live at home", "olive"}},
        {"", {"Live at home", "olive", "Lie"}},
        {"lie", {"Lie"}},
        {"zzz", {}},
    };
    TrackList list;
    // One list serves every case, so setLocalTracks has to replace the records of the last case
    // and not add to them.
    for (const auto& c : cases) {
        list.setLocalTracks(tracks, c.keyword);
        EXPECT_EQ(titles(list), c.kept) << c.keyword;
        EXPECT_FALSE(list.trackRequestable());
        EXPECT_EQ(list.rowCount(0), static_cast<std::int64_t>(c.kept.size())) << "no loading row in a local list";
    }
}

// Titles start again at t0 on every page, so only the ids, counted up from firstID, tell pages
// apart.
json page(int count, int firstID) {
    json p = json::array();
    for (int i = 0; i < count; ++i) p.push_back({{"id", firstID + i}, {"title", "t" + std::to_string(i)}});
    return p;
}

TEST(TrackRecordMapper, AClearShowsTheLoadingRowAndPagesAddToIt) {
    TrackList list;
    list.canAccessSoundCloud = true;
    list.setLocalTracks({local(5, "a")}, "");
    list.setSelectedRowIndex(0);
    // The clear has to drop the record and the selection made just above, and it also makes the
    // list requestable again, which brings up the one loading row.
    list.clearAllTracks();
    EXPECT_EQ(list.rowCount(4), 1);
    EXPECT_EQ(list.rowKind(0), RowKind::Loading);
    EXPECT_EQ(list.selectedTrackInfo(), nullptr);

    // Set by hand so that the check below can show that an arriving page ends the request.
    list.requestingTracks = true;
    const auto rows = list.addServiceTracks(page(25, 100), true);
    EXPECT_EQ(rows.size(), 25u);
    EXPECT_EQ(rows.back(), 24);
    EXPECT_FALSE(list.requestingTracks);
    EXPECT_EQ(list.rowCount(4), 26);
    // The 25 records hold rows 0 to 24, so the loading row is at index 25.
    EXPECT_EQ(list.rowKind(25), RowKind::Loading);
    // The next page's rows follow on.
    const auto next = list.addServiceTracks(page(3, 200), false);
    // The new records start at 25, the place the loading row had. No further page is announced, so
    // 25 + 3 = 28 rows are left without an extra one.
    EXPECT_EQ(next, (std::vector<std::int64_t>{25, 26, 27}));
    EXPECT_EQ(list.rowCount(4), 28);

    TrackList last;
    last.canAccessSoundCloud = true;
    last.clearAllTracks();
    // The same number of records as the first page above, but without a loading row: the flag
    // decides and not the length of the page.
    last.addServiceTracks(page(25, 1), false);
    EXPECT_EQ(last.rowCount(4), 25);

    // Objects that are not dictionaries are skipped; a page that is not a list adds nothing.
    TrackList mixed;
    mixed.clearAllTracks();
    EXPECT_EQ(mixed.addServiceTracks(json::array({json::object({{"id", 1}}), 5, "x", nullptr}), false).size(), 1u);
    // The page is an object and not a list, so even its true flag must be ignored and the list
    // stays unrequestable.
    EXPECT_TRUE(mixed.addServiceTracks(json::object(), true).empty());
    EXPECT_FALSE(mixed.trackRequestable());
}

TEST(TrackRecordMapper, UnreachableServiceAndStopsChooseTheLastRow) {
    TrackList list;
    list.clearAllTracks();
    // The clear left the list requestable, and passing true switches that off. Access was never
    // turned on, so the extra row is the error row.
    list.stopRequesting(true);
    EXPECT_EQ(list.rowCount(4), 1) << "nothing to request and unreachable: the error row";
    EXPECT_EQ(list.rowKind(0), RowKind::Error);
    EXPECT_EQ(list.rowCount(0), 0) << "a local category has no error row";

    TrackList failed;
    failed.canAccessSoundCloud = true;
    failed.clearAllTracks();
    failed.addServiceTracks(page(25, 1), true);
    failed.requestingTracks = true;
    // With false only the running request ends. The list still has records and stays requestable,
    // so the count is 25 + 1; passing true afterwards takes the extra row away.
    failed.stopRequesting(false);
    EXPECT_FALSE(failed.requestingTracks);
    EXPECT_EQ(failed.rowCount(4), 26) << "a failed page keeps the loading row";
    failed.stopRequesting(true);
    EXPECT_EQ(failed.rowCount(4), 25);

    TrackList empty;
    empty.clearAllTracks();
    // The same false on a list without records does switch requesting off.
    empty.stopRequesting(false);
    EXPECT_FALSE(empty.trackRequestable()) << "an empty list drops the loading row";
}

TEST(TrackRecordMapper, IdsAreFoundAsIntegersFirstMatchFirst) {
    TrackList list;
    list.canAccessSoundCloud = true;
    list.clearAllTracks();
    list.addServiceTracks(json::array({{{"id", 7}}, {{"id", "8"}}, {{"id", 8}}, {{"id", 0}}}), false);
    // Id 8 is there twice, as a text in row 1 and as a number in row 2, and the earlier row wins.
    // Id 0 is found like any other, so a caller has to test the row for -1 and not the id for 0.
    struct Case {
        std::int64_t id, row;
    } cases[] = {{-1, -1}, {7, 0}, {8, 1}, {0, 3}, {9, -1}};
    for (const auto& c : cases) EXPECT_EQ(list.rowIndexOfTrackOfID(c.id), c.row) << c.id;

    list.setSelectedRowIndex(1);
    EXPECT_EQ(list.selectedTrackID(), 8);
    // The four records hold rows 0 to 3, so row 4 is the first one past them; the tap is refused
    // and the selection stays.
    EXPECT_FALSE(list.tapRow(4)) << "past the records";
    EXPECT_EQ(list.selectedRowIndex(), 1);
    EXPECT_TRUE(list.tapRow(3));
    EXPECT_EQ(list.selectedTrackID(), 0);
}

// The file database keeps ids as text and lengths as integers; the service's
// records have integer lengths. Every reader of a record's integer goes here.
TEST(TrackRecordMapper, IntegersAreReadFromNumbersAndFromTheLeadingDigitsOfTexts) {
    const TrackRecord record{{"int", plist::Value(static_cast<long long>(2000))},
                             {"real", plist::Value(3.9)},
                             {"yes", plist::Value(true)},
                             {"text", plist::Value("17")},
                             {"negative", plist::Value("-4")},
                             {"digitsFirst", plist::Value("12 s")},
                             {"words", plist::Value("abc")},
                             {"empty", plist::Value("")},
                             {"array", plist::Value(plist::Array{})}};
    const std::pair<const char*, std::int64_t> cases[] = {
        {"int", 2000}, {"real", 3},  {"yes", 1},   {"text", 17},   {"negative", -4},
        {"digitsFirst", 12}, {"words", 0}, {"empty", 0}, {"array", 0}, {"missing", 0}};
    // A real is cut off and not rounded, 3.9 to 3, and "12 s" is read up to the blank. Words,
    // empty texts, arrays and missing keys all give 0, so a caller cannot tell them from a stored
    // 0.
    for (const auto& [key, want] : cases) EXPECT_EQ(trackrecord::integer(record, key), want) << key;
}

TEST(TrackRecordMapper, PlayableDownloadableAndPublicFollowTheCategory) {
    TrackList list;
    list.canAccessSoundCloud = true;
    list.clearAllTracks();
    EXPECT_FALSE(list.isSelectedTrackPlayable(0)) << "empty";
    list.addServiceTracks(json::array({{{"streamable", true}, {"stream_url", "http://s"}, {"downloadable", false},
                                        {"download_url", "http://d"}, {"sharing", "public"}}}),
                          false);
    // No row has been selected by hand: once the page is in, its first record counts as the
    // selected one.
    EXPECT_TRUE(list.isSelectedTrackPlayable(4));
    // The object does carry an address, but its flag is off, so the mapper has put "(invalid)" in
    // the record.
    EXPECT_FALSE(list.isSelectedTrackDownloadable(4));
    EXPECT_TRUE(list.isSelectedTrackPublic(4));
    // The same public record does not count as public in local category 0.
    EXPECT_FALSE(list.isSelectedTrackPublic(0));
    EXPECT_FALSE(list.isSelectedTrackDownloadable(1));
    // Both places are replaced, the one after the question mark too, so the change is not limited
    // to the file name.
    EXPECT_EQ(trackrecord::largeArtworkURL("https://i/a-large.jpg?x=large.jpg"), "https://i/a-t300x300.jpg?x=t300x300.jpg");
}

}  // namespace
}  // namespace nw::audiolib
