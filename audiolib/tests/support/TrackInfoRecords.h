// Records the track information form's checks show: one service track as
// the track list makes it, and local records with or without a file date.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

#include "audiolib/TrackRecordMapper.h"

namespace nw::audiolib::fixtures {

// "Live at home" by ann, id 4711, 3:20, downloadable, public.
inline TrackRecord serviceTrackRecord() {
    return trackrecord::fromServiceTrack(nlohmann::json{
        {"id", 4711},
        {"title", "Live at home"},
        {"genre", "Jazz"},
        {"tag_list", "sax night"},
        {"duration", 200000},
        {"playback_count", 1234},
        {"favoritings_count", 56},
        {"download_count", 7},
        {"created_at", "2013/03/23 14:58:27 +0000"},
        {"downloadable", true},
        {"download_url", "https://api.example/tracks/4711/download"},
        {"sharing", "public"},
        {"permalink_url", "https://soundcloud.example/ann/live-at-home"},
        {"user", {{"username", "ann"}}},
    });
}

// A recorded track of 2 s; without a date it has 6 entries.
inline TrackRecord localTrackRecord(const char* id, const char* title, bool withDate) {
    TrackRecord r{{"id", id},         {"file_name", std::string(title) + ".wav"},
                  {"title", title},   {"duration", 2000},
                  {"duration_string", "0:02"}, {"category", 0}};
    if (withDate) r["date"] = "2026/12/29";
    return r;
}

}  // namespace nw::audiolib::fixtures
