// The audio library's waveform strip, 70 points high, that slides up above
// the tool bar while a track is shown or played: the track's shape (the
// service's image, or the local track's peak values drawn here), the played
// part under a red overlay, the time text and a spinner while peaks are
// computed. A finger on it chooses a position to seek to. Its rules live in
// WaveformShape.h. Main thread only.
#pragma once

#include <QImage>
#include <QWidget>
#include <vector>

#include "audiolib/WaveformShape.h"

class QLabel;

namespace nw::audiolib {

class AudioLibraryActivityIndicator;
class AudioLibraryImageView;
class AudioLibraryWaveformView;

// Implemented by the track list view, which owns the strip.
class AudioLibraryWaveformViewDelegate {
public:
    virtual ~AudioLibraryWaveformViewDelegate() = default;
    virtual void audioLibraryWaveformViewWillAppearAnimated(AudioLibraryWaveformView&, bool animated) = 0;
    virtual void audioLibraryWaveformViewWillDissappearAnimated(AudioLibraryWaveformView&, bool animated) = 0;
    virtual void touchDidMoveInAudioLibraryWaveformView(AudioLibraryWaveformView&) = 0;
    virtual void audioLibraryWaveformViewPositionDidChange(AudioLibraryWaveformView&, double position) = 0;
    virtual void drawingDidFinishInAudioLibraryWaveformView(AudioLibraryWaveformView&) = 0;
};

class AudioLibraryWaveformView : public QWidget {
public:
    static constexpr int kTimeLabelTag = 100300;
    static constexpr int kIndicatorTag = 100301;
    static constexpr int kPositionOverlayTag = 100302;
    static constexpr int kHeight = 70;
    static constexpr double kMoveSeconds = 0.5;

    // Hidden, white, taking touches.
    AudioLibraryWaveformView(const QRect& frame, QWidget* parent);
    ~AudioLibraryWaveformView() override;

    void setDelegate(AudioLibraryWaveformViewDelegate* delegate) { delegate_ = delegate; }
    AudioLibraryWaveformViewDelegate* delegate() const { return delegate_; }

    void setImage(const QImage& image);  // a null image shows none
    const QImage& image() const;
    // The owner has the strip redrawn after setting them.
    void setWaveformData(std::vector<float> peaks) { waveformData_ = std::move(peaks); }
    const std::vector<float>& waveformData() const { return waveformData_; }
    void setIndicatorAnimated(bool animated);
    void setTimeLabelText(const QString& text);
    void setBackgroundColorDefault();      // white
    void setBackgroundColorActiveColor();  // grey 0.5
    void setBackgroundColor(const QColor& color) { applyBackground(color); }
    QColor backgroundColor() const { return palette().color(QPalette::Window); }

    // Stores the value clamped to 0 ... 1 and lays the overlay out again.
    void updatePosition(double position);
    double normalizedCurrentPosition() const { return normalizedPosition_; }
    // The overlay: full height, the position times the width, from the left.
    void updatePosition();

    void showViewAnimated(bool animated);
    void dismissViewAnimated(bool animated);
    void updateForOrientation();

    bool visible() const { return sequence_.shown(); }
    bool touching() const { return touching_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    bool event(QEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void applyBackground(const QColor& color);
    void touchBegan(double x);
    void touchMoved(int touchCount, double x);
    void touchEnded();

    AudioLibraryWaveformViewDelegate* delegate_ = nullptr;
    double normalizedPosition_ = 0;
    ShowDismissSequence sequence_;
    bool touching_ = false;
    std::vector<float> waveformData_;
    AudioLibraryImageView* imageView_ = nullptr;
    QLabel* timeLabel_ = nullptr;
    AudioLibraryActivityIndicator* indicator_ = nullptr;
    QWidget* overlay_ = nullptr;
};

}  // namespace nw::audiolib
