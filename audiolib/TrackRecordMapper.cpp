// Service track objects to records, the keyword filter and the row rules.
#include "audiolib/TrackRecordMapper.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace nw::audiolib {
namespace trackrecord {

// Booleans come out as "1" or "0", while null, arrays and nested objects give "" just like a
// missing key, so a caller can't tell those cases apart.
std::string dataStringOfKey(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) return {};
    const auto it = object.find(key);
    if (it == object.end()) return {};
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number_integer()) return std::to_string(it->get<long long>());
    if (it->is_number_float()) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%g", it->get<double>());
        return buf;
    }
    if (it->is_boolean()) return it->get<bool>() ? "1" : "0";
    return {};
}

std::string durationString(std::int64_t ms) {
    // Both parts are truncated: 3725999 ms gives 62 whole minutes and 3725 % 60 = 5 seconds, hence
    // "62:05".
    char buf[48];
    std::snprintf(buf, sizeof buf, "%lld:%02lld", static_cast<long long>(ms / 60000),
                  static_cast<long long>((ms / 1000) % 60));
    return buf;
}

std::string dateOfCreatedAt(const std::string& createdAt) {
    const auto blank = createdAt.find(' ');
    return blank == std::string::npos ? std::string() : createdAt.substr(0, blank);
}

namespace {

// Nonzero numbers count as true as well as a JSON true; a text such as "true" doesn't.
bool isTrueNumber(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end()) return false;
    if (it->is_boolean()) return it->get<bool>();
    if (it->is_number()) return it->get<double>() != 0;
    return false;
}

}  // namespace

// Puts every key even when the service left the field out, so a missing one reads as empty text
// instead of being absent. "duration" is the one integer; the id is stored as text, which idOf()
// parses back.
TrackRecord fromServiceTrack(const nlohmann::json& track) {
    TrackRecord r;
    const auto put = [&r](const char* key, std::string value) { r[key] = plist::Value(std::move(value)); };
    const nlohmann::json* user = nullptr;
    // Points into `track`, which outlives this call, so the nested object isn't copied; a null or
    // missing user leaves both user fields empty.
    if (const auto it = track.find("user"); it != track.end() && it->is_object()) user = &*it;
    put("title", dataStringOfKey(track, "title"));
    put("uploader", user ? dataStringOfKey(*user, "username") : std::string());
    put("genre", dataStringOfKey(track, "genre"));
    std::int64_t ms = 0;
    if (const auto it = track.find("duration"); it != track.end() && it->is_number())
        ms = static_cast<std::int64_t>(it->get<double>());
    r["duration"] = plist::Value(static_cast<long long>(ms));
    put("duration_string", durationString(ms));
    put("playback_count", dataStringOfKey(track, "playback_count"));
    put("favorite_count", dataStringOfKey(track, "favoritings_count"));
    put("download_count", dataStringOfKey(track, "download_count"));
    put("date", dateOfCreatedAt(dataStringOfKey(track, "created_at")));
    put("tag_list", dataStringOfKey(track, "tag_list"));
    // The placeholder doesn't begin with "http", so isValidURL() refuses it and the playable and
    // downloadable checks turn false without a flag of their own.
    put("stream_url", isTrueNumber(track, "streamable") ? dataStringOfKey(track, "stream_url") : "(invalid)");
    put("download_url", isTrueNumber(track, "downloadable") ? dataStringOfKey(track, "download_url") : "(invalid)");
    put("sharing", dataStringOfKey(track, "sharing"));
    put("id", dataStringOfKey(track, "id"));
    put("waveform_url", dataStringOfKey(track, "waveform_url"));
    put("format", dataStringOfKey(track, "original_format"));
    put("permalink_url", dataStringOfKey(track, "permalink_url"));
    put("artwork_url", dataStringOfKey(track, "artwork_url"));
    put("avatar_url", user ? dataStringOfKey(*user, "avatar_url") : std::string());
    return r;
}

std::string text(const TrackRecord& record, const std::string& key) {
    const auto it = record.find(key);
    if (it == record.end()) return {};
    if (const auto* s = it->second.asString()) return *s;
    if (const auto* i = it->second.asInteger()) return std::to_string(*i);
    return {};
}

// A text without leading digits parses to 0, so -1 stands for an absent or empty id or a value
// that is neither integer nor text.
std::int64_t idOf(const TrackRecord& record) {
    const auto it = record.find("id");
    if (it == record.end()) return -1;
    if (const auto* i = it->second.asInteger()) return *i;
    if (const auto* s = it->second.asString()) {
        if (s->empty()) return -1;
        return std::strtoll(s->c_str(), nullptr, 10);
    }
    return -1;
}

std::int64_t integer(const TrackRecord& record, const std::string& key) {
    const auto it = record.find(key);
    if (it == record.end()) return 0;
    if (const auto* s = it->second.asString()) return std::strtoll(s->c_str(), nullptr, 10);
    return it->second.integerValue().value_or(0);
}

bool titleMatches(const std::string& title, const std::string& keyword) {
    if (keyword.empty()) return true;
    const auto lower = [](std::string s) {
        // Folds byte by byte, so multi-byte characters aren't folded as whole characters. The
        // unsigned cast is needed because tolower is undefined for negative char values.
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    return lower(title).find(lower(keyword)) != std::string::npos;
}

std::string largeArtworkURL(std::string url) {
    static const std::string from = "large.jpg", to = "t300x300.jpg";
    // Resumes after the inserted text, so no replacement is scanned again and the loop moves
    // forward each round.
    for (auto at = url.find(from); at != std::string::npos; at = url.find(from, at + to.size()))
        url.replace(at, from.size(), to);
    return url;
}

}  // namespace trackrecord

// `tracks` must not be this list's own records(), which the clear empties before the loop reads
// them. On a list that is already empty the clear is skipped and the selected row stays as it was.
void TrackList::setLocalTracks(const std::vector<TrackRecord>& tracks, const std::string& keyword) {
    if (!records_.empty()) clearAllTracks();
    for (const auto& t : tracks)
        if (trackrecord::titleMatches(trackrecord::text(t, "title"), keyword)) records_.push_back(t);
    // Must come after clearAllTracks(), which turns the flag on and would bring the loading row
    // back.
    trackRequestable_ = false;
}

// An empty array still ends the request and takes over the paging flag; a page that isn't an array
// returns before either changes.
std::vector<std::int64_t> TrackList::addServiceTracks(const nlohmann::json& page, bool nextPageRequestable) {
    std::vector<std::int64_t> rows;
    if (!page.is_array()) return rows;
    requestingTracks = false;
    trackRequestable_ = nextPageRequestable;
    for (const auto& track : page) {
        if (!track.is_object()) continue;
        records_.push_back(trackrecord::fromServiceTrack(track));
        rows.push_back(static_cast<std::int64_t>(records_.size()) - 1);
    }
    return rows;
}

void TrackList::clearAllTracks() {
    records_.clear();
    selectedRow_ = 0;
    trackRequestable_ = true;
}

void TrackList::stopRequesting(bool disablingRequest) {
    requestingTracks = false;
    if (disablingRequest || records_.empty()) trackRequestable_ = false;
}

// With 12 records and more to request there are 13 rows, and row 12 is the one rowKind() calls
// Loading. The final 1 leaves room for the error row.
std::int64_t TrackList::rowCount(std::int64_t category) const {
    const auto n = static_cast<std::int64_t>(records_.size());
    if (trackRequestable_) return n + 1;
    if (isLocalCategory(category) || canAccessSoundCloud) return n;
    return 1;
}

RowKind TrackList::rowKind(std::int64_t row) const {
    if (row >= 0 && row < static_cast<std::int64_t>(records_.size())) return RowKind::Track;
    return trackRequestable_ ? RowKind::Loading : RowKind::Error;
}

std::int64_t TrackList::rowIndexOfTrackOfID(std::int64_t id) const {
    // idOf() answers -1 for a record without an id, so looking up -1 would otherwise match such a
    // record.
    if (id < 0) return -1;
    for (std::size_t i = 0; i < records_.size(); ++i)
        if (trackrecord::idOf(records_[i]) == id) return static_cast<std::int64_t>(i);
    return -1;
}

// The range is checked here because setSelectedRowIndex() stores any value and an emptied list
// still has row 0 selected.
const TrackRecord* TrackList::selectedTrackInfo() const {
    if (selectedRow_ < 0 || selectedRow_ >= static_cast<std::int64_t>(records_.size())) return nullptr;
    return &records_[static_cast<std::size_t>(selectedRow_)];
}

std::int64_t TrackList::selectedTrackID() const {
    const auto* r = selectedTrackInfo();
    return r ? trackrecord::idOf(*r) : -1;
}

bool TrackList::tapRow(std::int64_t row) {
    if (rowKind(row) != RowKind::Track) return false;
    selectedRow_ = row;
    return true;
}

bool TrackList::isSelectedTrackPlayable(std::int64_t category) const {
    const auto* r = selectedTrackInfo();
    if (!r) return false;
    return isLocalCategory(category) || isValidURL(trackrecord::text(*r, "stream_url"));
}

bool TrackList::isSelectedTrackDownloadable(std::int64_t category) const {
    const auto* r = selectedTrackInfo();
    if (!r || isLocalCategory(category)) return false;
    return isValidURL(trackrecord::text(*r, "download_url"));
}

bool TrackList::isSelectedTrackPublic(std::int64_t category) const {
    const auto* r = selectedTrackInfo();
    if (!r || isLocalCategory(category)) return false;
    return trackrecord::text(*r, "sharing") == "public";
}

// The pointer goes stale once records are appended or cleared, since the vector may move its
// elements.
TrackRecord* TrackList::mutableRecord(std::int64_t row) {
    if (row < 0 || row >= static_cast<std::int64_t>(records_.size())) return nullptr;
    return &records_[static_cast<std::size_t>(row)];
}

}  // namespace nw::audiolib
