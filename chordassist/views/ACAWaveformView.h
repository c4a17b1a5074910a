// The chord-assist overview: a capsule with the whole song's amplitude
// envelope, the elapsed and total time at its sides, a red locator the user
// drags, a busy indicator and one translucent frame per enabled chord set.
// Main thread only.
#pragma once

#include <QWidget>
#include <cstdint>
#include <vector>

#include "app/controls/views/PaintedView.h"
#include "chordassist/views/WaveformData.h"
#include "platform/foundation/PropertyList.h"

class QLabel;

namespace nw::chordassist {

class ACAWaveformView;

class ACAWaveformViewDelegate {
public:
    virtual ~ACAWaveformViewDelegate() = default;
    virtual void touchDidBeginInACAWaveformView(ACAWaveformView&) = 0;
    virtual void touchDidMoveInACAWaveformView(ACAWaveformView&) = 0;
    virtual void touchDidEndInACAWaveformView(ACAWaveformView&) = 0;
};

// The frame of one chord set over the overview.
class ACAWaveformFrameView : public QWidget {
public:
    explicit ACAWaveformFrameView(QWidget* parent = nullptr);
    bool selected() const { return selected_; }
    void setSelected(bool selected);
    std::int64_t index() const { return index_; }
    void setIndex(std::int64_t index);
    QLabel* label() const { return label_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QLabel* label_;
    bool selected_ = false;
    std::int64_t index_ = -1;
};

// The geometry of the overview on this device class.
struct WaveformLayout {
    double waveformWidth;  // W
    double sideMargin;     // c
    double borderWidth;
    double locatorWidth;
    static WaveformLayout current();
};

class ACAWaveformView : public app::PaintedView {
public:
    explicit ACAWaveformView(QWidget* parent = nullptr);
    ~ACAWaveformView() override;

    ACAWaveformViewDelegate* delegate() const { return delegate_; }
    void setDelegate(ACAWaveformViewDelegate* delegate) { delegate_ = delegate; }

    bool touching() const { return touching_; }
    double locatorPosition() const { return locatorPosition_; }
    void setLocatorPosition(double position);
    double waveformOriginX() const;
    double waveformWidth() const;
    double waveformDataProgress() const { return waveformDataProgress_; }
    void setWaveformDataProgress(double progress) { waveformDataProgress_ = progress; }
    const WaveformData& waveformData() const { return waveformData_; }
    void setWaveformData(WaveformData data) { waveformData_ = std::move(data); }

    void setIndicatorVisible(bool visible);
    bool isIndicatorVisible() const;
    // The turning indicator's angle in degrees (for tests).
    int indicatorAngle() const;
    void setCurrentTimeText(const QString& text);
    void setDurationText(const QString& text);

    QRectF chordSetFrameRectWithChordSetDataAnalyzedDataNumberOfSamples(const plist::Dictionary& chordSet,
                                                                       const plist::Dictionary& analyzedData,
                                                                       std::int64_t numberOfSamples) const;
    void updateChordSetFramesWithAnalyzedDataNumberOfSamplesSelectedChordSetIndex(
        const plist::Dictionary& analyzedData, std::int64_t numberOfSamples, std::int64_t selectedChordSetIndex);
    void updateChordSetFrameAtIndexWithAnalyzedDataNumberOfSamples(std::int64_t index,
                                                                   const plist::Dictionary& analyzedData,
                                                                   std::int64_t numberOfSamples);
    // Marks the frame of `selectedIndex` selected; frames made later for that
    // set come selected too.
    void updateChordSetFramesWithSelectedChordSetIndex(std::int64_t selectedIndex);
    void removeAllChordSetFrames();
    void removeChordSetFrameAtIndex(std::int64_t index);

    // For tests and the screen.
    const std::vector<ACAWaveformFrameView*>& chordSetFrameViews() const { return chordSetFrameViews_; }
    QWidget* locator() const { return locator_; }
    QLabel* currentTimeLabel() const { return currentTimeLabel_; }
    QLabel* durationLabel() const { return durationLabel_; }
    // The column lines of the last draw (x, y1, y2 per column).
    struct Column {
        double x, y1, y2;
    };
    const std::vector<Column>& lastColumns() const { return columns_; }

protected:
    void drawMain(QPainter& painter) override;
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void layoutChildren();
    // Sets up the frame of chord set `index` at `rect`, selected when it is
    // the selected set.
    void showFrame(ACAWaveformFrameView& frame, std::int64_t index, const QRectF& rect);
    void placeLocator();
    void touchBegan(double x);
    void touchMoved(double x);
    void touchEnded();

    ACAWaveformViewDelegate* delegate_ = nullptr;
    QWidget* locator_;
    QWidget* indicator_;
    QLabel* currentTimeLabel_;
    QLabel* durationLabel_;
    std::vector<ACAWaveformFrameView*> chordSetFrameViews_;
    std::vector<Column> columns_;  // the line buffer
    std::int64_t selectedChordSetIndex_ = -1;  // of the last frame update
    bool touching_ = false;
    double waveformDataProgress_ = 1.0;
    double locatorPosition_ = 0.0;
    WaveformData waveformData_;
};

}  // namespace nw::chordassist
