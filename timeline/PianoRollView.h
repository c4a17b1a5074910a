// The piano roll: a phrase's or a song block's notes as bars over a key
// column, its controller lane below, the voice list beside it and the front
// view tabs above. It sizes itself to its background image at the origin;
// a top inset keeps its controls below a bar laid over it. Main thread only.
#pragma once

#include <QWidget>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "sequencer/SongEvent.h"
#include "sequencer/SongTrack.h"
#include "sequencer/hub/SequenceManagerDelegate.h"
#include "timeline/DataDrawingView.h"
#include "timeline/PianoRollEvents.h"

namespace nw::timeline {

class PianoRollDataView;
class PianoRollVoiceList;
class PianoRollView;

class PianoRollViewDelegate {
public:
    virtual ~PianoRollViewDelegate() = default;
    virtual void pianoRollViewDidChangeFrontViewWithType(PianoRollView&, std::int32_t type) = 0;
};

class PianoRollView : public QWidget {
public:
    // The front views the tabs switch between.
    static constexpr std::int32_t kFrontNotes = 0;
    static constexpr std::int32_t kFrontControls = 1;

    explicit PianoRollView(QWidget* parent = nullptr);
    ~PianoRollView() override;

    void setDelegate(PianoRollViewDelegate*);
    void update();
    DataDrawingView& dataView();
    PianoRollVoiceList& voiceSelectView();
    void updateSelectedVoice();
    void setDrawable(bool penMode);
    void setEvents(const sequencer::EventList& events, sequencer::SongEventType type, sequencer::SeqMode mode,
                   std::int64_t phraseIndex);
    void addEvent(const sequencer::SongEventRef&, std::int64_t phraseIndex);
    void removeEvent(const sequencer::SongEventRef&, std::int64_t phraseIndex);
    void updateEvent(const sequencer::SongEventRef&, std::int64_t phraseIndex);
    void resetGestures();
    std::size_t eventCount() const;  // the note bars it lists (tests)

    // What the clipboard reads when events are pasted.
    const model::store::PianoRollViewInfo& viewInfo() const { return events_.viewInfo(); }
    const PianoRollEvents& events() const { return events_; }
    // The controller lane shown (a control number or kPitchBendLane).
    void setControllerLane(std::int64_t lane);
    std::int32_t frontViewType() const { return frontType_; }
    bool drawable() const;
    // Where the tabs are (tests press them).
    QRect frontViewTabRect(std::int32_t type) const;
    // The height (in points) at the top that a bar laid over the roll
    // covers: the tabs, the notes, the key column and the voice list start
    // below it. 0 until set.
    void setTopInset(int points);
    int topInset() const { return topInset_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void layoutChildren();
    QRectF laneRect() const;
    double scale() const;

    PianoRollViewDelegate* delegate_ = nullptr;
    PianoRollEvents events_;
    PianoRollDataView* dataView_ = nullptr;
    PianoRollVoiceList* voiceList_ = nullptr;
    std::int32_t frontType_ = kFrontNotes;
    int topInset_ = 0;
};

}  // namespace nw::timeline
