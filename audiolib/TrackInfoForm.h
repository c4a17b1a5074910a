// The track information form without widgets: which of its thirteen rows each
// form type shows and lets the user edit, the done button's title, what a
// track record fills in, the edited values to send, the rows' frames per
// device and orientation, and how the scroll area makes room for a keyboard.
// The widget (views/AudioLibraryTrackInfoViewController) draws what this
// decides. Types: 0 upload a local track, 1 rename a local track, 2 edit one
// of the user's service tracks, 3 view another user's service track.
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "audiolib/TrackRecordMapper.h"
#include "platform/foundation/PropertyList.h"

namespace nw::audiolib {

inline constexpr std::int32_t kTrackInfoTypeUpload = 0;
inline constexpr std::int32_t kTrackInfoTypeRename = 1;
inline constexpr std::int32_t kTrackInfoTypeEdit = 2;
inline constexpr std::int32_t kTrackInfoTypeView = 3;

enum class TrackInfoControl { TextField, ReadOnlyText, Switch, Sharing, Link, Artwork };

// One row: its label, its control and the record key that fills it.
struct TrackInfoRowSpec {
    const char* label;
    TrackInfoControl control;
    const char* key;
    bool wide;  // a wide field (or the link) that goes below its label on a phone in portrait
};

namespace trackinfo {

inline constexpr int kRowCount = 13;
enum Row : int {
    kTitle = 0,
    kUploader = 1,
    kGenre = 2,
    kDuration = 3,
    kDate = 4,
    kTags = 5,
    kDownloadable = 6,
    kPlaybacks = 7,
    kFavorites = 8,
    kDownloads = 9,
    kSharing = 10,
    kURL = 11,
    kArtwork = 12,
};
// The number a row's label and control are found by.
inline constexpr int kLabelTagBase = 100400;
inline constexpr int kControlTagBase = 100450;
inline constexpr const char* kTagsPlaceholder = "a list of tags seperated by spaces.";
inline constexpr const char* kPrivate = "private";
inline constexpr const char* kPublic = "public";

const std::array<TrackInfoRowSpec, kRowCount>& rows();

// Whether the type is one of the four.
inline bool isKnownType(std::int32_t type) { return type >= 0 && type <= 3; }
// Whether the row is part of the type's form (the artwork row of types 2 and
// 3 counts as shown; where its label goes is the layout's business).
bool isRowShown(std::int32_t type, int row);
// Whether the user may change the row's control in the type.
bool isRowEditable(std::int32_t type, int row);
// "Upload", "Save", "Close"; "" for an unknown type.
std::string doneButtonTitle(std::int32_t type);
bool cancelButtonShown(std::int32_t type);

// Every UTF-8 character that is not a letter, mark, digit, punctuation or a
// symbol (control, format and separator characters: line breaks, tabs,
// non-breaking spaces) replaced by spaces, one per UTF-16 unit, so the text
// keeps its length as the platform counts it.
std::string cleanedText(const std::string& text);

}  // namespace trackinfo

// What the form shows and what the user changed, per row.
class TrackInfoForm {
public:
    std::int32_t type() const { return type_; }
    // An unknown number is kept (the page lays out nothing new for it).
    void setType(std::int32_t type) { type_ = type; }

    // Fills every row from `info`; none clears them all and sets the id to 0.
    // A record's id is its "id" read as an integer (0 when it has none).
    //
    // A service record (one without "file_name", made by the track list)
    // with fewer than 18 entries is refused: the form stays as it was and
    // this answers false. A local record ("file_name") is always taken.
    // That departs from the service's own form, which also refused a local
    // record of fewer than 7 entries, so that one whose file date could not
    // be read (no "date", 6 entries) left the previous track's title and id
    // on screen, and an upload then carried them. Every key a record lacks
    // now fills its row empty (the switch off, "private").
    bool updateTrackInfo(const TrackRecord* info);
    std::int64_t trackID() const { return trackID_; }

    // The text a row shows (text rows; the link's title for kURL).
    const std::string& text(int row) const { return texts_.at(static_cast<std::size_t>(row)); }
    void setText(int row, std::string text) { texts_.at(static_cast<std::size_t>(row)) = std::move(text); }
    bool downloadable() const { return downloadable_; }
    void setDownloadable(bool on) { downloadable_ = on; }
    // 0 "private", 1 "public".
    int sharingIndex() const { return sharingIndex_; }
    void setSharingIndex(int index) { sharingIndex_ = index == 1 ? 1 : 0; }
    // Which record key the artwork comes from: "artwork_hd" when present,
    // else "artwork" when it holds image bytes, else "".
    const std::string& artworkKey() const { return artworkKey_; }
    const plist::Data& artworkBytes() const { return artworkBytes_; }

    // The values to send: "title", "genre", "tag_list" (cleaned texts; ""
    // for a row the type hides), "downloadable" (bool) and "sharing".
    plist::Dictionary editedInfo() const;

private:
    std::int32_t type_ = kTrackInfoTypeUpload;
    std::int64_t trackID_ = -1;
    std::array<std::string, trackinfo::kRowCount> texts_{};
    bool downloadable_ = false;
    int sharingIndex_ = 0;
    std::string artworkKey_;
    plist::Data artworkBytes_;
};

// Frames of the page's rows in the scroll area's content, in points.
struct TrackInfoRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const TrackInfoRect&) const = default;
    int bottom() const { return y + h; }
    int right() const { return x + w; }
};

struct TrackInfoRowFrame {
    TrackInfoRect label, control;
    bool labelShown = false, controlShown = false;
    bool labelAbove = false;  // phone in portrait: left-aligned above its control
};

struct TrackInfoLayout {
    std::array<TrackInfoRowFrame, trackinfo::kRowCount> rows{};
    int contentWidth = 0;
    int contentHeight = 0;  // the last visible control's bottom
};

enum class TrackInfoDevice { Tablet, Phone, ShortPhone };

namespace trackinfo {

inline constexpr int kRowGap = 10;
inline constexpr int kRowHeight = 30;
inline constexpr int kLabelX = 10;
inline constexpr int kLabelWidth = 100;
inline constexpr int kControlX = 120;
inline constexpr int kArtworkSide = 128;
inline constexpr int kSwitchWidth = 51, kSwitchHeight = 31;
inline constexpr int kTabletPageWidth = 480, kTabletPageHeight = 560;
inline constexpr int kNavigationBarHeight = 44;
// The scroll area's inset at top and bottom.
inline int scrollInset(TrackInfoDevice d) { return d == TrackInfoDevice::Tablet ? 25 : 20; }
// The wide fields' width: 340, 430 on the 568-point phone in landscape, 300
// on a phone in portrait.
int wideWidth(TrackInfoDevice device, bool portrait);
// The rows of `type` stacked from the top, 10 apart, a hidden row's height
// and gap taken off the rows below it. `pageWidth` places the controls that
// go to the right edge on a phone in portrait.
TrackInfoLayout layout(std::int32_t type, TrackInfoDevice device, bool portrait, int pageWidth);
// The form's size for its pop-over: the content size plus the navigation
// bar's height plus 50 on a tablet, 40 on a phone.
TrackInfoRect contentSize(const TrackInfoLayout& layout, TrackInfoDevice device);

}  // namespace trackinfo

// The scroll area's height and scrolling while a keyboard is up.
struct KeyboardAvoidance {
    int scrollHeight = 0;
    bool scrollEnabled = true;
    bool operator==(const KeyboardAvoidance&) const = default;
};

namespace trackinfo {

// A keyboard `keyboardHeight` high appeared while a field is edited: on a
// phone the area ends at the keyboard's top; on a tablet it keeps its inset
// height and stops scrolling while the keyboard is taller than 406.
KeyboardAvoidance keyboardDidShow(TrackInfoDevice device, int pageHeight, int areaTop, int keyboardHeight);
// The keyboard went (or the page disappears): the page height (560 on a
// tablet) less the inset at top and bottom, scrolling on.
KeyboardAvoidance keyboardDidHide(TrackInfoDevice device, int pageHeight);

}  // namespace trackinfo

}  // namespace nw::audiolib
