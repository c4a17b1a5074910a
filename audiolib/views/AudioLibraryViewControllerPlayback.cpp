// The screen's transport: play and pause of a local or streamed track, the
// play slot, the waveform strip with its time text and position, seeking
// under the finger, the player's reports and the title's one-time scroll.
#include <QString>

#include "audiolib/views/AudioLibraryAnimation.h"
#include "audiolib/views/AudioLibraryIndicatorView.h"
#include "audiolib/views/AudioLibraryViewController.h"
#include "platform/dispatch/Dispatch.h"

namespace nw::audiolib {

using Item = AudioLibraryToolBar::Item;

namespace {

// Starts, pauses and follows playback and keeps the tool bar, strip and list matching the player.
// A tap asks the player or the streaming service to start; the player then reports back through
// stateDidChangeInAudioLibraryPlayer and its timer, which update the button, time text and
// position. Two IDs are kept apart: the playing track, held by the list, and
// waveformDrawnTrackID_, the track whose strip was last drawn, so the strip is redrawn only when
// its track changes.
std::int64_t integerOf(const plist::Dictionary& record, const std::string& key) {
    const auto it = record.find(key);
    if (it == record.end()) return 0;
    if (const auto n = it->second.asInteger()) return *n;
    if (const auto s = it->second.asString()) {
        try {
            // Reads leading digits and ignores the rest, so "185.7" gives 185; text without a
            // number, or one too large, throws and gives 0.
            return std::stoll(*s);
        } catch (...) {
            return 0;
        }
    }
    return 0;
}

}  // namespace

// Each refusal returns before the button, strip and playing ID are touched, so those three change
// only after a start was accepted.
void AudioLibraryViewController::playButtonDidTap(bool fromBar) {
    if (fromBar && dismissVisibleActionSheetAndTrackInfo()) return;
    if (!list_) return;
    const std::int64_t id = list_->selectedTrackID();
    const int c = selectedCategoryIndexValue();
    if (isLocalCategorySelected()) {
        // The selected track is already the playing one, so it resumes where it was paused; any
        // other track starts from its file.
        if (id == list_->playingTrackID()) {
            if (!player_->resumePlayback()) return;
        } else {
            const LocalTrackInfo* track = files_->activeTrack();
            if (!track) return;
            const std::string path = files_->directoryPath() + "/" + trackrecord::text(*track, "file_name");
            if (!player_->playLocalTrackAtPath(path, integerOf(*track, "duration"))) return;
        }
    } else {
        const TrackRecord* info = list_->selectedTrackInfo();
        if (!info) return;
        // A record without a stream address can't be played, and whatever was playing is stopped
        // as well.
        if (info->find("stream_url") == info->end()) {
            updateForPlaybackStop();
            return;
        }
        const std::string url = trackrecord::text(*info, "stream_url");
        if (!isValidURL(url)) return;
        if (!(c == 4 ? canAccessInternet() : canAccessSoundCloud())) return;
        // The indicator appears only for a stream not yet open; resuming the current one needs no
        // wait. stateDidChangeInAudioLibraryPlayer takes it down once the player reports on the
        // stream.
        if (url != service_->streamingURL()) indicator_->showViewAnimated(true);
        if (!service_->startStreamingTrackOfURL(url, integerOf(*info, "duration"), soundCloudClientID_)) return;
    }
    setPlayPauseButtonToButton(Item::Pause);
    if (id != waveformDrawnTrackID_) redrawWaveformOfSelection(id);
    list_->setPlayingTrackID(id);
    waveform_->showViewAnimated(true);
    // Raised after the strip is shown, so the strip slides in behind the bar.
    toolBar_->raise();
}

void AudioLibraryViewController::pauseButtonDidTap(bool fromBar) {
    if (fromBar && dismissVisibleActionSheetAndTrackInfo()) return;
    if (player_->isPlaying()) player_->pause();
    // A stream may still be loading and not yet playing, so its button is set here directly. A
    // local track gets it from the player's paused report.
    if (!isLocalCategorySelected()) setPlayPauseButtonToButton(Item::Play);
}

void AudioLibraryViewController::waveformButtonDidTap(bool fromBar) {
    if (fromBar && dismissVisibleActionSheetAndTrackInfo()) return;
    if (waveform_->visible()) {
        waveform_->dismissViewAnimated(true);
    } else {
        // Brought up to date before it is shown, so the strip doesn't open with the previous
        // track's waveform.
        updateWaveform();
        waveform_->showViewAnimated(true);
        toolBar_->raise();
    }
}

void AudioLibraryViewController::updateWaveform() {
    // While a track plays the strip belongs to it, even if another row is selected.
    if (player_->isPlaying() || !list_) return;
    const std::int64_t id = list_->selectedTrackID();
    if (id == waveformDrawnTrackID_) return;
    // Neither playing nor stopped, so a different track is paused here. It is stopped and the
    // position goes back to 0, because the strip is about to show the new selection.
    if (!player_->isStopped()) {
        player_->stop();
        waveform_->updatePosition(0.0);
    }
    redrawWaveformOfSelection(id);
}

// The strip's background for the selection (a blank strip for a local
// track, whose peaks are then computed) and the track it now holds.
void AudioLibraryViewController::redrawWaveformOfSelection(std::int64_t id) {
    // Image and peaks are both emptied first, so nothing of the former track remains while the new
    // waveform is being made.
    waveform_->setImage(QImage());
    waveform_->setWaveformData({});
    waveform_->update();
    if (isLocalCategorySelected()) {
        startAnalyzingWaveformDataOfActiveTrack();
        waveform_->setIndicatorAnimated(true);
    }
    waveformDrawnTrackID_ = id;
}

void AudioLibraryViewController::startAnalyzingWaveformDataOfActiveTrack() {
    // An analysis still running for an earlier track is aborted before the new one starts, so its
    // peaks don't land on this track's strip.
    files_->abortWaveformAnalysis();
    files_->startAnalyzingWaveformDataForWidth(waveform_->width());
}

void AudioLibraryViewController::audioLibraryFileManagerWaveformAnalysisDidFinish(AudioLibraryFileManager&,
                                                                                 const std::vector<float>& peaks) {
    if (!waveform_) return;
    waveform_->setWaveformData(peaks);
    waveform_->setIndicatorAnimated(false);
    waveform_->update();
}

void AudioLibraryViewController::drawingDidFinishInAudioLibraryWaveformView(AudioLibraryWaveformView& strip) {
    strip.setIndicatorAnimated(false);
}

void AudioLibraryViewController::audioLibraryWaveformViewPositionDidChange(AudioLibraryWaveformView&,
                                                                           double position) {
    // The position is a fraction of the duration: 0.25 of 200000 ms seeks to 50000 ms.
    player_->setPlaybackPosition(static_cast<std::int64_t>(static_cast<double>(player_->duration()) * position));
}

void AudioLibraryViewController::updateForPlaybackStop() {
    // The player is stopped even when there is no strip to reset.
    player_->stop();
    if (!waveform_) return;
    waveform_->setTimeLabelText(QString());
    waveform_->updatePosition(0.0);
    waveform_->dismissViewAnimated(true);
}

void AudioLibraryViewController::updateWaveformInfo() {
    if (!waveform_) return;
    const std::int64_t p = player_->playbackPosition();
    const std::int64_t d = player_->duration();
    const bool touching = waveform_->touching();
    // During a touch the text shows the time under the finger instead of the playback time: at 0.5
    // of a 245000 ms track that is 122 s, shown as 2:02.
    const std::int64_t s = touching ? static_cast<std::int64_t>(waveform_->normalizedCurrentPosition() *
                                                                static_cast<double>(d / 1000))
                                    : p / 1000;
    // Whole seconds, rounded down: p = 83500 and d = 245000 give "1:23 / 4:05", where 245 - 60 * 4
    // leaves the 5.
    const QString text = QString::asprintf("%d:%02d / %d:%02d", static_cast<int>(s / 60), static_cast<int>(s % 60),
                                           static_cast<int>(d / 60000),
                                           static_cast<int>(d / 1000 - 60 * (d / 60000)));
    waveform_->setTimeLabelText(text);
    // An unknown duration of 0 would mean a division by zero, and moving the position during a
    // touch would pull it from under the finger.
    if (d > 0 && !touching) waveform_->updatePosition(static_cast<double>(p) / static_cast<double>(d));
}

void AudioLibraryViewController::stateDidChangeInAudioLibraryPlayer(AudioLibraryPlayer& player) {
    if (player.streaming() && indicator_) indicator_->dismissViewAnimated(true);
    // This one branch undoes everything playback has set: strip, stream address, button and the
    // list's playing mark.
    if (player.isStopped()) {
        updateForPlaybackStop();
        service_->clearStreamingURL();
        setPlayPauseButtonToButton(Item::Play);
        if (list_) list_->setPlayingTrackID(-1);
        return;
    }
    if (player.isPlaying()) {
        updateWaveformInfo();
        if (!isLocalCategorySelected() && waveform_) {
            waveform_->setBackgroundColorActiveColor();
            // Mouse events reach the strip again from here on, so the stream can be sought by
            // touch.
            waveform_->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        }
        std::weak_ptr<bool> alive = alive_;
        // The screen may be gone when the second is over, so the weak pointer is checked before
        // this is used.
        dispatch::mainQueue()->after(1.0, [this, alive] {
            if (alive.lock()) scrollTitleOnNavigationBar();
        });
    } else if (player.isPaused()) {
        setPlayPauseButtonToButton(Item::Play);
    }
}

void AudioLibraryViewController::onTimerInAudioLibraryPlayer(AudioLibraryPlayer&) { updateWaveformInfo(); }

void AudioLibraryViewController::audioLibraryPlayerErrorDidOccur(AudioLibraryPlayer&, const std::string&) {
    showAlertViewWithTitle("Failed to play a track", std::nullopt);
}

// Once per new title, when it is wider than its strip: to its end at 30
// points a second, then back to the start.
void AudioLibraryViewController::scrollTitleOnNavigationBar() {
    if (!readyForTitleScrolling_ || !navigationBar_) return;
    // Cleared before the width is compared, so a title that fits uses up its turn too.
    readyForTitleScrolling_ = false;
    const int content = navigationBar_->contentWidth();
    const int view = navigationBar_->titleViewRect().width();
    if (content <= view) return;
    const double distance = content - view;
    // Both animations can outlast the bar; QPointer turns null when the bar is deleted, and each
    // step checks it.
    QPointer<AudioLibraryNavigationBar> bar = navigationBar_;
    // Content 290 wide in a view of 200 leaves 90 points to travel, which takes 3 seconds; the way
    // back always takes 0.3.
    animateView(
            navigationBar_, distance / 30.0, [bar, distance](double t) { if (bar) bar->setContentOffset(distance * t); },
            [bar, distance] {
                if (!bar) return;
                animateView(bar, 0.3, [bar, distance](double t) { if (bar) bar->setContentOffset(distance * (1 - t)); },
                            nullptr);
            });
}

}  // namespace nw::audiolib
