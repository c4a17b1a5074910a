// The plain list the logic's tests drive: the logic's list operations over a
// TrackList, with counters of the calls the tests check. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "audiolib/AudioLibraryLogic.h"

namespace nw::audiolib::logictest {

// Stands in for the list view by handing the logic's calls to one TrackList, so filtering, paging
// and selection run for real without widgets. The typed search text and the keyword in force are
// kept apart, and the first becomes the second only at set moments. Calls that would redraw a view
// are just counted.
class TrackListModel final : public AudioLibraryListModel {
public:
    TrackList& list() { return list_; }
    const TrackList& list() const { return list_; }
    void setSearchFieldText(const std::string& text) { searchField_ = text; }

    void setLocalTracks(const std::vector<TrackRecord>& tracks) override {
        // Taking over the typed text here means that new local tracks are filtered by what stands
        // in the field now, not by the last keyword.
        keyword_ = searchField_;
        list_.setLocalTracks(tracks, keyword_);
    }
    void addSoundCloudTracks(const nlohmann::json& page, bool nextPageRequestable) override {
        // The row indexes that addServiceTracks returns are dropped, as there is no view to insert
        // rows into.
        list_.addServiceTracks(page, nextPageRequestable);
    }
    void clearAllTracks() override { list_.clearAllTracks(); }
    void stopRequestingWithDisablingRequest(bool disabling) override { list_.stopRequesting(disabling); }
    void showTrackList() override { ++shows; }
    void updateWaveform() override { ++waveformUpdates; }
    void updateSearchKeyword() override { keyword_ = searchField_; }
    std::string currentSearchKeyword() const override { return keyword_; }
    // The field is emptied too; otherwise the next setLocalTracks would copy the old text back
    // into the keyword.
    void clearSearchKeyword() override { keyword_.clear(); searchField_.clear(); }
    void selectTrackOfID(std::int64_t id) override {
        const auto row = list_.rowIndexOfTrackOfID(id);
        // An id that is not in the list gives -1, and the earlier selection then stays.
        if (row >= 0) list_.setSelectedRowIndex(row);
    }
    const TrackRecord* selectedTrackInfo() const override { return list_.selectedTrackInfo(); }
    std::int64_t selectedTrackID() const override { return list_.selectedTrackID(); }
    void setPlayingTrackID(std::int64_t id) override { list_.playingTrackID = id; }
    std::int64_t playingTrackID() const override { return list_.playingTrackID; }
    void setCanAccessSoundCloud(bool can) override { list_.canAccessSoundCloud = can; }
    void setRequestingTracks(bool requesting) override { list_.requestingTracks = requesting; }
    bool requestingTracks() const override { return list_.requestingTracks; }
    // The count depends on the category because a local one has no error row, so setCategory has
    // to come first.
    std::int64_t rowCount() const override { return list_.rowCount(category); }
    bool isSelectedTrackPlayable(std::int64_t c) const override { return list_.isSelectedTrackPlayable(c); }
    bool isSelectedTrackDownloadable(std::int64_t c) const override { return list_.isSelectedTrackDownloadable(c); }
    bool isSelectedTrackPublic(std::int64_t c) const override { return list_.isSelectedTrackPublic(c); }

    int shows = 0;                 // showTrackList calls
    int waveformUpdates = 0;       // updateWaveform calls
    void setCategory(std::int64_t c) override { category = c; }
    std::int64_t category = 0;     // the category rows are counted for (the logic sets it)

private:
    TrackList list_;
    std::string searchField_, keyword_;
};

}  // namespace nw::audiolib::logictest
