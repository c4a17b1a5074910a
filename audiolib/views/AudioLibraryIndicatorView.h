// The audio library's busy overlay: as large as the screen, taking every
// touch, with a dark rounded panel in the middle holding a large spinner, a
// "Cancel" button and, once a progress is known, a progress bar. The screen
// makes one at start, shows it while a request or transfer runs and feeds it
// the transfer's progress; the Cancel button calls the screen, and the view
// never dismisses itself. Main thread only.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QWidget>
#include <functional>
#include <optional>

#include "audiolib/WaveformShape.h"

namespace nw::audiolib {

class AudioLibraryActivityIndicator;

// The progress bar's rules: a negative (or NaN) progress hides the bar; 0 or
// more shows it with the value clamped to 0 ... 1.
struct IndicatorProgress {
    static bool showsBar(float progress) { return progress >= 0; }
    static float barValue(float progress) { return progress > 1 ? 1 : (progress >= 0 ? progress : 0); }
};

// A button whose background follows the highlight, once both colours are set.
class AudioLibraryIndicatorViewButton : public QAbstractButton {
public:
    explicit AudioLibraryIndicatorViewButton(QWidget* parent);

    // Keeps the colour and makes it the background at once.
    void setOriginalBackgroundColor(const QColor& color);
    // Only keeps the colour.
    void setHighlightedBackgroundColor(const QColor& color) { highlightedBackgroundColor_ = color; }
    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return highlighted_; }
    QColor backgroundColor() const { return background_; }
    void setTitleColors(const QColor& normal, const QColor& highlighted);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::optional<QColor> originalBackgroundColor_;
    std::optional<QColor> highlightedBackgroundColor_;
    QColor background_;
    QColor title_;
    QColor titleHighlighted_;
    bool highlighted_ = false;
};

class AudioLibraryIndicatorView : public QWidget {
public:
    static constexpr int kPanelTag = 100500;
    static constexpr double kMoveSeconds = 0.5;
    static constexpr double kHiddenScale = 0.01;

    // The screen's size (the root's for the device class), scaled to 0.01
    // and hidden, with the progress bar hidden.
    explicit AudioLibraryIndicatorView(QWidget* parent);

    using CancelAction = std::function<void(AudioLibraryIndicatorView&)>;
    void setTargetActionForCancel(CancelAction action) { cancelAction_ = std::move(action); }
    void cancelButtonDidTap();

    void showViewAnimated(bool animated);
    void dismissViewAnimated(bool animated);
    void updateProgressBarWithProgress(float progress);
    void updateForOrientation();

    // Shown while the spinner spins.
    bool isShown() const { return sequence_.shown(); }
    double scale() const { return scale_; }
    QWidget* panel() const { return panel_; }
    AudioLibraryActivityIndicator* indicator() const { return indicator_; }
    AudioLibraryIndicatorViewButton* cancelButton() const { return cancelButton_; }
    QWidget* progressBar() const { return progressBar_; }
    float progressValue() const { return progressValue_; }

protected:
    void mousePressEvent(QMouseEvent* e) override;
    bool event(QEvent* e) override;

private:
    void setScale(double scale);

    AudioLibraryActivityIndicator* indicator_ = nullptr;
    QWidget* progressBar_ = nullptr;
    CancelAction cancelAction_;
    QWidget* panel_ = nullptr;
    AudioLibraryIndicatorViewButton* cancelButton_ = nullptr;
    ShowDismissSequence sequence_;
    double scale_ = 1;
    float progressValue_ = 0;
};

}  // namespace nw::audiolib
