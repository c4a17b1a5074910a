// The track list's records and rows, without widgets: a service track object
// (JSON) turned into a record, the local records filtered by a keyword, the
// rows the table shows (track rows, then the loading row or the error row),
// and the selection rules of a tap. Categories: 0 recorded and 1 downloaded
// are local; 2 "Your Tracks", 3 "Your Favorites" and 4 "Global" are the
// service's. Main thread only.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/foundation/PropertyList.h"

namespace nw::audiolib {

// A record: the file database's local keys, or the service keys below.
using TrackRecord = plist::Dictionary;

inline bool isLocalCategory(std::int64_t category) { return category == 0 || category == 1; }
// A playable or downloadable address begins with "http".
inline bool isValidURL(const std::string& url) { return url.rfind("http", 0) == 0; }

namespace trackrecord {

// A text value unchanged, a number's decimal text, "" for anything else.
std::string dataStringOfKey(const nlohmann::json& object, const char* key);
// "%d:%02d" of a length in ms; minutes do not wrap at 60.
std::string durationString(std::int64_t ms);
// The text up to the first blank; "" when there is none.
std::string dateOfCreatedAt(const std::string& createdAt);
// One service track object as a record: "title", "uploader", "genre",
// "duration" (integer ms, 0 unless a number), "duration_string",
// "playback_count", "favorite_count", "download_count", "date", "tag_list",
// "stream_url" and "download_url" ("(invalid)" unless "streamable" /
// "downloadable" is a true number), "sharing", "id", "waveform_url",
// "format", "permalink_url", "artwork_url", "avatar_url".
TrackRecord fromServiceTrack(const nlohmann::json& track);
// A record's text for `key` ("" when none); its "id" read as an integer
// (-1 when it has none).
std::string text(const TrackRecord& record, const std::string& key);
std::int64_t idOf(const TrackRecord& record);
// A record's integer for `key`: a number truncated (true is 1), a text's
// leading decimal digits (the file database keeps ids as text); 0 for
// anything else or none.
std::int64_t integer(const TrackRecord& record, const std::string& key);
// Whether `title` contains `keyword`, ignoring case (an empty keyword keeps all).
bool titleMatches(const std::string& title, const std::string& keyword);
// Every "large.jpg" replaced by "t300x300.jpg".
std::string largeArtworkURL(std::string url);

}  // namespace trackrecord

enum class RowKind { Track, Loading, Error };

// The records and row rules of the list.
class TrackList {
public:
    const std::vector<TrackRecord>& records() const { return records_; }

    // Empties the list (when not empty) and keeps the records whose title
    // holds `keyword`; requesting ends.
    void setLocalTracks(const std::vector<TrackRecord>& tracks, const std::string& keyword);
    // Appends each object of the page that is a JSON object; answers the row
    // index of each appended record, in order. Not an array: nothing.
    std::vector<std::int64_t> addServiceTracks(const nlohmann::json& page, bool nextPageRequestable);
    // Empties the list, selects row 0 and shows the loading row.
    void clearAllTracks();
    // With true the loading row goes; with false it stays unless the list is empty.
    void stopRequesting(bool disablingRequest);

    std::int64_t rowCount(std::int64_t category) const;
    RowKind rowKind(std::int64_t row) const;

    // The first row whose record's id is `id`; -1 for a negative id or none.
    std::int64_t rowIndexOfTrackOfID(std::int64_t id) const;
    const TrackRecord* selectedTrackInfo() const;
    std::int64_t selectedTrackID() const;
    std::int64_t selectedRowIndex() const { return selectedRow_; }
    void setSelectedRowIndex(std::int64_t row) { selectedRow_ = row; }
    // A tap on `row`: a track row becomes selected and answers true (the
    // delegate hears of it); the loading or error row keeps the selection
    // and answers false.
    bool tapRow(std::int64_t row);

    bool isSelectedTrackPlayable(std::int64_t category) const;
    bool isSelectedTrackDownloadable(std::int64_t category) const;
    bool isSelectedTrackPublic(std::int64_t category) const;

    bool trackRequestable() const { return trackRequestable_; }
    bool requestingTracks = false;
    bool canAccessSoundCloud = false;
    std::int64_t playingTrackID = -1;

    TrackRecord* mutableRecord(std::int64_t row);

private:
    std::vector<TrackRecord> records_;
    std::int64_t selectedRow_ = 0;
    bool trackRequestable_ = false;
};

}  // namespace nw::audiolib
