// The chord-assist screen: composition per device class, song choice, the
// waveform extraction's outcomes, the analysis queue's reports, the settings
// balloon and leaving.
#include "chordassist/AudioChordAssistView.h"

#include <QKeyEvent>
#include <QPainter>
#include <cmath>

#include "app/controls/views/ViewTags.h"
#include "app/shell/BundleImage.h"
#include "chordassist/AudioChordAssistViewImpl.h"
#include "chordassist/sets/ChordSetBlockLogic.h"
#include "chordassist/sets/ChordSetTransfer.h"
#include "chordassist/store/ACADatabaseManager.h"
#include "chordassist/store/AnalyzedData.h"
#include "midi/MidiPort.h"
#include "model/AppUtility.h"
#include "model/ModelManager.h"
#include "model/ViewStates.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/log/LogChannel.h"
#include "sequencer/hub/SequenceManager.h"

namespace nw::chordassist {

using platform::media::MediaItem;
namespace st = store;

namespace {

// Name of the notice that exitButtonDidTap posts as its last step. This class doesn't hide itself
// on exit, so taking the screen down is left to whoever observes this name.
constexpr const char* kDismissAudioChordAssistNotification = "dismiss_audio_chord_assist";

}  // namespace

// Formats seconds as minutes and two-digit seconds, dropping the fraction: 125.9 becomes 2:05.
// Zero, negative and NaN inputs all fail the comparison and give 0:00. Minutes never roll over
// into hours, so 3600 gives 60:00.
QString timeText(double seconds) {
    const auto whole = static_cast<std::int64_t>(seconds > 0 ? seconds : 0);
    return QString::asprintf("%d:%02d", static_cast<int>(whole / 60), static_cast<int>(whole % 60));
}

// The filled width is the widget's width times progress_, so 0.25 on a 400-pixel bar paints 100
// pixels. The fill is half transparent, which keeps what lies beneath it readable.
void ACAProgressBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(QRectF(0, 0, width() * progress_, height()), QColor::fromRgbF(0.08f, 0.39f, 0.98f, 0.5f));
}

// ---- Composition ----

AudioChordAssistView::AudioChordAssistView(QWidget* parent) : QWidget(parent), d_(std::make_unique<Impl>(*this)) {
    // The widgets have to exist before the next line makes this screen the queue's delegate,
    // because the report handlers use them without null checks.
    d_->build();
    AudioChordAnalyzer::sharedAnalyzer().setDelegate(this);
    // The centre calls observers on the posting thread: the shell posts the
    // life-cycle notices on the main thread.
    auto& center = foundation::NotificationCenter::defaultCenter();
    // The observers hold only a weak reference, so they don't prolong the life of the flag. Once
    // the Impl that owns it is gone, expired() turns true and the callbacks leave before touching
    // this.
    std::weak_ptr<bool> alive = d_->alive;
    d_->lifeCycleObservers[0] =
        center.addObserver(midi::kApplicationWillResignActiveNotification, [this, alive](const auto&) {
            if (!alive.expired()) applicationWillResignActive();
        });
    d_->lifeCycleObservers[1] =
        center.addObserver(midi::kApplicationDidBecomeActiveNotification, [this, alive](const auto&) {
            if (!alive.expired()) applicationDidBecomeActive();
        });
}

// Everything that could still call back is detached while d_ is intact: the observers first, then
// the queue, then the playback timer. The delegate is cleared only if it is still this screen,
// since the song picker may hold that place.
AudioChordAssistView::~AudioChordAssistView() {
    for (int token : d_->lifeCycleObservers) foundation::NotificationCenter::defaultCenter().removeObserver(token);
    if (AudioChordAnalyzer::sharedAnalyzer().delegate() == this) AudioChordAnalyzer::sharedAnalyzer().setDelegate(nullptr);
    *d_->alive = false;
    if (d_->audioPlaybackTimer) d_->audioPlaybackTimer->cancel();
    delete d_->configBalloonView;  // a popup of its own, with the settings inside
}

// The background image is stretched to the whole widget without keeping its proportions. A plain
// dark fill stands in when there is no image.
void AudioChordAssistView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!d_->background.isNull())
        p.drawImage(rect(), d_->background);
    else
        p.fillRect(rect(), QColor(30, 32, 38));
}

void AudioChordAssistView::keyPressEvent(QKeyEvent* event) {
    // Escape acts as the exit button.
    if (event->key() == Qt::Key_Escape) {
        exitButtonDidTap();
        // Accepting the event keeps Escape from travelling on to the parent widget. Other keys
        // take the default route below.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The queue reports to one delegate at a time, so this screen listens only while shown. Reports
// sent while it is hidden don't reach it, which is why update() reads the store and the queue
// again.
void AudioChordAssistView::setVisible(bool visible) {
    QWidget::setVisible(visible);
    AudioChordAnalyzer::sharedAnalyzer().setDelegate(visible ? this : nullptr);
}

mainscreen::SectionView* AudioChordAssistView::sectionView() const { return d_->sectionView; }

platform::LogChannel& AudioChordAssistView::screenLog() {
    static auto* channel = new platform::LogChannel("chordassist");  // never destroyed: logs may come at exit
    return *channel;
}

// ---- Helpers ----

bool AudioChordAssistView::Impl::targetIsAnalyzing() const {
    // Asks about the song the queue is working on at this moment, a narrower question than
    // isMediaItemAnalyzing, which the indicator uses for queued songs too. False without a target
    // or without a current item.
    const auto current = AudioChordAnalyzer::sharedAnalyzer().currentAnalyzingItem();
    return targetMediaItem && current && *current == *targetMediaItem;
}

// Stores the in-memory record under the song's persistent ID and does nothing if either the song
// or the record is missing. A failed save is logged and not reported to the caller; the record in
// memory stays as it was.
void AudioChordAssistView::Impl::saveTargetRecord() {
    if (!targetMediaItem || !targetAnalyzedData) return;
    const std::string id = st::persistentIDString(*targetMediaItem);
    if (!st::ACADatabaseManager::sharedManager().saveAnalyzedData(&*targetAnalyzedData, id))
        screenLog().log("the record of song " + id + " (" + targetMediaItem->assetPath.string() +
                        ") could not be saved");
}

// Replaces the in-memory record with the stored one, so unsaved edits are lost: callers save first
// or hold back what they want to keep. Pointers into the old record, such as one from
// selectedChordSet, must be fetched again afterwards.
void AudioChordAssistView::Impl::reloadTargetRecord() {
    if (!targetMediaItem) return;
    targetAnalyzedData =
        st::ACADatabaseManager::sharedManager().analyzedDataWithMediaID(st::persistentIDString(*targetMediaItem));
}

void AudioChordAssistView::Impl::showProgress(double progress) {
    progressView->setProgress(progress);
    progressView->show();
    // The bar shares its place with other widgets, so it is brought to the front each time. The
    // accessible text below reads the value back from the bar and cuts it to whole percent: 0.426
    // is announced as 42 %.
    progressView->raise();
    wholeWaveformView->setAccessibleName(localizedText("Analysis Progress", "解析進捗"));
    wholeWaveformView->setAccessibleDescription(
        QString::asprintf("%d %%", static_cast<int>(progressView->progress() * 100)));
}

// Clears the accessible texts together with the bar, otherwise a screen reader would go on
// announcing the last percentage. After this, progressBarValue() returns -1.
void AudioChordAssistView::Impl::hideProgress() {
    progressView->hide();
    wholeWaveformView->setAccessibleName(QString());
    wholeWaveformView->setAccessibleDescription(QString());
}

// The cover is visible exactly when the button is disabled. Change the two only through this
// method so they can't drift apart.
void AudioChordAssistView::Impl::setConfigEnabled(bool enabled) {
    configButton->setEnabled(enabled);
    configCover->setVisible(!enabled);
}

// Two independent jobs keep the indicator on: the waveform extraction and the queued analysis.
// While a newly chosen song is being extracted the target is empty, so only the extractor counts
// then.
void AudioChordAssistView::Impl::updateWholeWaveformIndicator() {
    const bool queued = targetMediaItem && AudioChordAnalyzer::sharedAnalyzer().isMediaItemAnalyzing(*targetMediaItem);
    wholeWaveformView->setIndicatorVisible(extractor.isRunning() || queued);
}

void AudioChordAssistView::Impl::refreshChordSetFrames() {
    // Without a record the waveform's frames are removed, while the chord list's frame is left
    // untouched, as it has nothing to be computed from.
    if (targetAnalyzedData)
        wholeWaveformView->updateChordSetFramesWithAnalyzedDataNumberOfSamplesSelectedChordSetIndex(
            *targetAnalyzedData, numberOfTargetMediaSamples, selectedChordSetBlockIndex);
    else
        wholeWaveformView->removeAllChordSetFrames();
    if (targetAnalyzedData)
        chordListScrollView->updateChordSetFrameWithAnalyzedDataNumberOfSamples(*targetAnalyzedData,
                                                                                numberOfTargetMediaSamples);
}

void AudioChordAssistView::Impl::reloadChordList(bool scrollingToTop, bool recreating) {
    // The list gets its data first and is redrawn second, so the redraw already uses the new
    // record. The pointer is null when there is no record.
    chordListView->updateWithAnalyzedDataNumberOfSamplesScrollingToTop(q.mutableTargetAnalyzedData(),
                                                                       numberOfTargetMediaSamples, scrollingToTop);
    chordListView->updateViewWithRecreatingTextures(recreating);
}

void AudioChordAssistView::Impl::updateAllBlocks() {
    for (ACAChordSetBlockView* block : chordSetBlocks) block->update();
}

// Looks the set up in the live record rather than in a copy. Callers test the result for null,
// since there may be no record or no selection.
plist::Dictionary* AudioChordAssistView::Impl::selectedChordSet() {
    return ChordSetBlockLogic::chordSetAtIndex(q.mutableTargetAnalyzedData(), selectedChordSetBlockIndex);
}

// ---- Called by the main screen ----

void AudioChordAssistView::update() {
    Impl& d = *d_;
    // While the target is under analysis, the record in memory is ahead of the store and is kept.
    // In every other case the store wins, so edits must have been saved before this call, as
    // applicationWillResignActive does.
    if (d.targetMediaItem && !d.targetIsAnalyzing()) {
        d.reloadTargetRecord();
        d.hideProgress();
    }
    updateViewWithScrollingToTop(false);
    // With no selection the index is -1, chordSetBlock returns null and no block is marked.
    if (ACAChordSetBlockView* block = chordSetBlock(d.selectedChordSetBlockIndex))
        block->setState(kChordSetBlockStateSelected);
    const sequencer::MeasBeat now = sequencer::SequenceManager::sharedManager().pattSeq()->currentMeasureAndBeat();
    updateChordInfoAtMeasureBeat(now.meas, now.beat);
    d.sectionView->update();
    QWidget::update();
}

void AudioChordAssistView::updateChordInfoAtMeasureBeat(std::int64_t measure, std::int64_t beat) {
    d_->currentChordLabel->setText(QString::fromStdString(ChordSetTransfer::currentChordText(measure, beat)));
}

// Runs the playback timer's handler at once instead of waiting for its next tick. Nothing moves
// while the player is missing or stopped.
void AudioChordAssistView::updateLocator() {
    if (d_->audioPlayer && d_->audioPlayer->isPlaying()) onAudioPlaybackTimer();
}

void AudioChordAssistView::updateProjectTempoInConfig() { d_->configView->updateProjectTempo(); }

// The model holds the volume; this copies it to the running player, the song picker and the
// settings slider. The player exists only at times, hence the check.
void AudioChordAssistView::updateAudioVolume() {
    const float volume = model::ModelManager::sharedManager().appModel().acaAudioVolume();
    if (d_->audioPlayer) d_->audioPlayer->setVolume(volume);
    d_->audioSelectViewController->setAudioVolume(volume);
    d_->configView->updateAudioVolumeSlider();
}

// ---- Song choice ----

void AudioChordAssistView::analyzeItem(const MediaItem& item) {
    const std::string id = st::persistentIDString(item);
    const auto& table = st::ACADatabaseManager::sharedManager().tempoDatabase();
    // A song with an entry in the tempo table, or one already in the queue, is not queued again,
    // so this may be called repeatedly for the same song.
    if (table.count(id) || AudioChordAnalyzer::sharedAnalyzer().isMediaItemAnalyzing(item)) return;
    AudioChordAnalyzer::sharedAnalyzer().startAnalyzingMediaItemWithReanalyzing(&item, false);
}

void AudioChordAssistView::audioSelectButtonDidTap() {
    Impl& d = *d_;
    // A running extraction is stopped before the picker opens, so an earlier choice can't deliver
    // its waveform over the next one.
    if (d.extractor.isRunning()) d.extractor.cancel();
    initializeAudioPlayer();
    // During the target's analysis the record is only temporary. It is written by
    // targetItemAnalysisDoneSuccessfully once the stored result has been merged in.
    if (!d.targetIsAnalyzing()) d.saveTargetRecord();
    std::weak_ptr<bool> alive = d.alive;
    // The picker is the queue's delegate while it shows. It answers whenever
    // it closes, with a song or without (nil): the screen hears the queue
    // again before it queues the choice, so the choice's reports reach it.
    auto result = [this, alive](std::optional<MediaItem> item) {
        // The picker can answer after this screen has been destroyed, so the flag is tested before
        // any member is used.
        if (alive.expired()) return;
        if (isVisible()) AudioChordAnalyzer::sharedAnalyzer().setDelegate(this);
        audioSelectionDidFinish(std::move(item));
    };
    // A presenter set through setPickerPresenterForTesting takes the place of the real picker and
    // receives the same callback.
    if (d.pickerPresenter)
        d.pickerPresenter(result);
    else
        d.audioSelectViewController->showWithResult(result, this);
}

// A usable choice empties the screen and starts the extraction. Anything else, a closed picker or
// a song that can't be analysed, falls back to the song already shown, if there is one.
void AudioChordAssistView::audioSelectionDidFinish(std::optional<MediaItem> item) {
    Impl& d = *d_;
    if (item && AudioChordAnalyzer::isAnalyzableItem(&*item)) {
        AudioChordAnalyzer::sharedAnalyzer().makeMediaItemTopPriority(&*item);
        analyzeItem(*item);
        // The target stays empty until the extraction delivers, and analysisDidFinish sets it.
        // Queue reports arriving in between have no target to match; analysisDidFinish catches up
        // by reading the store and the queue.
        d.targetMediaItem.reset();
        d.targetAnalyzedData.reset();
        d.selectedChordSetBlockIndex = -1;
        d.unplayablePath.clear();
        d.dimmingView->hide();
        d.setConfigEnabled(false);
        updateAudioInfoViewWithItem(&*item);
        updateMeasureLength();
        d.waveformData = {};
        d.wholeWaveformView->setWaveformData({});
        d.chordListView->setWaveformData({});
        // Passing null makes the list show no record, in step with the record reset above; the old
        // song's chords would otherwise stay on screen beside the new title.
        d.chordListView->updateWithAnalyzedDataNumberOfSamplesScrollingToTop(nullptr, 0, false);
        d.wholeWaveformView->removeAllChordSetFrames();
        d.wholeWaveformView->draw();
        d.wholeWaveformView->setIndicatorVisible(true);
        d.chordListView->updateViewWithRecreatingTextures(true);
        d.chordListScrollView->setSelectedChordSetIndex(-1);
        d.wholeWaveformView->setDurationText(QStringLiteral("0:00"));
        for (ACAChordSetBlockView* block : d.chordSetBlocks) block->setState(kChordSetBlockStateEmpty);
        // Started after the views have been emptied, because the progress handler draws partial
        // waveforms into the same view.
        d.startExtraction(*item);
    } else if (d.targetMediaItem) {
        // Makes sure the song still on screen gets its analysis. Unless that analysis is running
        // now, the record is read back from the store, where audioSelectButtonDidTap had just
        // saved it.
        analyzeItem(*d.targetMediaItem);
        if (!d.targetIsAnalyzing()) {
            d.reloadTargetRecord();
            updateViewWithScrollingToTop(false);
        }
    }
    d.updateWholeWaveformIndicator();
}

void AudioChordAssistView::Impl::startExtraction(const MediaItem& item) {
    WaveformExtractor::Handlers handlers;
    // Each report carries the waveform so far along with the fraction done, so the picture grows
    // while the file is read. These partial bytes go to the whole-song view only; the chord list
    // gets its waveform at the end.
    handlers.progress = [this](const WaveformExtractor::Progress& progress) {
        wholeWaveformView->setWaveformDataProgress(progress.fraction);
        wholeWaveformView->setWaveformData(WaveformData{progress.bytes});
        wholeWaveformView->draw();
    };
    // The song is captured by value: the reference passed to startExtraction may be gone by the
    // time this runs.
    handlers.finished = [this, item](WaveformBytes bytes, std::int64_t samples) {
        analysisDidFinish(item, std::move(bytes), samples);
    };
    handlers.failed = [this] { analysisDidFailed(); };
    extractor.start(item, std::move(handlers));
}

// The song has to be set first, since both the record lookup and the temporary record depend on
// it. A stored record is preferred; createTemporaryAnalyzedData then adds to it, or builds one,
// only if the queue is working on this song. The full redraw comes last, when song, samples,
// waveform and record agree.
void AudioChordAssistView::Impl::analysisDidFinish(const MediaItem& item, WaveformBytes bytes, std::int64_t samples) {
    targetMediaItem = item;
    numberOfTargetMediaSamples = samples;
    waveformData = WaveformData{std::move(bytes)};
    reloadTargetRecord();
    q.createTemporaryAnalyzedData();
    q.updateViewWithScrollingToTop(true);
}

// Returns the screen to its state without a song: the info area shows only the large select button
// and the waveform is blank. No target is set here, so later reports for the failed song are not
// taken up.
void AudioChordAssistView::Impl::analysisDidFailed() {
    updateWholeWaveformIndicator();
    q.updateAudioInfoViewWithItem(nullptr);
    wholeWaveformView->setWaveformData({});
    wholeWaveformView->removeAllChordSetFrames();
    wholeWaveformView->draw();
}

void AudioChordAssistView::createTemporaryAnalyzedData() {
    Impl& d = *d_;
    // Only the song under analysis right now gets a temporary record. A song still waiting in the
    // queue gets one when analysisStartedWithItem arrives.
    if (!d.targetIsAnalyzing()) return;
    // An existing record is kept, so a repeated analysis doesn't wipe its chord sets. A new record
    // is filled with kNumberOfChordSets default sets, which gives the blocks something to edit
    // before any result exists.
    if (!d.targetAnalyzedData) {
        plist::Array sets;
        for (int i = 0; i < st::kNumberOfChordSets; ++i) sets.push_back(st::makeDefaultChordSet());
        d.targetAnalyzedData = plist::Dictionary{};
        (*d.targetAnalyzedData)[st::kChordSetKey] = std::move(sets);
    }
    (*d.targetAnalyzedData)[st::kTempoTypeKey] = static_cast<std::int64_t>(AudioChordAnalyzer::sharedAnalyzer().currentAnalyzingTempoType());
    updateTempoLabel();
}

// Puts partial results into the in-memory record without saving. The keys carry a suffix taken
// from the record's tempo type, so createTemporaryAnalyzedData must have stored that type first;
// results kept under other suffixes are untouched.
void AudioChordAssistView::updateAnalyzingDataWithBeatDataMeasureDataChordData(
    const std::vector<std::int64_t>& beats, const std::vector<std::int64_t>& measures, const plist::Array& chords) {
    Impl& d = *d_;
    if (!d.targetAnalyzedData) return;
    const std::string suffix = st::tempoTypeSuffix(st::tempoTypeOf(*d.targetAnalyzedData)).value_or("");
    auto toArray = [](const std::vector<std::int64_t>& v) {
        plist::Array a;
        a.reserve(v.size());
        for (std::int64_t x : v) a.push_back(x);
        return a;
    };
    (*d.targetAnalyzedData)[st::kBeatKey + suffix] = toArray(beats);
    (*d.targetAnalyzedData)[st::kMeasureKey + suffix] = toArray(measures);
    (*d.targetAnalyzedData)[st::kChordKey + suffix] = chords;
}

// A missing record counts as tempo 0, and any tempo not above 0 leaves the label empty rather than
// showing 0 BPM.
void AudioChordAssistView::updateTempoLabel() {
    const std::int64_t tempo = d_->targetAnalyzedData ? st::tempoInAnalyzedData(*d_->targetAnalyzedData) : 0;
    d_->tempoLabel->setText(tempo > 0 ? QString::asprintf("%d BPM", static_cast<int>(tempo)) : QString());
}

// Redraws the whole screen from the current state and loads nothing itself, so the target, the
// record and the waveform must be up to date beforehand.
void AudioChordAssistView::updateViewWithScrollingToTop(bool scrollingToTop) {
    Impl& d = *d_;
    d.setConfigEnabled(d.targetAnalyzedData && st::chordDataInAnalyzedData(*d.targetAnalyzedData));
    d.wholeWaveformView->setWaveformDataProgress(1);
    d.wholeWaveformView->setWaveformData(d.waveformData);
    d.wholeWaveformView->draw();
    d.refreshChordSetFrames();
    d.updateWholeWaveformIndicator();
    updateTempoLabel();
    d.wholeWaveformView->setCurrentTimeText(QStringLiteral("0:00"));
    // The duration comes in milliseconds: 215000 becomes 215.0 seconds and shows as 3:35. Without
    // a target it shows 0:00.
    d.wholeWaveformView->setDurationText(
        timeText(d.targetMediaItem ? static_cast<double>(d.targetMediaItem->playbackDurationMs) / 1000.0 : 0));
    // A progress of -1 is not a fraction to draw, so the bar is left as it is. This branch brings
    // the bar back when the screen returns in the middle of an analysis.
    if (d.targetIsAnalyzing() && AudioChordAnalyzer::sharedAnalyzer().currentAnalysisProgress() != -1)
        d.showProgress(AudioChordAnalyzer::sharedAnalyzer().currentAnalysisProgress());
    // The waveform must be handed over before the reload, which recreates the list's textures.
    d.chordListView->setWaveformData(d.waveformData);
    d.reloadChordList(scrollingToTop, true);
    d.updateAllBlocks();
    updateMeasureLength();
    d.configView->update();
}

// Switches the info area between two layouts. With null only the select button remains, filling
// the area; with a song the button shrinks to the right edge and the other widgets appear.
void AudioChordAssistView::updateAudioInfoViewWithItem(const MediaItem* item) {
    Impl& d = *d_;
    for (QWidget* w : std::initializer_list<QWidget*>{d.playButton, d.playIconView, d.artworkView, d.titleLabel,
                                                     d.artistLabel, d.albumLabel, d.tempoLabel})
        w->setVisible(item != nullptr);
    const int areaW = d.infoArea->width(), areaH = d.infoArea->height();
    if (!item) {
        d.selectButton->setGeometry(0, 0, areaW, areaH);
        d.selectButton->setSmall(false);
        return;
    }
    d.selectButton->setGeometry(areaW - static_cast<int>(d.layout.selectSmallWidth), 0,
                                static_cast<int>(d.layout.selectSmallWidth), areaH);
    d.selectButton->setSmall(true);
    d.artworkView->setPixmap(QPixmap::fromImage(d.defaultArtwork));
    d.titleLabel->setText(QString::fromStdString(item->title));
    d.artistLabel->setText(QString::fromStdString(item->artist));
    d.albumLabel->setText(QString::fromStdString(item->albumTitle));
    d.tempoLabel->clear();
    const int titleW = d.titleLabel->width();
    // The artist label shrinks to its text so that the album can follow directly behind it. With a
    // 200-pixel title and an 80-pixel artist name the album is 120 wide; an artist name of 200 or
    // more leaves it no width.
    const int artistW = std::min(titleW, d.artistLabel->fontMetrics().horizontalAdvance(d.artistLabel->text()));
    d.artistLabel->resize(artistW, d.artistLabel->height());
    d.albumLabel->setGeometry(d.artistLabel->x() + artistW + static_cast<int>(d.layout.infoGap), d.albumLabel->y(),
                              std::max(0, titleW - artistW), d.albumLabel->height());
    d.playButton->setAccessibleName(QString("%1 %2").arg(QString::fromStdString(item->title), localizedText("Playback", "再生")));
}

// Success, failure and cancellation all end here and are treated alike: the argument is unnamed
// and unused. What the store holds afterwards decides what is shown.
void AudioChordAssistView::targetItemAnalysisDoneSuccessfully(bool) {
    Impl& d = *d_;
    // Lowering the flag makes a list refresh still waiting from the analysis do nothing, and lets
    // the next analysis schedule its own.
    d.canUpdateChordListViewWhileChordAnalyzing = false;
    d.hideProgress();
    // Asks the extractor alone. On a cancellation the queue still counts the song as its own, as
    // analysisCancelled tests, so updateWholeWaveformIndicator would leave the indicator on.
    d.wholeWaveformView->setIndicatorVisible(d.extractor.isRunning());
    // Chord sets edited while the song was analysed survive the stored result.
    std::optional<plist::Value> kept;
    if (d.targetAnalyzedData) {
        const auto sets = d.targetAnalyzedData->find(st::kChordSetKey);
        if (sets != d.targetAnalyzedData->end() && sets->second.asArray()) kept = sets->second;
    }
    // The reload overwrites the record, which is why the chord sets were copied out above. They
    // are put back next and the merged record is saved, so the store ends up with the new analysis
    // and the user's sets.
    d.reloadTargetRecord();
    if (d.targetAnalyzedData && kept) (*d.targetAnalyzedData)[st::kChordSetKey] = *kept;
    d.setConfigEnabled(d.targetAnalyzedData && st::chordDataInAnalyzedData(*d.targetAnalyzedData));
    d.saveTargetRecord();
    updateTempoLabel();
    d.refreshChordSetFrames();
    d.reloadChordList(false, true);
    d.configView->update();
}

void AudioChordAssistView::exitButtonDidTap() {
    Impl& d = *d_;
    initializeAudioPlayer();
    if (!d.targetIsAnalyzing()) d.saveTargetRecord();
    // Pending gestures and touch-and-hold states are dropped, so none of them can carry on after
    // the screen has gone.
    d.chordListScrollView->resetGestures();
    for (ACAChordSetBlockView* block : d.chordSetBlocks) block->resetTouchAndHold();
    resetTouchAndHoldOfChordSetBlock();
    // Posted last because the observers run inside this call, and they should find the player
    // reset and the record dealt with.
    foundation::NotificationCenter::defaultCenter().post(kDismissAudioChordAssistNotification);
}

// Going away, the song pauses and the shown record is kept: chord-set edits
// are otherwise written only on leaving the screen, and a record made during
// the song's analysis only when the analysis ends, while coming back a shown
// screen reads the store and the queue again.
void AudioChordAssistView::applicationWillResignActive() {
    pauseAudio();
    d_->saveTargetRecord();
}

void AudioChordAssistView::applicationDidBecomeActive() {
    // A hidden screen skips the refresh, as nobody would see it and it isn't listening to the
    // queue.
    if (isVisible()) update();
}

void AudioChordAssistView::configButtonDidTap() {
    Impl& d = *d_;
    // The settings work on a finished record, so they stay closed without a song or record, and
    // also while the song is merely waiting in the queue.
    if (!d.targetAnalyzedData || !d.targetMediaItem || AudioChordAnalyzer::sharedAnalyzer().isMediaItemAnalyzing(*d.targetMediaItem)) return;
    // The button stays highlighted while the balloon is open; balloonViewWillDisappear removes the
    // highlight however it is closed.
    d.configButton->setSelected(true);
    d.configBalloonView->show();
    d.configView->update();
}

void AudioChordAssistView::balloonViewWillDisappear(app::BalloonView&) { d_->configButton->setSelected(false); }

// ---- The analysis queue's reports ----

void AudioChordAssistView::analysisStartedWithItem(AudioChordAnalyzer&, const MediaItem& item) {
    Impl& d = *d_;
    if (!d.isTarget(item)) return;
    d.showProgress(0);
    d.wholeWaveformView->setIndicatorVisible(true);
    // The temporary record must exist before the list reload below, which shows it. It is only
    // created if the queue already names this song as its current item when it sends the report.
    createTemporaryAnalyzedData();
    d.setConfigEnabled(false);
    d.reloadChordList(false, true);
}

void AudioChordAssistView::analysisUpdatedWithItemProgress(AudioChordAnalyzer&, const MediaItem& item, float progress) {
    if (d_->isTarget(item)) d_->showProgress(progress);
}

void AudioChordAssistView::analysisUpdatedWithItemBeatDataMeasureDataChordData(
    AudioChordAnalyzer&, const MediaItem& item, const std::vector<std::int64_t>& beats,
    const std::vector<std::int64_t>& measures, const plist::Array& chords) {
    Impl& d = *d_;
    if (!d.isTarget(item)) return;
    updateAnalyzingDataWithBeatDataMeasureDataChordData(beats, measures, chords);
    // Every report updates the record, but only the first one schedules a list reload, half a
    // second later. The flag stays raised until targetItemAnalysisDoneSuccessfully lowers it, so
    // frequent reports don't each cost a redraw.
    if (d.canUpdateChordListViewWhileChordAnalyzing) return;
    d.canUpdateChordListViewWhileChordAnalyzing = true;
    std::weak_ptr<bool> alive = d.alive;
    dispatch::mainQueue()->after(0.5, [this, alive] {
        // The order of the two tests matters: d_ may be read only once the screen is known to
        // exist. A lowered flag means the analysis ended within the half second and the list is
        // already up to date.
        if (alive.expired() || !d_->canUpdateChordListViewWhileChordAnalyzing) return;
        d_->reloadChordList(false, false);
    });
}

void AudioChordAssistView::analysisFinishedWithItem(AudioChordAnalyzer&, const MediaItem& item) {
    if (d_->isTarget(item)) targetItemAnalysisDoneSuccessfully(true);
}

void AudioChordAssistView::analysisFailedWithItem(AudioChordAnalyzer&, const MediaItem& item) {
    if (d_->isTarget(item)) targetItemAnalysisDoneSuccessfully(false);
}

void AudioChordAssistView::analysisCancelled(AudioChordAnalyzer&) {
    // This report names no song, so the queue itself is asked whether the target was among those
    // it held.
    if (d_->targetMediaItem && AudioChordAnalyzer::sharedAnalyzer().isMediaItemAnalyzing(*d_->targetMediaItem))
        targetItemAnalysisDoneSuccessfully(false);
}

// ---- The settings' reports ----

plist::Dictionary* AudioChordAssistView::analyzedDataForACAConfigView(ACAConfigView&) {
    return mutableTargetAnalyzedData();
}

std::optional<MediaItem> AudioChordAssistView::targetMediaItemForACAConfigView(ACAConfigView&) {
    return d_->targetMediaItem;
}

void AudioChordAssistView::acaConfigViewAudioTempoUpdated(ACAConfigView&) {
    Impl& d = *d_;
    // A tempo change moves measure positions, so everything derived from them is refreshed: label,
    // frames, list, blocks, measure length, and the stop time of the selected set.
    updateTempoLabel();
    d.refreshChordSetFrames();
    d.reloadChordList(false, false);
    d.updateAllBlocks();
    if (ACAChordSetBlockView* block = chordSetBlock(d.selectedChordSetBlockIndex))
        updateSelectedChordSetBlockUpdatingPlayingBlock(block, false);
    updateMeasureLength();
    if (plist::Dictionary* set = d.selectedChordSet()) updatePlaybackStopTimeWithChordSetData(*set);
}

// The shift is saved at once, unlike chord-set edits, which wait until the screen is left. Frames,
// list and stop time are then recomputed from the changed record.
void AudioChordAssistView::acaConfigViewBeatShiftedToValue(ACAConfigView&, std::int64_t beatShift) {
    Impl& d = *d_;
    if (!d.targetAnalyzedData) return;
    (*d.targetAnalyzedData)[st::kBeatShiftKey] = beatShift;
    d.saveTargetRecord();
    d.refreshChordSetFrames();
    d.reloadChordList(false, false);
    if (plist::Dictionary* set = d.selectedChordSet()) updatePlaybackStopTimeWithChordSetData(*set);
}

void AudioChordAssistView::acaConfigViewStartedChordAnalyzing(ACAConfigView&) {
    Impl& d = *d_;
    d.configBalloonView->hide();
    d.updateAllBlocks();
    if (ACAChordSetBlockView* block = chordSetBlock(d.selectedChordSetBlockIndex))
        updateSelectedChordSetBlockUpdatingPlayingBlock(block, false);
    updateMeasureLength();
}

// ---- The chord list's scrolling and zoom ----

void AudioChordAssistView::scrollViewDidScroll(ACAChordListScrollView&) {
    // Scrolling passes false so that the existing textures are reused; recreating them at every
    // scroll step would be wasted work, as the data hasn't changed.
    d_->chordListView->updateViewWithRecreatingTextures(false);
}

void AudioChordAssistView::didUpdateWithScale(ACAChordListScrollView&, double factor) {
    d_->chordListView->updateViewWithScale(factor);
}

// ---- Seams and state ----

void AudioChordAssistView::setPlayerFactoryForTesting(PlayerFactory factory) { d_->playerFactory = std::move(factory); }
void AudioChordAssistView::setPickerPresenterForTesting(PickerPresenter presenter) {
    d_->pickerPresenter = std::move(presenter);
}
const std::optional<MediaItem>& AudioChordAssistView::targetMediaItem() const { return d_->targetMediaItem; }
const std::optional<plist::Dictionary>& AudioChordAssistView::targetAnalyzedData() const {
    return d_->targetAnalyzedData;
}
// Gives direct access to the live record, or null without one. Changes made through the pointer
// are not saved until saveTargetRecord runs.
plist::Dictionary* AudioChordAssistView::mutableTargetAnalyzedData() {
    return d_->targetAnalyzedData ? &*d_->targetAnalyzedData : nullptr;
}
std::int64_t AudioChordAssistView::numberOfTargetMediaSamples() const { return d_->numberOfTargetMediaSamples; }
const WaveformData& AudioChordAssistView::waveformData() const { return d_->waveformData; }
WaveformExtractor& AudioChordAssistView::extractor() { return d_->extractor; }
std::int64_t AudioChordAssistView::selectedChordSetBlockIndex() const { return d_->selectedChordSetBlockIndex; }
double AudioChordAssistView::playbackStopTime() const { return d_->playbackStopTime; }
platform::audio::AudioFilePlayer* AudioChordAssistView::audioPlayer() const { return d_->audioPlayer.get(); }
double AudioChordAssistView::locatorPosition() const { return d_->wholeWaveformView->locatorPosition(); }
QString AudioChordAssistView::currentChordText() const { return d_->currentChordLabel->text(); }
QString AudioChordAssistView::currentTimeText() const { return d_->wholeWaveformView->currentTimeLabel()->text(); }
ACAWaveformView& AudioChordAssistView::waveformView() const { return *d_->wholeWaveformView; }
ACAChordListView& AudioChordAssistView::chordListView() const { return *d_->chordListView; }
ACAChordListScrollView& AudioChordAssistView::chordListScrollView() const { return *d_->chordListScrollView; }
ACAAudioSelectViewController& AudioChordAssistView::audioSelectViewController() const {
    return *d_->audioSelectViewController;
}
// Returns -1 for a hidden bar, which keeps it apart from an analysis at 0. isHidden() is used
// because isVisible() would also be false whenever a parent widget isn't shown.
double AudioChordAssistView::progressBarValue() const {
    return d_->progressView->isHidden() ? -1 : d_->progressView->progress();
}
ACAChordSetBlockView* AudioChordAssistView::chordSetBlock(std::int64_t index) const {
    // Valid indexes are 0 to 25. The value -1, which stands for no selection, and anything from 26
    // up give null, so callers can pass the selected index unchecked and test the result.
    if (index < 0 || index >= 26) return nullptr;
    return d_->chordSetBlocks[static_cast<std::size_t>(index)];
}

}  // namespace nw::chordassist
