// The chord-assist screen's playback: the song through its own player (never
// the sequencer), the 0.02 s position timer on the injectable clock, the
// locators of the overview and the chord list, and the play of one chord set
// with its automatic stop. Main thread only.
#include "chordassist/AudioChordAssistView.h"
#include "chordassist/AudioChordAssistViewImpl.h"
#include "chordassist/store/AnalyzedData.h"
#include "model/ModelManager.h"
#include "model/ViewStates.h"
#include "platform/log/LogChannel.h"

namespace nw::chordassist {

namespace st = store;

namespace {
// A shifted bar-line sample with its codes read: before the first beat is the
// song's start, past the last beat its end.
std::int64_t readShifted(std::int64_t sample, std::int64_t numberOfSamples) {
    // Both codes must be replaced before a caller divides by the sample count, since they do not
    // stand for places in the song.
    if (sample == st::kShiftedBeforeFirstBeat) return 0;
    if (sample == st::kShiftedPastLastBeat) return numberOfSamples;
    return sample;
}
}  // namespace

void AudioChordAssistView::Impl::showPlayIcon(bool playing) {
    // playIcon is the picture for a running song and stopIcon the one for a halted song.
    playIconView->setPixmap(QPixmap::fromImage(playing ? playIcon : stopIcon));
}

double AudioChordAssistView::Impl::playerDuration() const { return audioPlayer ? audioPlayer->duration() : 0; }

// Takes playback back to the state before the first tap. With the player dropped, the next
// playAudioWithPosition has to make a new one, so an earlier song's player cannot be used again.
void AudioChordAssistView::initializeAudioPlayer() {
    Impl& d = *d_;
    if (d.audioPlayer) d.audioPlayer->stop();
    d.audioPlayer.reset();
    d.showPlayIcon(false);
    d.wholeWaveformView->setLocatorPosition(0);
    d.chordListView->setLocatorPosition(0);
    d.wholeWaveformView->setCurrentTimeText(QStringLiteral("0:00"));
    if (d.audioPlaybackTimer) d.audioPlaybackTimer->cancel();
    d.audioPlaybackTimer.reset();
}

// Here p is a fraction of the song's duration. An existing player is moved and, if it was halted,
// started; otherwise a player is made along with its handler and timer. The call ends by clearing
// the automatic stop, so a caller that wants one must set it afterwards.
void AudioChordAssistView::playAudioWithPosition(double p) {
    Impl& d = *d_;
    if (!d.targetMediaItem) return;
    if (d.audioPlayer) {
        const bool wasPlaying = d.audioPlayer->isPlaying();
        d.audioPlayer->setCurrentTime(d.audioPlayer->duration() * p);
        if (!wasPlaying && d.audioPlayer->play()) d.showPlayIcon(true);
    } else {
        const std::string path = d.targetMediaItem->assetPath.string();
        // A factory, when set, supplies the player, and the check for a file that failed before is
        // passed over.
        if (d.playerFactory) {
            d.audioPlayer = d.playerFactory(*d.targetMediaItem);
        } else if (path != d.unplayablePath) {
            // A file that failed once is not decoded again on every tap,
            // until a song is chosen again.
            std::string error;
            d.audioPlayer = platform::audio::AudioFilePlayer::fromFile(path, nullptr, &error);
            if (!d.audioPlayer) {
                d.unplayablePath = path;
                screenLog().log(path + " cannot be played: " + error);
            }
        }
        if (d.audioPlayer) {
            // The finished handler and the timer hold a weak reference and test it first, so a
            // late call does not reach a view that is gone. A strong one would keep the flag alive
            // and defeat the test.
            std::weak_ptr<bool> alive = d.alive;
            d.audioPlayer->setFinishedHandler([this, alive](bool successfully) {
                if (!alive.expired()) audioPlayerDidFinishPlaying(successfully);
            });
            // Volume and position are set before play, so the first sound already has the right
            // level and place.
            d.audioPlayer->setVolume(model::ModelManager::sharedManager().appModel().acaAudioVolume());
            d.audioPlayer->setCurrentTime(d.audioPlayer->duration() * p);
            // A driver that will not start leaves the stop icon.
            if (d.audioPlayer->play()) d.showPlayIcon(true);
            // The timer starts even if play failed. Its handler returns at once while nothing
            // plays, and a later start through the same player needs no second timer.
            d.audioPlaybackTimer = dispatch::scheduleTimer(dispatch::mainQueue(), kPlaybackTimerInterval, true,
                                                           [this, alive](dispatch::Timer&) {
                                                               if (!alive.expired()) onAudioPlaybackTimer();
                                                           });
        }
    }
    disableAutoStoppingPlayback();
}

// The player is kept, so playback can go on later. The automatic stop is cleared even if nothing
// was playing.
void AudioChordAssistView::pauseAudio() {
    Impl& d = *d_;
    if (d.audioPlayer && d.audioPlayer->isPlaying()) {
        d.audioPlayer->pause();
        d.showPlayIcon(false);
    }
    disableAutoStoppingPlayback();
}

void AudioChordAssistView::disableAutoStoppingPlayback() {
    // A stop time of -1 means that no automatic stop is set. The selected block also goes back
    // from playing to selected.
    d_->playbackStopTime = -1;
    if (ACAChordSetBlockView* block = chordSetBlock(d_->selectedChordSetBlockIndex))
        block->setState(kChordSetBlockStateSelected);
}

// Starts from the overview's locator and not from the player's own time, so a locator moved before
// a player existed still counts.
void AudioChordAssistView::playButtonDidTap() {
    Impl& d = *d_;
    if (!d.targetMediaItem) return;
    if (d.audioPlayer && d.audioPlayer->isPlaying())
        pauseAudio();
    else
        playAudioWithPosition(d.wholeWaveformView->locatorPosition());
}

void AudioChordAssistView::onAudioPlaybackTimer() {
    Impl& d = *d_;
    if (!d.audioPlayer || !d.audioPlayer->isPlaying()) return;
    const double duration = d.audioPlayer->duration();
    const double now = d.audioPlayer->currentTime();
    // Passing true keeps the tick from moving the player to the time just read from it. A duration
    // of 0 gives position 0 instead of a division by zero.
    updatePlaybackPositionWithLocatorsOnly(duration > 0 ? now / duration : 0, true);
    if (model::ViewStates::sharedInstance().acaLocatorSyncButton()) d.chordListView->scrollToLocatorAnimated(true);
    // The stop time is compared once a tick, so the song can run slightly past it.
    if (d.playbackStopTime >= 0 && now >= d.playbackStopTime) pauseAudio();
}

void AudioChordAssistView::updatePlaybackPositionWithLocatorsOnly(double p, bool locatorsOnly) {
    Impl& d = *d_;
    // The player moves to the p that was passed in, before a finger on a view may replace it for
    // the locators.
    if (!locatorsOnly && d.audioPlayer) d.audioPlayer->setCurrentTime(d.audioPlayer->duration() * p);
    // The locators follow the finger while one is down.
    if (d.wholeWaveformView->touching())
        p = d.wholeWaveformView->locatorPosition();
    else if (d.chordListScrollView->touchingLocatorPosition() >= 0)
        p = d.chordListScrollView->touchingLocatorPosition();
    // During a touch on the waveform the player has not followed yet, so the time comes from the
    // item's length: 200000 ms at 0.25 shows 50 seconds.
    double shown = 0;
    if (d.wholeWaveformView->touching())
        shown = (d.targetMediaItem ? static_cast<double>(d.targetMediaItem->playbackDurationMs) / 1000.0 : 0) *
                d.wholeWaveformView->locatorPosition();
    else if (d.audioPlayer)
        shown = d.audioPlayer->currentTime();
    d.wholeWaveformView->setCurrentTimeText(timeText(shown));
    d.wholeWaveformView->setLocatorPosition(p);
    d.chordListView->setLocatorPosition(p);
}

// Moves the automatic stop when the playing set is edited. Without a player or a stop time in
// force it does nothing, so editing a halted set does not arm one.
void AudioChordAssistView::updatePlaybackStopTimeWithChordSetData(const plist::Dictionary& chordSet) {
    Impl& d = *d_;
    if (!d.audioPlayer || d.playbackStopTime < 0 || !d.targetAnalyzedData) return;
    const plist::Array* measures = st::measureDataInAnalyzedData(*d.targetAnalyzedData);
    const auto count = measures ? static_cast<std::int64_t>(measures->size()) : 0;
    const std::int64_t position = intOf(chordSet, "position");
    const std::int64_t length = intOf(chordSet, "length");
    if (position < 0 || position >= count) return;
    const std::int64_t samples = d.numberOfTargetMediaSamples;
    // A set that reaches the last measure has no bar line after it and ends with the song: with 40
    // measures, position 36 and length 4, 40 is not below 40.
    std::int64_t end = samples;
    if (position + length < count)
        end = readShifted(st::shiftedSampleOfMeasureAtIndex(static_cast<std::uint64_t>(position + length),
                                                            *d.targetAnalyzedData),
                          samples);
    // Turns samples into the player's time: an end at 882000 of 8820000 samples in a 200 second
    // song gives 20 seconds.
    d.playbackStopTime = samples > 0 ? d.audioPlayer->duration() * static_cast<double>(end) / samples : 0;
    // A set made shorter or moved left may now end before the current time, and then playback
    // halts at once.
    if (d.audioPlayer->currentTime() >= d.playbackStopTime) pauseAudio();
}

void AudioChordAssistView::chordSetBlockDidTapToStartPlayback(ACAChordSetBlockView& block) {
    Impl& d = *d_;
    // Passing false keeps the selection from starting playback itself, which would call this
    // method a second time.
    if (block.state() < kChordSetBlockStateSelected) updateSelectedChordSetBlockUpdatingPlayingBlock(&block, false);
    const plist::Dictionary* set = d.selectedChordSet();
    if (!set || !d.targetAnalyzedData) return;
    const plist::Array* measures = st::measureDataInAnalyzedData(*d.targetAnalyzedData);
    const auto count = measures ? static_cast<std::int64_t>(measures->size()) : 0;
    const std::int64_t position = intOf(*set, "position");
    const std::int64_t length = intOf(*set, "length");
    // Tested before the cast to unsigned below, which would turn a negative position into a huge
    // index.
    if (position >= count || position < 0) return;
    const std::int64_t samples = d.numberOfTargetMediaSamples;
    if (samples <= 0) return;
    const std::int64_t start =
        readShifted(st::shiftedSampleOfMeasureAtIndex(static_cast<std::uint64_t>(position), *d.targetAnalyzedData),
                    samples);
    if (block.state() == kChordSetBlockStatePlaying) {
        pauseAudio();
        // A tap on a playing block stops it and takes player and locators back to the start of the
        // set.
        updatePlaybackPositionWithLocatorsOnly(static_cast<double>(start) / samples, false);
        return;
    }
    std::int64_t end = samples;
    if (position + length < count)
        end = readShifted(st::shiftedSampleOfMeasureAtIndex(static_cast<std::uint64_t>(position + length),
                                                            *d.targetAnalyzedData),
                          samples);
    // This must come before the next two steps, because it clears the stop time and sets the block
    // back to selected.
    playAudioWithPosition(static_cast<double>(start) / samples);
    block.setState(kChordSetBlockStatePlaying);
    d.playbackStopTime = d.playerDuration() * static_cast<double>(end) / samples;
    // A set that lies wholly before the first beat has both ends read as 0, and such an empty
    // range is halted at once.
    if (start >= end) pauseAudio();
}

void AudioChordAssistView::locatorSyncButtonDidTap() {
    Impl& d = *d_;
    const bool on = !d.locatorSyncButton->isSelected();
    d.locatorSyncButton->setSelected(on);
    model::ViewStates::sharedInstance().setAcaLocatorSyncButton(on);
    // The list scrolls right away, because the timer scrolls it only while the song plays.
    if (on) d.chordListView->scrollToLocatorAnimated(true);
}

// Player and timer stay, so the next tap plays the song again from the start without making a new
// player.
void AudioChordAssistView::audioPlayerDidFinishPlaying(bool) {
    Impl& d = *d_;
    d.showPlayIcon(false);
    d.wholeWaveformView->setLocatorPosition(0);
    d.chordListView->setLocatorPosition(0);
    d.wholeWaveformView->setCurrentTimeText(QStringLiteral("0:00"));
    disableAutoStoppingPlayback();
}

// During a touch just the locators and the time text move; the player follows when the touch ends.
void AudioChordAssistView::touchDidBeginInACAWaveformView(ACAWaveformView& view) {
    updatePlaybackPositionWithLocatorsOnly(view.locatorPosition(), true);
    if (model::ViewStates::sharedInstance().acaLocatorSyncButton()) d_->chordListView->scrollToLocatorAnimated(true);
}

void AudioChordAssistView::touchDidMoveInACAWaveformView(ACAWaveformView& view) {
    updatePlaybackPositionWithLocatorsOnly(view.locatorPosition(), true);
    if (model::ViewStates::sharedInstance().acaLocatorSyncButton()) d_->chordListView->scrollToLocatorAnimated(false);
}

void AudioChordAssistView::touchDidEndInACAWaveformView(ACAWaveformView& view) {
    updatePlaybackPositionWithLocatorsOnly(view.locatorPosition(), false);
    // The chosen place may lie outside the set that was playing, so its automatic stop no longer
    // applies.
    disableAutoStoppingPlayback();
}

void AudioChordAssistView::didChangeLocatorPositionUpdatingPlaybackTime(ACAChordListScrollView&, double position,
                                                                        bool updatingPlaybackTime) {
    // The two flags have opposite senses, hence the negation.
    updatePlaybackPositionWithLocatorsOnly(position, !updatingPlaybackTime);
}

std::int64_t AudioChordAssistView::measureIndexAtPlaybackPosition() {
    Impl& d = *d_;
    // The locator's fraction is turned into a sample, so 0.25 of 8000000 asks for sample 2000000.
    // No player is needed for this.
    return d.chordListView->measureIndexOfSample(static_cast<std::int64_t>(
        d.wholeWaveformView->locatorPosition() * static_cast<double>(d.numberOfTargetMediaSamples)));
}

}  // namespace nw::chordassist
