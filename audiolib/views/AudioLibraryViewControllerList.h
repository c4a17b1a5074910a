// The library screen's list as its logic drives it: the track list widget,
// and the waveform strip for the strip's background and peaks. Before the
// screen has built its views the list is empty and calls change nothing.
// Main thread only.
#pragma once

#include "audiolib/views/AudioLibraryCategoryView.h"
#include "audiolib/views/AudioLibraryListView.h"
#include "audiolib/views/AudioLibraryViewController.h"
#include "audiolib/views/AudioLibraryWaveformView.h"

namespace nw::audiolib {

// Lets the screen's logic drive the list through the AudioLibraryListModel interface without
// holding the widgets itself. Each call looks up the screen's current list or strip and forwards
// to it, so the adapter keeps no state of its own and can be created before loadView. While the
// widget is absent, commands do nothing and queries return a neutral value.
class AudioLibraryViewController::ListAdapter final : public AudioLibraryListModel {
public:
    // Keeps a reference, not a copy, so the screen has to outlive the adapter.
    explicit ListAdapter(AudioLibraryViewController& screen) : s_(screen) {}

    void setLocalTracks(const std::vector<TrackRecord>& tracks) override {
        if (s_.list_) s_.list_->setLocalTracks(tracks);
    }
    void addSoundCloudTracks(const nlohmann::json& page, bool nextPageRequestable) override {
        if (s_.list_) s_.list_->addSoundCloudTracks(page, nextPageRequestable);
    }
    void clearAllTracks() override {
        if (s_.list_) s_.list_->clearAllTracks();
    }
    void stopRequestingWithDisablingRequest(bool disabling) override {
        if (s_.list_) s_.list_->stopRequestingWithDisablingRequest(disabling);
    }
    void showTrackList() override {
        if (s_.list_) s_.list_->showTrackList();
    }
    void updateSearchKeyword() override {
        if (s_.list_) s_.list_->updateSearchKeyword();
    }
    // An empty string is both the answer without a list and that of a list whose keyword is empty;
    // callers can't tell the two apart here.
    std::string currentSearchKeyword() const override { return s_.list_ ? s_.list_->searchKeyword() : ""; }
    void clearSearchKeyword() override {
        if (s_.list_) s_.list_->clearSearchKeyword();
    }
    void selectTrackOfID(std::int64_t id) override {
        if (s_.list_) s_.list_->selectTrackOfID(id);
    }
    // May be null, so callers check it before reading a field.
    const TrackRecord* selectedTrackInfo() const override { return s_.list_ ? s_.list_->selectedTrackInfo() : nullptr; }
    // Without a list this and playingTrackID both give -1 and so compare equal. The screen also
    // writes -1 as the playing track when the player stops.
    std::int64_t selectedTrackID() const override { return s_.list_ ? s_.list_->selectedTrackID() : -1; }
    void setPlayingTrackID(std::int64_t id) override {
        if (s_.list_) s_.list_->setPlayingTrackID(id);
    }
    std::int64_t playingTrackID() const override { return s_.list_ ? s_.list_->playingTrackID() : -1; }
    void setCanAccessSoundCloud(bool can) override {
        if (s_.list_) s_.list_->setCanAccessSoundCloud(can);
    }
    void setRequestingTracks(bool requesting) override {
        if (s_.list_) s_.list_->setRequestingTracks(requesting);
    }
    bool requestingTracks() const override { return s_.list_ && s_.list_->requestingTracks(); }
    std::int64_t rowCount() const override { return s_.list_ ? s_.list_->rowCount() : 0; }
    // The three isSelectedTrack queries ask the list's track list rather than the widget, hand c
    // on unchanged, and answer false without a list.
    bool isSelectedTrackPlayable(std::int64_t c) const override {
        return s_.list_ && s_.list_->trackList().isSelectedTrackPlayable(c);
    }
    bool isSelectedTrackDownloadable(std::int64_t c) const override {
        return s_.list_ && s_.list_->trackList().isSelectedTrackDownloadable(c);
    }
    bool isSelectedTrackPublic(std::int64_t c) const override {
        return s_.list_ && s_.list_->trackList().isSelectedTrackPublic(c);
    }
    void downloadHighDefArtworkOfSelectedTrack() override {
        if (s_.list_) s_.list_->downloadHighDefArtworkOfSelectedTrack();
    }
    // The selected row flies to the receiving category's button, which then
    // pulses (cellMovingAnimationDidFinishInAudioLibraryListView).
    void startCellMovingAnimation() override {
        // The orientation is read at the moment of the call, so the flight matches the layout now
        // on screen.
        if (s_.list_) s_.list_->startCellMovingAnimationWithOrientation(s_.orientation());
    }
    void updateWaveform() override {
        if (s_.list_) s_.list_->updateWaveform();
    }
    void setWaveformData(const std::vector<float>& peaks) override {
        // The peaks go to the strip and not to the list, so this checks the strip's own pointer.
        if (!s_.waveform_) return;
        s_.waveform_->setWaveformData(peaks);
        // Asks Qt for a repaint, so the new peaks are drawn on a later pass of the event loop.
        s_.waveform_->update();
    }

private:
    AudioLibraryViewController& s_;
};

}  // namespace nw::audiolib
