// The track information form's rules without widgets: rows, editing and the
// done button per type, the record shown (a local record without a date
// included), the values handed back, the text cleaning (against python's
// unicodedata), the row frames per device and the keyboard's room.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <set>
#include <string>

#include "audiolib/TrackInfoForm.h"
#include "audiolib/TrackRecordMapper.h"
#include "audiolib/tests/support/TrackInfoRecords.h"
#include "platform/testing/Process.h"

namespace nw::audiolib {
namespace {

using namespace trackinfo;

// Checks the form's rules as plain values. Free functions say which rows, buttons, frames and
// keyboard room a type and device get, while TrackInfoForm takes a record, holds its texts and
// hands back the edited values. Most checks are tables of cases walked by one loop, with the case
// named in the failure message. The helper here asks a yes or no question about every row number
// below kRowCount and collects the yeses, so a failed comparison prints the rows themselves.
std::set<int> rowsWhere(std::int32_t type, bool (*pred)(std::int32_t, int)) {
    std::set<int> out;
    for (int row = 0; row < kRowCount; ++row)
        if (pred(type, row)) out.insert(row);
    return out;
}

TEST(TrackInfoForm, RowsEditingAndButtonsPerType) {
    // Written out instead of counted up to kRowCount, so a further row shown in types 2 and 3
    // fails here until it is entered.
    const std::set<int> all{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const std::set<int> upload{kTitle, kGenre, kTags, kDownloadable, kSharing};
    struct Case {
        std::int32_t type;
        std::set<int> shown, editable;
        const char* done;
        bool cancel;
    } cases[] = {
        {0, upload, upload, "Upload", true},
        {1, {kTitle}, {kTitle}, "Save", true},
        {2, all, upload, "Save", true},
        {3, all, {}, "Close", false},
        {4, {}, {}, "", false},
        {-1, {}, {}, "", false},
    };
    // Types 4 and -1 lie on either side of the known range and must give no rows, an empty button
    // title and no cancel button. Type 3 shows all 13 rows but lets none be edited, so it has
    // nothing to cancel and only closes.
    for (const Case& c : cases) {
        EXPECT_EQ(rowsWhere(c.type, isRowShown), c.shown) << c.type;
        EXPECT_EQ(rowsWhere(c.type, isRowEditable), c.editable) << c.type;
        EXPECT_EQ(doneButtonTitle(c.type), c.done) << c.type;
        EXPECT_EQ(cancelButtonShown(c.type), c.cancel) << c.type;
    }
    // The rows' labels and keys, as the form shows and fills them.
    const char* labels[] = {"Title",     "Uploaded by", "Genre",     "Duration", "Uploaded on", "Tags",   "Downloadable",
                            "Playbacks", "Favorites",   "Downloads", "Sharing",  "URL",         "Artwork"};
    // The position in both arrays is the row number. Row 6 is labelled Downloadable but is filled
    // from download_url, so the switch follows the address in the record and not a flag of its
    // own.
    const char* keys[] = {"title",          "uploader",       "genre",          "duration_string", "date",
                          "tag_list",       "download_url",   "playback_count", "favorite_count",  "download_count",
                          "sharing",        "permalink_url",  "artwork_hd"};
    for (int row = 0; row < kRowCount; ++row) {
        EXPECT_STREQ(rows()[static_cast<std::size_t>(row)].label, labels[row]);
        EXPECT_STREQ(rows()[static_cast<std::size_t>(row)].key, keys[row]);
    }
}

TEST(TrackInfoForm, AServiceRecordFillsEveryRowAndComesBackEdited) {
    TrackInfoForm form;
    const TrackRecord record = fixtures::serviceTrackRecord();
    ASSERT_TRUE(form.updateTrackInfo(&record));
    EXPECT_EQ(form.trackID(), 4711);
    // The expected texts are the mapper's: 200000 ms is 200 s, or 3 minutes and 20 seconds, and
    // the date is the part of created_at before the blank.
    struct Row {
        int row;
        const char* text;
    } rows[] = {{kTitle, "Live at home"}, {kUploader, "ann"},    {kGenre, "Jazz"},     {kDuration, "3:20"},
                {kDate, "2013/03/23"},    {kTags, "sax night"},  {kPlaybacks, "1234"}, {kFavorites, "56"},
                {kDownloads, "7"},        {kURL, "https://soundcloud.example/ann/live-at-home"}};
    for (const Row& r : rows) EXPECT_EQ(form.text(r.row), r.text) << r.row;
    EXPECT_TRUE(form.downloadable());
    // Index 1 is public and 0 is private, as the edited values below confirm.
    EXPECT_EQ(form.sharingIndex(), 1);

    // Edited in type 2 it comes back as typed; in type 1 only the title is
    // part of the form, so the hidden genre and tags give "".
    struct Expect {
        std::int32_t type;
        const char *title, *genre, *tags;
    } expects[] = {{2, "Live again", "Blues", "a b"}, {0, "Live again", "Blues", "a b"}, {1, "Live again", "", ""},
                   {3, "Live again", "Blues", "a b"}};
    form.setText(kTitle, "Live again");
    form.setText(kGenre, "Blues");
    form.setText(kTags, "a b");
    form.setDownloadable(false);
    form.setSharingIndex(0);
    // The edits are made once and only the type changes in the loop. Type 3 comes after type 1 and
    // still gives "Blues", so a type that hides a row must not erase its text, only leave it out
    // of the result.
    for (const Expect& e : expects) {
        form.setType(e.type);
        const plist::Dictionary edited = form.editedInfo();
        // The five keys are there in every type. A hidden genre gives an empty text, not a missing
        // key, and the switch and the sharing come back even in type 1, which has no rows for
        // them.
        EXPECT_EQ(edited.size(), 5u);
        EXPECT_EQ(edited.at("title"), plist::Value(e.title)) << e.type;
        EXPECT_EQ(edited.at("genre"), plist::Value(e.genre)) << e.type;
        EXPECT_EQ(edited.at("tag_list"), plist::Value(e.tags)) << e.type;
        EXPECT_EQ(edited.at("downloadable"), plist::Value(false)) << e.type;
        EXPECT_EQ(edited.at("sharing"), plist::Value("private")) << e.type;
    }
    // An address the app cannot use leaves the switch off; anything but
    // "public" is private.
    TrackRecord invalid = record;
    // The mapper writes this text in place of the address when the service's flag is off.
    invalid["download_url"] = "(invalid)";
    // Capitals show that the comparison with "public" minds case.
    invalid["sharing"] = "PUBLIC";
    ASSERT_TRUE(form.updateTrackInfo(&invalid));
    EXPECT_FALSE(form.downloadable());
    EXPECT_EQ(form.editedInfo().at("sharing"), plist::Value("private"));
    EXPECT_EQ(form.editedInfo().at("downloadable"), plist::Value(false));
}

TEST(TrackInfoForm, ALocalRecordWithoutADateReplacesThePreviousTrack) {
    TrackInfoForm form;
    form.setType(kTrackInfoTypeUpload);
    const TrackRecord first = fixtures::localTrackRecord("7", "Old take", true);
    ASSERT_TRUE(form.updateTrackInfo(&first));
    EXPECT_EQ(form.trackID(), 7);
    EXPECT_EQ(form.text(kDate), "2026/12/29");

    const TrackRecord undated = fixtures::localTrackRecord("8", "New take", false);
    // Pins the size of the fixture at id, file_name, title, duration, duration_string and
    // category. A seventh entry could turn this into a different case without notice.
    ASSERT_EQ(undated.size(), 6u);
    ASSERT_TRUE(form.updateTrackInfo(&undated));
    EXPECT_EQ(form.trackID(), 8);
    EXPECT_EQ(form.text(kTitle), "New take");
    // The date of the first track, 2026/12/29, must not survive just because the new record has no
    // date entry to write over it.
    EXPECT_EQ(form.text(kDate), "");
    EXPECT_EQ(form.text(kDuration), "0:02");
    EXPECT_EQ(form.editedInfo().at("title"), plist::Value("New take"));

    // A service record takes every row: after it, a local record leaves none
    // of its values behind.
    const TrackRecord service = fixtures::serviceTrackRecord();
    // The undated record is already shown, so the service record has to come in between: it fills
    // the rows that the local one has no keys for, and the second update must empty them again.
    ASSERT_TRUE(form.updateTrackInfo(&service));
    ASSERT_TRUE(form.updateTrackInfo(&undated));
    for (int row : {kUploader, kGenre, kDate, kTags, kPlaybacks, kFavorites, kDownloads, kURL})
        EXPECT_EQ(form.text(row), "") << row;
    EXPECT_FALSE(form.downloadable());
    EXPECT_EQ(form.sharingIndex(), 0);

    // A short service record is refused and nothing changes; none clears all.
    TrackRecord shortService = service;
    // Neither of these two keys fills a row of the form, so the refusal comes from the record
    // being incomplete and not from a row without a value. The mapper makes 19 entries, and 19 - 2
    // leaves 17.
    shortService.erase("format");
    shortService.erase("waveform_url");
    ASSERT_EQ(shortService.size(), 17u);
    EXPECT_FALSE(form.updateTrackInfo(&shortService));
    // The local record from before still shows: a refused update must not clear or half fill the
    // form.
    EXPECT_EQ(form.trackID(), 8);
    EXPECT_EQ(form.text(kTitle), "New take");
    // A null record counts as a success, unlike the short one, and empties the form down to track
    // id 0.
    EXPECT_TRUE(form.updateTrackInfo(nullptr));
    EXPECT_EQ(form.trackID(), 0);
    EXPECT_EQ(form.text(kTitle), "");
}

TEST(TrackInfoForm, ArtworkComesFromTheLargeImageFirst) {
    TrackInfoForm form;
    TrackRecord r = fixtures::serviceTrackRecord();
    // The two pictures differ in length and content, so the bytes show which one was taken. They
    // come on top of the 19 mapped entries, so the form has to accept a record that is larger than
    // a plain service record.
    const plist::Data small{1, 2, 3}, large{4, 5};
    r["artwork"] = small;
    ASSERT_TRUE(form.updateTrackInfo(&r));
    EXPECT_EQ(form.artworkKey(), "artwork");
    EXPECT_EQ(form.artworkBytes(), small);
    // The small picture is still in the record, so this checks the order of preference and not
    // just which one is there.
    r["artwork_hd"] = large;
    ASSERT_TRUE(form.updateTrackInfo(&r));
    EXPECT_EQ(form.artworkKey(), "artwork_hd");
    EXPECT_EQ(form.artworkBytes(), large);
    r.erase("artwork_hd");
    // A text under a picture key does not count as a picture. The key must become empty, which
    // also shows that the large image of the last update is not kept.
    r["artwork"] = "https://not/an/image";  // no picture
    ASSERT_TRUE(form.updateTrackInfo(&r));
    EXPECT_EQ(form.artworkKey(), "");
}

TEST(TrackInfoForm, CleaningTurnsLineBreaksAndOtherControlsIntoSpaces) {
    // Each control becomes its own space and runs are not merged, so a carriage return with a line
    // feed gives two. The no-break literal is split because the b of "break" would otherwise be
    // read as one more hex digit of the escape before it.
    struct Case {
        const char *in, *out;
    } cases[] = {
        {"Live\nat home", "Live at home"},
        {"a\r\nb", "a  b"},
        {"tab\there", "tab here"},
        {"no\xC2\xA0" "break", "no break"},            // U+00A0
        {"line\xE2\x80\xA8sep", "line sep"},           // U+2028
        {"zero\xE2\x80\x8Bwidth", "zero width"},       // U+200B, a format character
        {"Caf\xC3\xA9 e\xCC\x81!", "Caf\xC3\xA9 e\xCC\x81!"},  // letters, a combining mark, punctuation
        {"\xF0\x9F\x8E\xB7 $5 + 2", "\xF0\x9F\x8E\xB7 $5 + 2"},  // symbols, one outside the BMP
        {"\xF3\xA0\x80\x81x", "  x"},                  // U+E0001, a format character: two UTF-16 units
        {"", ""},
    };
    // Beyond U+FFFF a replaced character gives one space per UTF-16 unit, so U+E0001 turns into
    // two, while a symbol from the same range stays whole.
    for (const Case& c : cases) EXPECT_EQ(cleanedText(c.in), c.out) << c.in;
}

// Every assigned character below U+3000 cleaned here and by python's own
// character classes (letters, marks, numbers, punctuation, symbols stay).
TEST(TrackInfoForm, CleaningAgreesWithPythonsCharacterClasses) {
    NW_REQUIRE_PYTHON("unicodedata");
    // The range starts at 1 because a zero byte separates the two texts in the output. Surrogates
    // are left out since UTF-8 cannot encode them, and unassigned code points since Unicode tables
    // of different age may disagree on them. Below U+3000 each character is one UTF-16 unit, so
    // one space per character is right on both sides.
    const char* script = R"(
import sys, unicodedata
chars = [chr(c) for c in range(1, 0x3000)
         if not 0xD800 <= c <= 0xDFFF and unicodedata.category(chr(c)) != 'Cn']
text = ''.join(chars)
clean = ''.join(ch if unicodedata.category(ch)[0] in 'LMNPS' else ' ' for ch in text)
sys.stdout.buffer.write(text.encode('utf-8') + b'\0' + clean.encode('utf-8'))
)";
    const testing::ProcessResult r = testing::runPython(script);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto nul = r.out.find('\0');
    ASSERT_NE(nul, std::string::npos);
    const std::string text = r.out.substr(0, nul), expected = r.out.substr(nul + 1);
    // Keeps the comparison from passing on an almost empty text.
    ASSERT_GT(text.size(), 10000u);
    const std::string got = cleanedText(text);
    // Equal sizes let the loop below index both texts under one bound, so this has to be an
    // ASSERT.
    ASSERT_EQ(got.size(), expected.size());
    // Report the first character that differs, not the whole text.
    std::size_t at = 0;
    while (at < got.size() && got[at] == expected[at]) ++at;
    EXPECT_EQ(at, got.size()) << "first difference at byte " << at << " of the text";
}

TEST(TrackInfoForm, RowsStackTenApartAndCloseTheGapsOfHiddenRows) {
    // Only the rows listed in a case have their frames compared; the loop over all rows further
    // down checks the others for being shown or hidden.
    struct Place {
        int row;
        TrackInfoRect label, control;
    };
    // Without portrait, rows are 30 high and 10 apart. An upload shows five, at 0, 40, 80, 120 and
    // 160, so its content ends at 160 + 30 = 190 and hidden rows leave no gap. The switch is 31
    // high, yet the next row still starts 40 below it. The artwork stands beside the rows, its
    // right edge on that of the text fields (332 + 128 = 120 + 340), and adds no height.
    struct Case {
        const char* what;
        std::int32_t type;
        TrackInfoDevice device;
        bool portrait;
        int pageWidth;
        std::vector<Place> places;
        std::set<int> labelsHidden;
        int contentHeight;
    } cases[] = {
        {"upload, tablet",
         0,
         TrackInfoDevice::Tablet,
         false,
         480,
         {{kTitle, {10, 0, 100, 30}, {120, 0, 340, 30}},
          {kGenre, {10, 40, 100, 30}, {120, 40, 340, 30}},
          {kTags, {10, 80, 100, 30}, {120, 80, 340, 30}},
          {kDownloadable, {10, 120, 100, 30}, {120, 120, 51, 31}},
          {kSharing, {10, 160, 100, 30}, {120, 160, 160, 30}}},
         {},
         190},
        {"rename, tablet", 1, TrackInfoDevice::Tablet, false, 480, {{kTitle, {10, 0, 100, 30}, {120, 0, 340, 30}}}, {}, 30},
        {"edit, tablet",
         2,
         TrackInfoDevice::Tablet,
         false,
         480,
         {{kTitle, {10, 0, 100, 30}, {120, 0, 340, 30}},
          {kDuration, {10, 120, 100, 30}, {120, 120, 80, 30}},
          {kDate, {10, 160, 100, 30}, {120, 160, 120, 30}},
          {kDownloadable, {10, 240, 100, 30}, {120, 240, 51, 31}},
          {kSharing, {10, 400, 100, 30}, {120, 400, 160, 30}},
          {kURL, {10, 440, 100, 30}, {120, 440, 340, 30}},
          {kArtwork, {}, {332, 240, 128, 128}}},
         {kArtwork},
         470},
        {"view, 568-point phone in landscape",
         3,
         TrackInfoDevice::Phone,
         false,
         568,
         {{kTitle, {10, 0, 100, 30}, {120, 0, 430, 30}}, {kArtwork, {}, {422, 240, 128, 128}}},
         {kArtwork},
         470},
        {"view, short phone in landscape",
         3,
         TrackInfoDevice::ShortPhone,
         false,
         480,
         {{kUploader, {10, 40, 100, 30}, {120, 40, 340, 30}}},
         {kArtwork},
         470},
        {"edit, phone in portrait",
         2,
         TrackInfoDevice::Phone,
         true,
         320,
         {{kTitle, {10, 0, 100, 30}, {10, 30, 300, 30}},
          {kUploader, {10, 70, 100, 30}, {10, 100, 300, 30}},
          {kGenre, {10, 140, 100, 30}, {10, 170, 300, 30}},
          {kDuration, {10, 210, 100, 30}, {230, 210, 80, 30}},
          {kDate, {10, 250, 100, 30}, {190, 250, 120, 30}},
          {kTags, {10, 290, 100, 30}, {10, 320, 300, 30}},
          {kDownloadable, {10, 360, 100, 30}, {259, 360, 51, 31}},
          {kSharing, {10, 520, 100, 30}, {150, 520, 160, 30}},
          {kURL, {10, 560, 100, 30}, {10, 590, 300, 30}},
          {kArtwork, {10, 630, 100, 30}, {182, 630, 128, 128}}},
         {},
         758},
        {"upload, phone in portrait",
         0,
         TrackInfoDevice::Phone,
         true,
         320,
         {{kGenre, {10, 70, 100, 30}, {10, 100, 300, 30}}, {kSharing, {10, 250, 100, 30}, {150, 250, 160, 30}}},
         {},
         280},
    };
    // In portrait a text field goes under its label, so such a row takes 30 + 30 + 10 = 70, while
    // duration, date, the switch and sharing stay on the label's line and take 40. In the edit
    // case the title at 0 puts the uploader at 70, and the duration at 210 puts the date at 250.
    // The artwork is then a row of its own, and 630 + 128 gives the 758.
    for (const Case& c : cases) {
        const TrackInfoLayout l = layout(c.type, c.device, c.portrait, c.pageWidth);
        for (const Place& p : c.places) {
            const TrackInfoRowFrame& f = l.rows[static_cast<std::size_t>(p.row)];
            EXPECT_TRUE(f.controlShown) << c.what << " row " << p.row;
            EXPECT_EQ(f.control, p.control) << c.what << " row " << p.row;
            EXPECT_EQ(f.labelShown, !c.labelsHidden.contains(p.row)) << c.what << " row " << p.row;
            // A hidden label has no frame to compare, so the artwork's empty label rectangles in
            // the table are skipped unless the page is in portrait.
            if (f.labelShown) {
                EXPECT_EQ(f.label, p.label) << c.what << " row " << p.row;
            }
            // The flag follows the orientation, not the row: the duration row in portrait reports
            // it even though its label and control share one line.
            EXPECT_EQ(f.labelAbove, c.portrait) << c.what << " row " << p.row;
        }
        for (int row = 0; row < kRowCount; ++row) {
            const bool shown = isRowShown(c.type, row);
            EXPECT_EQ(l.rows[static_cast<std::size_t>(row)].controlShown, shown) << c.what << " row " << row;
        }
        EXPECT_EQ(l.contentHeight, c.contentHeight) << c.what;
        EXPECT_EQ(l.contentWidth, c.pageWidth) << c.what;
    }
    // The pop-over's size: the content plus the bar plus 50 (tablet) or 40.
    EXPECT_EQ(contentSize(layout(0, TrackInfoDevice::Tablet, false, 480), TrackInfoDevice::Tablet),
              (TrackInfoRect{0, 0, 480, 190 + 44 + 50}));
    // A rename in portrait is one label over one field, 60 high, which gives 60 + 44 + 40 = 144.
    EXPECT_EQ(contentSize(layout(1, TrackInfoDevice::Phone, true, 320), TrackInfoDevice::Phone),
              (TrackInfoRect{0, 0, 320, 60 + 44 + 40}));
}

// On a phone the shown height is page minus area top minus keyboard, 524 - 20 - 216 = 288, and the
// hidden height is page minus 40, here 484. A tablet keeps 510 whatever the page height and
// changes only the flag, which turns false above a keyboard of 406: 406 itself still scrolls, 407
// does not.
TEST(TrackInfoForm, TheKeyboardShrinksAPhonesAreaAndStopsATabletsScrolling) {
    struct Case {
        const char* what;
        TrackInfoDevice device;
        int pageHeight, areaTop, keyboard;
        KeyboardAvoidance shown, hidden;
    } cases[] = {
        {"phone", TrackInfoDevice::Phone, 524, 20, 216, {288, true}, {484, true}},
        {"short phone", TrackInfoDevice::ShortPhone, 276, 20, 162, {94, true}, {236, true}},
        {"tablet, a low keyboard", TrackInfoDevice::Tablet, 560, 25, 264, {510, true}, {510, true}},
        {"tablet, exactly 406", TrackInfoDevice::Tablet, 560, 25, 406, {510, true}, {510, true}},
        {"tablet, a tall keyboard", TrackInfoDevice::Tablet, 560, 25, 407, {510, false}, {510, true}},
        {"tablet, any page height", TrackInfoDevice::Tablet, 700, 25, 500, {510, false}, {510, true}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(keyboardDidShow(c.device, c.pageHeight, c.areaTop, c.keyboard), c.shown) << c.what;
        // Hiding is worked out from the page height alone, so it needs no memory of the keyboard
        // shown before.
        EXPECT_EQ(keyboardDidHide(c.device, c.pageHeight), c.hidden) << c.what;
    }
}

}  // namespace
}  // namespace nw::audiolib
