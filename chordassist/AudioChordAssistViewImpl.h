// The chord-assist screen's private state, shared by its files by concern
// (AudioChordAssistLayout.cpp, AudioChordAssistView.cpp,
// AudioChordAssistPlayback.cpp, AudioChordAssistChordSets.cpp). Main thread only.
#pragma once

#include <QLabel>
#include <QPointer>
#include <array>

#include "app/controls/gestures/ScrollView.h"
#include "app/controls/knobs/KnobSliderLogic.h"
#include "app/controls/knobs/CustomButton.h"
#include "app/controls/steppers/ParameterIncDecView.h"
#include "chordassist/ACAAudioSelectButton.h"
#include "chordassist/AudioChordAssistView.h"
#include "chordassist/picker/ACAAudioSelectViewController.h"
#include "chordassist/views/ACAChordListView.h"
#include "mainscreen/sectionstrip/SectionView.h"
#include "platform/audio/AudioFilePlayer.h"
#include "model/AppUtility.h"
#include "platform/dispatch/Dispatch.h"

namespace nw::chordassist {

// The analysis progress bar over the overview's drawing area: blue at half
// alpha, anchored at its left edge, showing progress p as a horizontal scale
// of p. It takes no touches.
class ACAProgressBar : public QWidget {
public:
    explicit ACAProgressBar(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }
    double progress() const { return progress_; }
    void setProgress(double p) {
        progress_ = app::clampUnit(p);
        QWidget::update();
    }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double progress_ = 0;
};

// The screen's layout on one device class (points).
struct ACAScreenLayout {
    QSize screen;
    QPoint exitOrigin, configOrigin;
    QRectF infoArea, waveform, stepper, blockStrip, dimming, chordLabel, sectionStrip;
    double chordListY, chordListHeight, progressWidth, syncInset, blockGap, cellWidth;
    QPointF balloonOrigin, balloonPointer;
    double configViewTop, configViewHeightLess;
    double infoGap;  // artist text to album label
    double selectSmallWidth;
    static ACAScreenLayout current();
};

struct AudioChordAssistView::Impl {
    explicit Impl(AudioChordAssistView& view) : q(view) {}
    AudioChordAssistView& q;
    ACAScreenLayout layout;

    std::optional<platform::media::MediaItem> targetMediaItem;
    std::optional<plist::Dictionary> targetAnalyzedData;
    std::int64_t numberOfTargetMediaSamples = 0;
    std::int64_t selectedChordSetBlockIndex = -1;
    WaveformData waveformData;
    double playbackStopTime = -1;
    bool canUpdateChordListViewWhileChordAnalyzing = false;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    int lifeCycleObservers[2] = {-1, -1};  // will resign active, did become active

    WaveformExtractor extractor;  // isRunning() while the chosen song is being read
    std::unique_ptr<platform::audio::AudioFilePlayer> audioPlayer;
    std::shared_ptr<dispatch::Timer> audioPlaybackTimer;
    PlayerFactory playerFactory;
    std::string unplayablePath;  // the song's file the player could not open
    PickerPresenter pickerPresenter;

    QImage background, playIcon, stopIcon, defaultArtwork;
    ACAAudioSelectViewController* audioSelectViewController = nullptr;
    ACAWaveformView* wholeWaveformView = nullptr;
    ACAChordListView* chordListView = nullptr;
    ACAChordListScrollView* chordListScrollView = nullptr;
    ACAProgressBar* progressView = nullptr;
    QLabel* currentChordLabel = nullptr;
    std::array<ACAChordSetBlockView*, 26> chordSetBlocks{};
    app::ScrollView* blockStrip = nullptr;
    QPointer<QLabel> chordSetBlockImageView;
    app::BalloonView* configBalloonView = nullptr;
    ACAConfigView* configView = nullptr;
    mainscreen::SectionView* sectionView = nullptr;
    app::CustomButton* exitButton = nullptr;
    app::CustomButton* configButton = nullptr;
    app::CustomButton* locatorSyncButton = nullptr;
    QWidget* configCover = nullptr;
    QWidget* dimmingView = nullptr;
    QWidget* infoArea = nullptr;
    QAbstractButton* playButton = nullptr;
    QLabel* playIconView = nullptr;
    QLabel* artworkView = nullptr;
    QLabel* titleLabel = nullptr;
    QLabel* artistLabel = nullptr;
    QLabel* albumLabel = nullptr;
    QLabel* tempoLabel = nullptr;
    ACAAudioSelectButton* selectButton = nullptr;
    app::ParameterIncDecView* measureLengthStepper = nullptr;

    void build();
    bool isTarget(const platform::media::MediaItem& item) const { return targetMediaItem && *targetMediaItem == item; }
    // The shown song is the one the queue analyses now.
    bool targetIsAnalyzing() const;
    void saveTargetRecord();
    void reloadTargetRecord();
    void showProgress(double progress);
    void hideProgress();
    void setConfigEnabled(bool enabled);
    void updateWholeWaveformIndicator();
    void refreshChordSetFrames();
    // The chord list from the shown record (none: empty), then its redraw.
    void reloadChordList(bool scrollingToTop, bool recreating);
    void updateAllBlocks();
    void showPlayIcon(bool playing);
    double playerDuration() const;
    plist::Dictionary* selectedChordSet();
    void analysisDidFailed();
    void analysisDidFinish(const platform::media::MediaItem& item, WaveformBytes bytes, std::int64_t samples);
    void startExtraction(const platform::media::MediaItem& item);
};

QString timeText(double seconds);
// A chord set's length in measures: one beat to 128 beats of the project's
// metre, rounded up to whole measures (the stepper's range and the edits' limits).
struct MeasureLengthLimits {
    std::int64_t lowest, highest;
};
MeasureLengthLimits measureLengthLimits();
// The English or the Japanese text, by the first preferred language.
inline QString localizedText(const char* english, const char* japanese) {
    return model::isJapaneseLanguage() ? QString::fromUtf8(japanese) : QString::fromUtf8(english);
}
// The shared "common_" images have the tablet's size; phones show them halved
// (the device-named images come in each device's size already).
inline QImage halvedOnPhone(const QImage& image) {
    if (image.isNull() || !model::isPhone()) return image;
    return image.scaled(image.size() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
// A number of a dictionary (integer, real or bool), `otherwise` when absent.
inline std::int64_t intOf(const plist::Dictionary& d, const char* key, std::int64_t otherwise = 0) {
    const auto it = d.find(key);
    if (it == d.end()) return otherwise;
    return it->second.integerValue().value_or(otherwise);
}

}  // namespace nw::chordassist
