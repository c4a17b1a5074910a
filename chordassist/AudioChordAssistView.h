// The chord-assist screen (place 32 of the main screen): the song picked from
// the music library with its information, its waveform overview and chord
// list, playback with the locators, the 26 chord-set blocks with the
// measure-length stepper, the section strip the blocks are dropped on, and the
// current chord of the pattern sequence. It is the analysis queue's delegate
// while shown. Its parts live in files by concern: AudioChordAssistLayout.cpp
// (composition per device class), AudioChordAssistView.cpp (song choice,
// analysis reports, settings, leaving), AudioChordAssistPlayback.cpp,
// AudioChordAssistChordSets.cpp. Main thread only; the waveform extraction
// runs on its own worker (WaveformExtraction.h) and reports on the main queue.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/controls/menus/BalloonView.h"
#include "chordassist/WaveformExtraction.h"
#include "chordassist/analysis/AudioChordAnalyzer.h"
#include "chordassist/config/ACAConfigView.h"
#include "chordassist/sets/ACAChordSetBlockView.h"
#include "chordassist/views/ACAChordListScrollView.h"
#include "chordassist/views/ACAWaveformView.h"
#include "platform/media/MediaItem.h"
#include "platform/foundation/PropertyList.h"

namespace nw::platform {
class LogChannel;
}
namespace nw::platform::audio {
class AudioFilePlayer;
class AudioDriver;
}  // namespace nw::platform::audio

namespace nw::model {
class SectionModel;
}

namespace nw::mainscreen {
class SectionView;
}

namespace nw::chordassist {

class ACAAudioSelectViewController;
class ACAChordListView;

class AudioChordAssistView : public QWidget,
                             public AudioChordAnalyzerDelegate,
                             public ACAWaveformViewDelegate,
                             public ACAChordListScrollViewDelegate,
                             public ACAChordSetBlockViewDelegate,
                             public ACAConfigViewDelegate,
                             public app::BalloonViewDelegate {
public:
    // Tags of the screen's views.
    static constexpr int kInfoAreaTag = 2600, kPlayButtonTag = 2601, kPlayIconTag = 2602, kArtworkTag = 2603,
                         kTitleTag = 2604, kArtistTag = 2605, kAlbumTag = 2606, kTempoTag = 2607,
                         kSelectButtonTag = 2608, kMeasureLengthTag = 2609, kDimmingTag = 2610,
                         kConfigButtonTag = 2611, kConfigCoverTag = 2612, kConfigViewTag = 2613;
    static constexpr double kPlaybackTimerInterval = 0.02;

    explicit AudioChordAssistView(QWidget* parent = nullptr);
    ~AudioChordAssistView() override;

    // ---- Called by the main screen ----
    // Refresh on becoming visible or active.
    void update();
    void updateChordInfoAtMeasureBeat(std::int64_t measure, std::int64_t beat);
    // The engines started: the locators follow the player again.
    void updateLocator();
    void updateProjectTempoInConfig();
    void updateAudioVolume();
    mainscreen::SectionView* sectionView() const;
    // Hidden: the analysis queue loses its delegate; shown: the screen is it.
    void setVisible(bool visible) override;

    // ---- Song choice, extraction and analysis ----
    void analyzeItem(const platform::media::MediaItem& item);
    void audioSelectButtonDidTap();
    // What the picker answered (the picker's result block).
    void audioSelectionDidFinish(std::optional<platform::media::MediaItem> item);
    void exitButtonDidTap();
    void configButtonDidTap();
    // The application's life cycle (its will-resign-active and
    // did-become-active notifications): pause and keep the shown record;
    // refresh when shown.
    void applicationWillResignActive();
    void applicationDidBecomeActive();
    void updateViewWithScrollingToTop(bool scrollingToTop);
    void updateAudioInfoViewWithItem(const platform::media::MediaItem* item);
    void updateTempoLabel();
    void createTemporaryAnalyzedData();
    void updateAnalyzingDataWithBeatDataMeasureDataChordData(const std::vector<std::int64_t>& beats,
                                                             const std::vector<std::int64_t>& measures,
                                                             const plist::Array& chords);
    void targetItemAnalysisDoneSuccessfully(bool successfully);

    // ---- Playback and locators ----
    void initializeAudioPlayer();
    void playAudioWithPosition(double fraction);
    void pauseAudio();
    void disableAutoStoppingPlayback();
    void playButtonDidTap();
    void onAudioPlaybackTimer();
    void updatePlaybackPositionWithLocatorsOnly(double fraction, bool locatorsOnly);
    void updatePlaybackStopTimeWithChordSetData(const plist::Dictionary& chordSet);
    void chordSetBlockDidTapToStartPlayback(ACAChordSetBlockView& block) override;
    void locatorSyncButtonDidTap();
    std::int64_t measureIndexAtPlaybackPosition() override;
    void audioPlayerDidFinishPlaying(bool successfully);

    // ---- Chord sets ----
    void chordSetBlockDidSelect(ACAChordSetBlockView* block) override;
    void updateSelectedChordSetBlockUpdatingPlayingBlock(ACAChordSetBlockView* block, bool updatingPlayingBlock);
    void updateMeasureLength();
    void measureLengthDidChange();
    // The long press of a block, at a point of the screen.
    void chordSetBlockTouchAndHold(ACAChordSetBlockView& block, app::GestureState state, QPointF point);
    void createImageOfChordSetBlockAtPoint(ACAChordSetBlockView& block, QPointF point);
    void resetTouchAndHoldOfChordSetBlock();
    // Writes the selected chord set into section `section` (0..25) through
    // the shared transfer; false when nothing was written.
    bool setSelectedChordToSection(std::int64_t section);
    // The drop of the selected block's drag at a point of the screen; false
    // when it lies outside the strip or beside every cell.
    bool dropSelectedChordSetAtPoint(QPointF point);
    QWidget* chordSetBlockImageView() const;
    ACAChordSetBlockView* chordSetBlock(std::int64_t index) const;

    // ---- Delegates ----
    void analysisUpdatedWithItemProgress(AudioChordAnalyzer&, const platform::media::MediaItem& item,
                                         float progress) override;
    void analysisFinishedWithItem(AudioChordAnalyzer&, const platform::media::MediaItem& item) override;
    void analysisFailedWithItem(AudioChordAnalyzer&, const platform::media::MediaItem& item) override;
    void analysisCancelled(AudioChordAnalyzer&) override;
    void analysisStartedWithItem(AudioChordAnalyzer&, const platform::media::MediaItem& item) override;
    void analysisUpdatedWithItemBeatDataMeasureDataChordData(AudioChordAnalyzer&,
                                                             const platform::media::MediaItem& item,
                                                             const std::vector<std::int64_t>& beats,
                                                             const std::vector<std::int64_t>& measures,
                                                             const plist::Array& chords) override;
    void touchDidBeginInACAWaveformView(ACAWaveformView&) override;
    void touchDidMoveInACAWaveformView(ACAWaveformView&) override;
    void touchDidEndInACAWaveformView(ACAWaveformView&) override;
    void didUpdateWithScale(ACAChordListScrollView&, double factor) override;
    void didChangeLocatorPositionUpdatingPlaybackTime(ACAChordListScrollView&, double position,
                                                      bool updatingPlaybackTime) override;
    // Fractions of the song, -1 for unchanged.
    void didChangeChordSetWithPositionWidth(ACAChordListScrollView&, double position, double width) override;
    void scrollViewDidScroll(ACAChordListScrollView&) override;
    plist::Dictionary* analyzedDataForChordSetBlockView(ACAChordSetBlockView&) override;
    void didCreateAtIndex(ACAChordSetBlockView&, std::int64_t index) override;
    void didUpdatedAtIndex(ACAChordSetBlockView&, std::int64_t index) override;
    void didDeleteAtIndex(ACAChordSetBlockView&, std::int64_t index) override;
    void didTouchAndHold(ACAChordSetBlockView& block, app::GestureRecognizer& recognizer) override;
    plist::Dictionary* analyzedDataForACAConfigView(ACAConfigView&) override;
    std::optional<platform::media::MediaItem> targetMediaItemForACAConfigView(ACAConfigView&) override;
    void acaConfigViewAudioTempoUpdated(ACAConfigView&) override;
    void acaConfigViewBeatShiftedToValue(ACAConfigView&, std::int64_t beatShift) override;
    void acaConfigViewStartedChordAnalyzing(ACAConfigView&) override;
    void balloonViewWillDisappear(app::BalloonView&) override;

    // The screen's development log ("chordassist"): a song that cannot be
    // played, a record that cannot be saved. Main thread (as the screen).
    static platform::LogChannel& screenLog();

    // ---- Seams and state for tests ----
    // Makes the player of a song (default: AudioFilePlayer on the preview driver).
    using PlayerFactory = std::function<std::unique_ptr<platform::audio::AudioFilePlayer>(
        const platform::media::MediaItem&)>;
    void setPlayerFactoryForTesting(PlayerFactory factory);
    // What opens the song picker; the screen calls it with its result block.
    using PickerPresenter = std::function<void(std::function<void(std::optional<platform::media::MediaItem>)>)>;
    void setPickerPresenterForTesting(PickerPresenter presenter);

    const std::optional<platform::media::MediaItem>& targetMediaItem() const;
    const std::optional<plist::Dictionary>& targetAnalyzedData() const;
    plist::Dictionary* mutableTargetAnalyzedData();
    std::int64_t numberOfTargetMediaSamples() const;
    const WaveformData& waveformData() const;
    WaveformExtractor& extractor();
    std::int64_t selectedChordSetBlockIndex() const;
    double playbackStopTime() const;
    platform::audio::AudioFilePlayer* audioPlayer() const;
    double locatorPosition() const;
    QString currentChordText() const;
    QString currentTimeText() const;
    ACAWaveformView& waveformView() const;
    ACAChordListView& chordListView() const;
    ACAChordListScrollView& chordListScrollView() const;
    ACAAudioSelectViewController& audioSelectViewController() const;
    double progressBarValue() const;  // -1 while hidden

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

}  // namespace nw::chordassist
