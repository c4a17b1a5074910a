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
#include "chordassist/sets/ChordSetTransfer.h"
#include "chordassist/store/ACADatabaseManager.h"
#include "chordassist/store/AnalyzedData.h"
#include "model/AppUtility.h"
#include "model/ModelManager.h"
#include "model/ViewStates.h"
#include "platform/foundation/NotificationCenter.h"
#include "sequencer/hub/SequenceManager.h"

namespace nw::chordassist {

using platform::media::MediaItem;
namespace st = store;

namespace {

constexpr const char* kDismissAudioChordAssistNotification = "dismiss_audio_chord_assist";

QString tr2(const char* english, const char* japanese) {
    return model::isJapaneseLanguage() ? QString::fromUtf8(japanese) : QString::fromUtf8(english);
}

QRect rounded(const QRectF& r) { return r.toAlignedRect(); }

QLabel* makeLabel(QWidget* parent, int tag, const QColor& color, int pixelSize, bool bold) {
    auto* label = new QLabel(parent);
    app::setViewTag(label, tag);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    label->setFont(font);
    return label;
}

// The shared "common_" images have the tablet's size; phones show them halved
// (the device-named images come in each device's size already).
QImage halvedOnPhone(const QImage& image) {
    if (image.isNull() || !model::isPhone()) return image;
    return image.scaled(image.size() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace

QString timeText(double seconds) {
    const auto whole = static_cast<std::int64_t>(seconds > 0 ? seconds : 0);
    return QString::asprintf("%d:%02d", static_cast<int>(whole / 60), static_cast<int>(whole % 60));
}

void ACAProgressBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(QRectF(0, 0, width() * progress_, height()), QColor::fromRgbF(0.08f, 0.39f, 0.98f, 0.5f));
}

ACAScreenLayout ACAScreenLayout::current() {
    ACAScreenLayout l;
    switch (model::deviceClass()) {
    case model::DeviceClass::Tablet:
        l.screen = {1024, 768};
        l.exitOrigin = {854, 6};
        l.configOrigin = {854, 56};
        l.infoArea = {12, 10, 834, 80};
        l.waveform = {22, 118, 980, 54};
        l.chordListY = 186;
        l.chordListHeight = 318;
        l.progressWidth = 834;
        l.syncInset = 10;
        l.stepper = {47, 583, 152, 40};
        l.blockStrip = {236, 520, 772, 114};
        l.blockGap = 8;
        l.dimming = {14, 110, 1024 - 28, 532};
        l.chordLabel = {16, 664, 146, 87};
        l.sectionStrip = {182, 660, 826, 101};
        l.balloonOrigin = {346, 108};
        l.balloonPointer = {568, -31};
        l.configViewTop = 20;
        l.configViewHeightLess = 20;
        l.cellWidth = 98;
        l.infoGap = 10;
        l.selectSmallWidth = 78;
        break;
    case model::DeviceClass::ShortPhone:
    case model::DeviceClass::Phone: {
        const bool s = model::deviceClass() == model::DeviceClass::ShortPhone;
        const int w = s ? 480 : 568;
        l.screen = {w, 320};
        l.exitOrigin = {s ? 420 : 500, 5};
        l.configOrigin = {s ? 363 : 443, 5};
        l.infoArea = {7, 4, s ? 350.0 : 430.0, 38};
        l.waveform = {10, 51, s ? 460.0 : 548.0, 26};
        l.chordListY = 82;
        l.chordListHeight = 85;
        l.progressWidth = s ? 388 : 470;
        l.syncInset = 4;
        l.stepper = {20.5, 203.5, 82, 25};
        l.blockStrip = {118, 171, s ? 352.0 : 440.0, 64};
        l.blockGap = 4;
        l.dimming = {7, 50, w - 14.0, 188};
        l.chordLabel = {10, 252, s ? 61.0 : 76.0, 58};
        l.sectionStrip = {s ? 83.0 : 100.0, 247, s ? 388.0 : 458.0, 65};
        l.balloonOrigin = {s ? 130.0 : 219.0, 48};
        l.balloonPointer = {s ? 250 : 241, -15.5};
        l.configViewTop = 13;
        l.configViewHeightLess = 26;
        l.cellWidth = 76;
        l.infoGap = 6;
        l.selectSmallWidth = 39;
        break;
    }
    }
    return l;
}

// ---- Composition ----

AudioChordAssistView::AudioChordAssistView(QWidget* parent) : QWidget(parent), d_(std::make_unique<Impl>(*this)) {
    d_->build();
    AudioChordAnalyzer::sharedAnalyzer().setDelegate(this);
}

AudioChordAssistView::~AudioChordAssistView() {
    if (AudioChordAnalyzer::sharedAnalyzer().delegate() == this) AudioChordAnalyzer::sharedAnalyzer().setDelegate(nullptr);
    *d_->alive = false;
    if (d_->audioPlaybackTimer) d_->audioPlaybackTimer->cancel();
}

void AudioChordAssistView::Impl::build() {
    layout = ACAScreenLayout::current();
    const bool phone = model::isPhone();
    q.setGeometry(QRect(QPoint(0, 0), layout.screen));
    q.setFocusPolicy(Qt::StrongFocus);
    background = app::BundleImage::named("nw_bg_ACA.png");
    playIcon = halvedOnPhone(app::BundleImage::unprefixed("common_nw_btn_musiclistplay_on.png"));
    stopIcon = halvedOnPhone(app::BundleImage::unprefixed("common_nw_btn_musiclistplay_off.png"));
    defaultArtwork = app::BundleImage::unprefixed("common_nw_icon_musiclist_noimage.png");

    // The song information area and its parts.
    infoArea = new QWidget(&q);
    app::setViewTag(infoArea, kInfoAreaTag);
    infoArea->setGeometry(rounded(layout.infoArea));
    const int areaH = infoArea->height(), areaW = infoArea->width();
    artworkView = new QLabel(infoArea);
    app::setViewTag(artworkView, kArtworkTag);
    artworkView->setGeometry(0, 0, areaH, areaH);
    artworkView->setScaledContents(true);
    playIconView = new QLabel(infoArea);
    app::setViewTag(playIconView, kPlayIconTag);
    playIconView->setGeometry(0, 0, areaH, areaH);
    playIconView->setAlignment(Qt::AlignCenter);
    const int textX = areaH + (phone ? 6 : 10);
    const int tempoW = phone ? 50 : 110;
    const int selectW = static_cast<int>(layout.selectSmallWidth);
    const int tempoX = areaW - selectW - tempoW - (phone ? 4 : 8);
    titleLabel = makeLabel(infoArea, kTitleTag, Qt::white, phone ? 16 : 26, true);
    titleLabel->setGeometry(textX, 0, tempoX - textX, areaH / 2);
    titleLabel->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    artistLabel = makeLabel(infoArea, kArtistTag, Qt::white, phone ? 10 : 20, false);
    artistLabel->setGeometry(textX, areaH / 2, tempoX - textX, areaH / 2);
    albumLabel = makeLabel(infoArea, kAlbumTag, QColor(160, 160, 160), phone ? 10 : 20, false);
    albumLabel->setGeometry(textX, areaH / 2, 0, areaH / 2);
    for (QLabel* l : {artistLabel, albumLabel}) l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    tempoLabel = makeLabel(infoArea, kTempoTag, Qt::white, phone ? 9 : 20, false);
    tempoLabel->setGeometry(tempoX, 0, tempoW, areaH);
    tempoLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* play = new app::CustomButton(infoArea);
    app::setViewTag(play, kPlayButtonTag);
    play->setGeometry(0, 0, tempoX, areaH);
    play->setAction([this](app::CustomButton&) { q.playButtonDidTap(); });
    playButton = play;
    selectButton = new ACAAudioSelectButton(infoArea);
    app::setViewTag(selectButton, kSelectButtonTag);
    selectButton->setGeometry(0, 0, areaW, areaH);
    QObject::connect(selectButton, &QAbstractButton::clicked, &q, [this] { q.audioSelectButtonDidTap(); });

    // The overview, its progress bar, the chord list and its scroll view.
    wholeWaveformView = new ACAWaveformView(&q);
    wholeWaveformView->setGeometry(rounded(layout.waveform));
    wholeWaveformView->setDelegate(&q);
    progressView = new ACAProgressBar(&q);
    progressView->setGeometry(rounded(QRectF(layout.waveform.x() + wholeWaveformView->waveformOriginX(),
                                             layout.waveform.y(), layout.progressWidth, layout.waveform.height())));
    progressView->hide();
    const QRectF listFrame(layout.waveform.x(), layout.chordListY, layout.waveform.width(), layout.chordListHeight);
    chordListView = new ACAChordListView(&q);
    chordListView->setGeometry(rounded(listFrame));
    chordListScrollView = new ACAChordListScrollView(&q);
    chordListScrollView->setGeometry(rounded(listFrame));
    chordListScrollView->setDelegate(&q);
    chordListView->setScrollView(chordListScrollView);
    locatorSyncButton = new app::CustomButton(&q);
    locatorSyncButton->setBackgroundNormalImage(app::BundleImage::named("nw_btn_ACA_sync_off.png"),
                                                app::BundleImage::named("nw_btn_ACA_sync_on.png"));
    locatorSyncButton->resize(locatorSyncButton->sizeHint());
    locatorSyncButton->move(static_cast<int>(listFrame.right() - layout.syncInset - locatorSyncButton->width()),
                            static_cast<int>(listFrame.y() + layout.syncInset));
    locatorSyncButton->setSelected(model::ViewStates::sharedInstance().acaLocatorSyncButton());
    locatorSyncButton->setAccessibleName(tr2("Locator Sync", "ロケーター同期"));
    locatorSyncButton->setAction([this](app::CustomButton&) { q.locatorSyncButtonDidTap(); });

    // The measure-length stepper: 1 measure to 128 beats of the project metre.
    measureLengthStepper = new app::ParameterIncDecView(rounded(layout.stepper), &q);
    app::setViewTag(measureLengthStepper, kMeasureLengthTag);
    measureLengthStepper->setMinimumValue(static_cast<std::int64_t>(std::ceil(model::measuresFromBeats(1))));
    measureLengthStepper->setMaximumValue(static_cast<std::int64_t>(std::ceil(model::measuresFromBeats(128))));
    measureLengthStepper->setDefaultValue(4);
    measureLengthStepper->setAccessibleName(tr2("Measure Length", "小節の長さ"));
    measureLengthStepper->setTarget([this](app::ParameterIncDecView&) { q.measureLengthDidChange(); });

    // The block strip: 26 blocks side by side.
    blockStrip = new app::ScrollView(&q);
    blockStrip->setGeometry(rounded(layout.blockStrip));
    double x = 0;
    for (std::int64_t i = 0; i < 26; ++i) {
        auto* block = new ACAChordSetBlockView(
            QRect(static_cast<int>(x), 0, static_cast<int>(layout.blockStrip.height()),
                  static_cast<int>(layout.blockStrip.height())),
            i, blockStrip->contentView());
        block->setDelegate(&q);
        chordSetBlocks[static_cast<std::size_t>(i)] = block;
        x += block->width() + layout.blockGap;
    }
    blockStrip->setContentSize(QSizeF(x - layout.blockGap, layout.blockStrip.height()));
    measureLengthStepper->setPreventableScrollView(blockStrip);

    // The current chord and the section strip.
    currentChordLabel = makeLabel(&q, 0, Qt::white,
                                  phone ? (model::isShortPhoneScreen() ? 12 : 15) : 28, true);
    currentChordLabel->setGeometry(rounded(layout.chordLabel));
    currentChordLabel->setAlignment(Qt::AlignCenter);
    currentChordLabel->setWordWrap(true);
    sectionView = new mainscreen::SectionView(rounded(layout.sectionStrip), true, &q);

    // The dimming view over the working area until a song is chosen.
    dimmingView = new QWidget(&q);
    app::setViewTag(dimmingView, kDimmingTag);
    dimmingView->setGeometry(rounded(layout.dimming));
    dimmingView->setAutoFillBackground(true);
    QPalette dim = dimmingView->palette();
    dim.setColor(QPalette::Window, QColor(0, 0, 0, 128));
    dimmingView->setPalette(dim);

    // Exit, settings and the settings' cover.
    exitButton = new app::CustomButton(&q);
    exitButton->setBackgroundNormalImage(app::BundleImage::named("nw_btn_EXIT_off.png"),
                                         app::BundleImage::named("nw_btn_EXIT_on.png"));
    exitButton->resize(exitButton->sizeHint());
    exitButton->move(layout.exitOrigin);
    exitButton->setAccessibleName(tr2("Exit", "イグジット"));
    exitButton->setAction([this](app::CustomButton&) { q.exitButtonDidTap(); });
    configButton = new app::CustomButton(&q);
    app::setViewTag(configButton, kConfigButtonTag);
    configButton->setBackgroundNormalImage(app::BundleImage::named("nw_btn_ACA_setting_off.png"),
                                           app::BundleImage::named("nw_btn_ACA_setting_on.png"));
    configButton->resize(configButton->sizeHint());
    configButton->move(layout.configOrigin);
    configButton->setAccessibleName(tr2("Config", "設定"));
    configButton->setAction([this](app::CustomButton&) { q.configButtonDidTap(); });
    configCover = new QWidget(&q);
    app::setViewTag(configCover, kConfigCoverTag);
    configCover->setGeometry(configButton->geometry());
    configCover->setAutoFillBackground(true);
    configCover->setPalette(dim);

    // The settings balloon with its pointer and the settings.
    const QImage balloonImage = app::BundleImage::named("nw_bg_ACA_popup.png");
    configBalloonView = new app::BalloonView(layout.balloonOrigin, balloonImage);
    configBalloonView->setDelegate(&q);
    auto* pointer = new QLabel;
    pointer->setPixmap(QPixmap::fromImage(app::BundleImage::named("nw_bg_setting_baloon.png")));
    pointer->move(layout.balloonPointer.toPoint());
    pointer->adjustSize();
    configBalloonView->addSubview(pointer);
    const QSize bs = balloonImage.isNull() ? QSize(phone ? 340 : 640, phone ? 200 : 400) : balloonImage.size();
    configView = new ACAConfigView(QRect(0, static_cast<int>(layout.configViewTop), bs.width(),
                                         bs.height() - static_cast<int>(layout.configViewHeightLess)));
    app::setViewTag(configView, kConfigViewTag);
    configView->setDelegate(&q);
    configBalloonView->addSubview(configView);

    // The song picker, made once.
    audioSelectViewController = new ACAAudioSelectViewController(AudioSelectLogic::Environment{}, &q);
    audioSelectViewController->hide();

    showPlayIcon(false);
    q.updateAudioInfoViewWithItem(nullptr);
    setConfigEnabled(false);
    q.updateMeasureLength();
    updateWholeWaveformIndicator();
}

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
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AudioChordAssistView::setVisible(bool visible) {
    QWidget::setVisible(visible);
    AudioChordAnalyzer::sharedAnalyzer().setDelegate(visible ? this : nullptr);
}

mainscreen::SectionView* AudioChordAssistView::sectionView() const { return d_->sectionView; }

// ---- Helpers ----

bool AudioChordAssistView::Impl::targetIsAnalyzing() const {
    const auto current = AudioChordAnalyzer::sharedAnalyzer().currentAnalyzingItem();
    return targetMediaItem && current && *current == *targetMediaItem;
}

void AudioChordAssistView::Impl::saveTargetRecord() {
    if (!targetMediaItem || !targetAnalyzedData) return;
    st::ACADatabaseManager::sharedManager().saveAnalyzedData(&*targetAnalyzedData,
                                                             st::persistentIDString(*targetMediaItem));
}

void AudioChordAssistView::Impl::reloadTargetRecord() {
    if (!targetMediaItem) return;
    targetAnalyzedData =
        st::ACADatabaseManager::sharedManager().analyzedDataWithMediaID(st::persistentIDString(*targetMediaItem));
}

void AudioChordAssistView::Impl::showProgress(double progress) {
    progressShown = true;
    progressView->setProgress(progress);
    progressView->show();
    progressView->raise();
    wholeWaveformView->setAccessibleName(tr2("Analysis Progress", "解析進捗"));
    wholeWaveformView->setAccessibleDescription(
        QString::asprintf("%d %%", static_cast<int>(progressView->progress() * 100)));
}

void AudioChordAssistView::Impl::hideProgress() {
    progressShown = false;
    progressView->hide();
    wholeWaveformView->setAccessibleName(QString());
    wholeWaveformView->setAccessibleDescription(QString());
}

void AudioChordAssistView::Impl::setConfigEnabled(bool enabled) {
    configButton->setEnabled(enabled);
    configCover->setVisible(!enabled);
}

void AudioChordAssistView::Impl::updateWholeWaveformIndicator() {
    const bool queued = targetMediaItem && AudioChordAnalyzer::sharedAnalyzer().isMediaItemAnalyzing(*targetMediaItem);
    wholeWaveformView->setIndicatorVisible(analyzingAudio || queued);
}

void AudioChordAssistView::Impl::refreshChordSetFrames() {
    if (targetAnalyzedData)
        wholeWaveformView->updateChordSetFramesWithAnalyzedDataNumberOfSamplesSelectedChordSetIndex(
            *targetAnalyzedData, numberOfTargetMediaSamples, selectedChordSetBlockIndex);
    else
        wholeWaveformView->removeAllChordSetFrames();
    if (targetAnalyzedData)
        chordListScrollView->updateChordSetFrameWithAnalyzedDataNumberOfSamples(*targetAnalyzedData,
                                                                                numberOfTargetMediaSamples);
}

void AudioChordAssistView::Impl::updateAllBlocks() {
    for (ACAChordSetBlockView* block : chordSetBlocks) block->update();
}

plist::Array* AudioChordAssistView::Impl::chordSets() {
    if (!targetAnalyzedData) return nullptr;
    auto it = targetAnalyzedData->find(st::kChordSetKey);
    if (it == targetAnalyzedData->end()) return nullptr;
    return it->second.asArray();
}

plist::Dictionary* AudioChordAssistView::Impl::selectedChordSet() {
    plist::Array* sets = chordSets();
    if (!sets || selectedChordSetBlockIndex < 0 || selectedChordSetBlockIndex >= static_cast<std::int64_t>(sets->size()))
        return nullptr;
    return (*sets)[static_cast<std::size_t>(selectedChordSetBlockIndex)].asDictionary();
}

// ---- Called by the main screen ----

void AudioChordAssistView::update() {
    Impl& d = *d_;
    if (d.targetMediaItem && !d.targetIsAnalyzing()) {
        d.reloadTargetRecord();
        d.hideProgress();
    }
    updateViewWithScrollingToTop(false);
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

void AudioChordAssistView::updateLocator() {
    if (d_->audioPlayer && d_->audioPlayer->isPlaying()) onAudioPlaybackTimer();
}

void AudioChordAssistView::updateProjectTempoInConfig() { d_->configView->updateProjectTempo(); }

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
    if (table.count(id) || AudioChordAnalyzer::sharedAnalyzer().isMediaItemAnalyzing(item)) return;
    AudioChordAnalyzer::sharedAnalyzer().startAnalyzingMediaItemWithReanalyzing(&item, false);
}

void AudioChordAssistView::audioSelectButtonDidTap() {
    Impl& d = *d_;
    if (d.analyzingAudio) d.extractor.cancel();
    initializeAudioPlayer();
    if (!d.targetIsAnalyzing()) d.saveTargetRecord();
    std::weak_ptr<bool> alive = d.alive;
    auto result = [this, alive](std::optional<MediaItem> item) {
        if (alive.expired()) return;
        audioSelectionDidFinish(std::move(item));
    };
    if (d.pickerPresenter)
        d.pickerPresenter(result);
    else
        d.audioSelectViewController->showWithResult(result, this);
}

void AudioChordAssistView::audioSelectionDidFinish(std::optional<MediaItem> item) {
    Impl& d = *d_;
    if (item && AudioChordAnalyzer::isAnalyzableItem(&*item)) {
        AudioChordAnalyzer::sharedAnalyzer().makeMediaItemTopPriority(&*item);
        analyzeItem(*item);
        d.targetMediaItem.reset();
        d.targetAnalyzedData.reset();
        d.selectedChordSetBlockIndex = -1;
        d.dimmingView->hide();
        d.setConfigEnabled(false);
        updateAudioInfoViewWithItem(&*item);
        updateMeasureLength();
        d.waveformData = {};
        d.wholeWaveformView->setWaveformData({});
        d.chordListView->setWaveformData({});
        d.chordListView->updateWithAnalyzedDataNumberOfSamplesScrollingToTop(nullptr, 0, false);
        d.wholeWaveformView->removeAllChordSetFrames();
        d.wholeWaveformView->update();
        d.wholeWaveformView->setIndicatorVisible(true);
        d.chordListView->updateViewWithRecreatingTextures(true);
        d.chordListScrollView->setSelectedChordSetIndex(-1);
        d.wholeWaveformView->setDurationText(QStringLiteral("0:00"));
        for (ACAChordSetBlockView* block : d.chordSetBlocks) block->setState(kChordSetBlockStateEmpty);
        d.startExtraction(*item);
    } else if (d.targetMediaItem) {
        analyzeItem(*d.targetMediaItem);
        if (!d.targetIsAnalyzing()) {
            d.reloadTargetRecord();
            updateViewWithScrollingToTop(false);
        }
    }
    d.updateWholeWaveformIndicator();
}

void AudioChordAssistView::Impl::startExtraction(const MediaItem& item) {
    analyzingAudio = true;
    WaveformExtractor::Handlers handlers;
    handlers.progress = [this](const WaveformExtractor::Progress& progress) {
        wholeWaveformView->setWaveformDataProgress(progress.fraction);
        wholeWaveformView->setWaveformData(WaveformData{progress.bytes});
        wholeWaveformView->update();
    };
    handlers.finished = [this, item](WaveformBytes bytes, std::int64_t, std::int64_t samples) {
        analysisDidFinish(item, std::move(bytes), samples);
    };
    handlers.failed = [this] { analysisDidFailed(); };
    extractor.start(item, std::move(handlers));
}

void AudioChordAssistView::Impl::analysisDidFinish(const MediaItem& item, WaveformBytes bytes, std::int64_t samples) {
    analyzingAudio = false;
    targetMediaItem = item;
    numberOfTargetMediaSamples = samples;
    waveformData = WaveformData{std::move(bytes)};
    reloadTargetRecord();
    q.createTemporaryAnalyzedData();
    q.updateViewWithScrollingToTop(true);
}

void AudioChordAssistView::Impl::analysisDidFailed() {
    analyzingAudio = false;
    updateWholeWaveformIndicator();
    q.updateAudioInfoViewWithItem(nullptr);
    wholeWaveformView->setWaveformData({});
    wholeWaveformView->removeAllChordSetFrames();
    wholeWaveformView->update();
}

void AudioChordAssistView::createTemporaryAnalyzedData() {
    Impl& d = *d_;
    if (!d.targetIsAnalyzing()) return;
    if (!d.targetAnalyzedData) {
        plist::Array sets;
        for (int i = 0; i < st::kNumberOfChordSets; ++i) sets.push_back(st::makeDefaultChordSet());
        d.targetAnalyzedData = plist::Dictionary{};
        (*d.targetAnalyzedData)[st::kChordSetKey] = std::move(sets);
    }
    (*d.targetAnalyzedData)[st::kTempoTypeKey] = static_cast<std::int64_t>(AudioChordAnalyzer::sharedAnalyzer().currentAnalyzingTempoType());
    updateTempoLabel();
}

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

void AudioChordAssistView::updateTempoLabel() {
    const std::int64_t tempo = d_->targetAnalyzedData ? st::tempoInAnalyzedData(*d_->targetAnalyzedData) : 0;
    d_->tempoLabel->setText(tempo > 0 ? QString::asprintf("%d BPM", static_cast<int>(tempo)) : QString());
}

void AudioChordAssistView::updateViewWithScrollingToTop(bool scrollingToTop) {
    Impl& d = *d_;
    d.setConfigEnabled(d.targetAnalyzedData && st::chordDataInAnalyzedData(*d.targetAnalyzedData));
    d.wholeWaveformView->setWaveformDataProgress(1);
    d.wholeWaveformView->setWaveformData(d.waveformData);
    d.wholeWaveformView->update();
    d.refreshChordSetFrames();
    d.updateWholeWaveformIndicator();
    updateTempoLabel();
    d.wholeWaveformView->setCurrentTimeText(QStringLiteral("0:00"));
    d.wholeWaveformView->setDurationText(
        timeText(d.targetMediaItem ? static_cast<double>(d.targetMediaItem->playbackDurationMs) / 1000.0 : 0));
    if (d.targetIsAnalyzing() && AudioChordAnalyzer::sharedAnalyzer().currentAnalysisProgress() != -1)
        d.showProgress(AudioChordAnalyzer::sharedAnalyzer().currentAnalysisProgress());
    d.chordListView->updateWithAnalyzedDataNumberOfSamplesScrollingToTop(
        d.targetAnalyzedData ? &*d.targetAnalyzedData : nullptr, d.numberOfTargetMediaSamples, scrollingToTop);
    d.chordListView->setWaveformData(d.waveformData);
    d.chordListView->updateViewWithRecreatingTextures(true);
    d.updateAllBlocks();
    updateMeasureLength();
    d.configView->update();
}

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
    const int artistW = std::min(titleW, d.artistLabel->fontMetrics().horizontalAdvance(d.artistLabel->text()));
    d.artistLabel->resize(artistW, d.artistLabel->height());
    d.albumLabel->setGeometry(d.artistLabel->x() + artistW + static_cast<int>(d.layout.infoGap), d.albumLabel->y(),
                              std::max(0, titleW - artistW), d.albumLabel->height());
    d.playButton->setAccessibleName(QString("%1 %2").arg(QString::fromStdString(item->title), tr2("Playback", "再生")));
}

void AudioChordAssistView::targetItemAnalysisDoneSuccessfully(bool) {
    Impl& d = *d_;
    d.canUpdateChordListViewWhileChordAnalyzing = false;
    d.hideProgress();
    d.wholeWaveformView->setIndicatorVisible(d.analyzingAudio);
    // Chord sets edited while the song was analysed survive the stored result.
    std::optional<plist::Value> kept;
    if (plist::Array* sets = d.chordSets()) kept = plist::Value(*sets);
    d.reloadTargetRecord();
    if (d.targetAnalyzedData && kept) (*d.targetAnalyzedData)[st::kChordSetKey] = *kept;
    d.setConfigEnabled(d.targetAnalyzedData && st::chordDataInAnalyzedData(*d.targetAnalyzedData));
    d.saveTargetRecord();
    updateTempoLabel();
    d.refreshChordSetFrames();
    d.chordListView->updateWithAnalyzedDataNumberOfSamplesScrollingToTop(
        d.targetAnalyzedData ? &*d.targetAnalyzedData : nullptr, d.numberOfTargetMediaSamples, false);
    d.chordListView->updateViewWithRecreatingTextures(true);
    d.configView->update();
}

void AudioChordAssistView::exitButtonDidTap() {
    Impl& d = *d_;
    initializeAudioPlayer();
    if (!d.targetIsAnalyzing()) d.saveTargetRecord();
    d.chordListScrollView->resetGestures();
    for (ACAChordSetBlockView* block : d.chordSetBlocks) block->resetTouchAndHold();
    resetTouchAndHoldOfChordSetBlock();
    foundation::NotificationCenter::defaultCenter().post(kDismissAudioChordAssistNotification);
}

void AudioChordAssistView::configButtonDidTap() {
    Impl& d = *d_;
    if (!d.targetAnalyzedData || !d.targetMediaItem || AudioChordAnalyzer::sharedAnalyzer().isMediaItemAnalyzing(*d.targetMediaItem)) return;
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
    createTemporaryAnalyzedData();
    d.setConfigEnabled(false);
    d.chordListView->updateWithAnalyzedDataNumberOfSamplesScrollingToTop(
        d.targetAnalyzedData ? &*d.targetAnalyzedData : nullptr, d.numberOfTargetMediaSamples, false);
    d.chordListView->updateViewWithRecreatingTextures(true);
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
    if (d.canUpdateChordListViewWhileChordAnalyzing) return;
    d.canUpdateChordListViewWhileChordAnalyzing = true;
    std::weak_ptr<bool> alive = d.alive;
    dispatch::mainQueue()->after(0.5, [this, alive] {
        if (alive.expired() || !d_->canUpdateChordListViewWhileChordAnalyzing) return;
        d_->chordListView->updateWithAnalyzedDataNumberOfSamplesScrollingToTop(
            d_->targetAnalyzedData ? &*d_->targetAnalyzedData : nullptr, d_->numberOfTargetMediaSamples, false);
        d_->chordListView->updateViewWithRecreatingTextures(false);
    });
}

void AudioChordAssistView::analysisFinishedWithItem(AudioChordAnalyzer&, const MediaItem& item) {
    if (d_->isTarget(item)) targetItemAnalysisDoneSuccessfully(true);
}

void AudioChordAssistView::analysisFailedWithItem(AudioChordAnalyzer&, const MediaItem& item) {
    if (d_->isTarget(item)) targetItemAnalysisDoneSuccessfully(false);
}

void AudioChordAssistView::analysisCancelled(AudioChordAnalyzer&) {
    if (d_->targetMediaItem && AudioChordAnalyzer::sharedAnalyzer().isMediaItemAnalyzing(*d_->targetMediaItem))
        targetItemAnalysisDoneSuccessfully(false);
}

// ---- The settings' reports ----

plist::Dictionary* AudioChordAssistView::analyzedDataForACAConfigView(ACAConfigView&) {
    return d_->targetAnalyzedData ? &*d_->targetAnalyzedData : nullptr;
}

std::optional<MediaItem> AudioChordAssistView::targetMediaItemForACAConfigView(ACAConfigView&) {
    return d_->targetMediaItem;
}

void AudioChordAssistView::acaConfigViewAudioTempoUpdated(ACAConfigView&) {
    Impl& d = *d_;
    updateTempoLabel();
    d.refreshChordSetFrames();
    d.chordListView->updateWithAnalyzedDataNumberOfSamplesScrollingToTop(
        d.targetAnalyzedData ? &*d.targetAnalyzedData : nullptr, d.numberOfTargetMediaSamples, false);
    d.chordListView->updateViewWithRecreatingTextures(false);
    d.updateAllBlocks();
    if (ACAChordSetBlockView* block = chordSetBlock(d.selectedChordSetBlockIndex))
        updateSelectedChordSetBlockUpdatingPlayingBlock(block, false);
    updateMeasureLength();
    if (plist::Dictionary* set = d.selectedChordSet()) updatePlaybackStopTimeWithChordSetData(*set);
}

void AudioChordAssistView::acaConfigViewBeatShiftedToValue(ACAConfigView&, std::int64_t beatShift) {
    Impl& d = *d_;
    if (!d.targetAnalyzedData) return;
    (*d.targetAnalyzedData)[st::kBeatShiftKey] = beatShift;
    d.saveTargetRecord();
    d.refreshChordSetFrames();
    d.chordListView->updateWithAnalyzedDataNumberOfSamplesScrollingToTop(&*d.targetAnalyzedData,
                                                                         d.numberOfTargetMediaSamples, false);
    d.chordListView->updateViewWithRecreatingTextures(false);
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
double AudioChordAssistView::progressBarValue() const { return d_->progressShown ? d_->progressView->progress() : -1; }
ACAChordSetBlockView* AudioChordAssistView::chordSetBlock(std::int64_t index) const {
    if (index < 0 || index >= 26) return nullptr;
    return d_->chordSetBlocks[static_cast<std::size_t>(index)];
}

}  // namespace nw::chordassist
