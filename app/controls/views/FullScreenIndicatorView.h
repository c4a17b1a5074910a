// The app's one busy overlay: a dimmed layer over the key window's root (or a
// given view) that takes every touch, with a rounded dark box holding a
// spinner and, once progress is reported, a progress bar. One instance for the
// process, made on first use and never destroyed; its overlay widget is made
// again if the view it lay on went away. Main thread only (other threads hand
// their calls to the main queue).
#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

namespace nw::dispatch {
class Timer;
}

namespace nw::app {

class FullScreenIndicatorView {
public:
    static FullScreenIndicatorView& sharedView();
    FullScreenIndicatorView(const FullScreenIndicatorView&) = delete;
    FullScreenIndicatorView& operator=(const FullScreenIndicatorView&) = delete;

    void show();
    void showOnView(QWidget* view);
    void hide();
    void setProgress(float fraction);
    bool shown() const { return shown_ && overlay_; }

    // The parts, for the screens' tests: nullptr before the first show.
    QWidget* overlay() const { return overlay_; }
    QWidget* box() const { return box_; }
    QWidget* spinner() const { return spinner_; }
    QWidget* progressBar() const { return progressBar_; }
    float progress() const { return progress_; }
    bool spinning() const { return spinTimer_ != nullptr; }

private:
    FullScreenIndicatorView() = default;
    void build(QWidget* on);

    bool shown_ = false;
    float progress_ = 0;
    QPointer<QWidget> overlay_;
    QPointer<QWidget> box_;
    QPointer<QWidget> spinner_;
    QPointer<QWidget> progressBar_;
    std::shared_ptr<dispatch::Timer> spinTimer_;
};

}  // namespace nw::app
