// The song picker: a full-window widget with the category menu on the left
// (the five categories, the REANALYZE and STOP panel and the analysis strip)
// and the lists on the right (a bar with the list's title, Back and "Select";
// "Analyze All Songs" above song lists; rows drawn with QPainter, with the
// section index at the right edge). Its rules are AudioSelectLogic's. While
// shown it is the analysis queue's delegate. Main thread only.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "chordassist/analysis/AudioChordAnalyzer.h"
#include "chordassist/picker/AudioSelectLogic.h"
#include "platform/media/MediaItem.h"

namespace nw::dispatch {
class Timer;
}

namespace nw::chordassist {

struct PickerLayout;

class ACAAudioSelectViewController : public QWidget, public AudioChordAnalyzerDelegate {
public:
    using ResultHandler = std::function<void(std::optional<platform::media::MediaItem>)>;

    // `environment` as AudioSelectLogic takes it; a null browser or queue
    // takes the shared ones, an empty tempo lookup the shared store's tempo
    // table, an empty volume the app model's chord-assist volume.
    explicit ACAAudioSelectViewController(AudioSelectLogic::Environment environment, QWidget* parent = nullptr);
    ~ACAAudioSelectViewController() override;

    // Shows the picker over `host`'s window (or as its own window without a
    // host), keeps `handler` in place of any earlier one, becomes the
    // queue's delegate and asks the browser for a refresh when stale.
    void showWithResult(ResultHandler handler, QWidget* host = nullptr);
    // Stops the preview and hides. Unforced, calls the handler once with the
    // selected song of a song list (else nil); forced, drops it uncalled.
    void dismissByForce(bool force);
    bool isShown() const { return shown_; }
    // The queued rows' spinner frame (0..11); it turns while shown.
    int spinnerFrame() const { return spinnerFrame_; }

    // The preview player's volume (the app model's chord-assist volume).
    void setAudioVolume(float volume);

    // The analysis queue's reports (main queue).
    void analysisUpdatedWithItemProgress(AudioChordAnalyzer& analyzer, const platform::media::MediaItem& item,
                                         float progress) override;
    void analysisFinishedWithItem(AudioChordAnalyzer& analyzer, const platform::media::MediaItem& item) override;
    void analysisFailedWithItem(AudioChordAnalyzer& analyzer, const platform::media::MediaItem& item) override;
    void analysisCancelled(AudioChordAnalyzer& analyzer) override;

    // Actions (the buttons' taps).
    void doneButtonDidTap() { dismissByForce(false); }
    void analyzeAllSongsButtonDidTap();
    void reanalyzeButtonDidTap();
    void analysisStopButtonDidTap();
    void menuRowDidTap(std::int64_t category);
    void backButtonDidTap();

    AudioSelectLogic& logic() { return *logic_; }
    const AudioSelectLogic& logic() const { return *logic_; }

    // Geometry for tests and the painter (widget coordinates).
    QRect menuRowRect(std::int64_t category) const;
    QRect listRowRect(audiolib::medialib::IndexPath path) const;  // at the current scroll
    QRect doneButtonRect() const;
    QRect backButtonRect() const;
    QRect reanalyzeButtonRect() const;
    QRect stopButtonRect() const;
    QRect analyzeAllButtonRect() const;  // empty unless a song list is shown

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void showAnalysisProgress(float progress);
    void songAnalysisEnded();
    void queueCancelled();
    // The list's rows: the top of its first section (at the current scroll)
    // and the rows' width.
    int listContentTop(const PickerLayout& l) const;
    int listRowWidth(const PickerLayout& l) const;
    // How far the list scrolls: its content below the bar minus the room.
    int maximumScroll() const;
    std::optional<audiolib::medialib::IndexPath> indexPathAt(QPoint p) const;

    std::unique_ptr<SharedAnalyzerQueue> sharedQueue_;  // when no queue was given
    std::unique_ptr<AudioSelectLogic> logic_;
    ResultHandler resultHandler_;
    bool shown_ = false;
    int scrollY_ = 0;
    int spinnerFrame_ = 0;
    std::shared_ptr<dispatch::Timer> spinnerTimer_;
    std::vector<int> observers_;
};

}  // namespace nw::chordassist
