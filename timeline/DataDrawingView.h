// The drawing surface the timelines share: blocks laid out on rows of a beat
// axis, the song length and loop marks, a locator at the sequencer's
// position, and the select operations over the blocks (TimelineBlocks.h holds
// their rules). The song view, the piano roll's data view and the section
// chord lanes derive from it and fill the protected hooks: their blocks,
// where the locator reads its position, how a row is drawn. Main thread only.
#pragma once

#include <QWidget>

#include "timeline/TimelineBlocks.h"

class QPainter;

namespace nw::timeline {

class DataDrawingView : public QWidget {
public:
    explicit DataDrawingView(QWidget* parent = nullptr);
    ~DataDrawingView() override;

    // Re-reads its data and repaints (hides QWidget::update on purpose).
    virtual void update();
    // Re-reads the song length and the loop points.
    virtual void updateSongDuration();
    // Moves the locator to the sequencer's position; with onlyIfPlaying only
    // while its sequence plays; byTransportButton also scrolls it into view.
    void updateLocatorByTransportButton(bool byTransportButton, bool onlyIfPlaying);
    void selectAllBlocks();
    void deselectAllBlocks();
    void invertSelection();
    void selectAllBlocksOnLeftOfSelectedBlock();
    void selectAllBlocksOnRightOfSelectedBlock();
    void selectAllBlocksAtSameRowAsSelectedBlock();
    // Called after every change of the selection; repaints.
    virtual void selectionDidUpdate();
    // Forgets a touch or drag under way.
    virtual void resetGestures();
    double locatorBeat() const;  // where the locator is drawn (for tests)

    // Read-only views of the state (tests, subclasses).
    const BlockList& blocks() const { return blocks_; }
    const BlockSelection& selection() const { return selection_; }
    const BeatAxis& axis() const { return axis_; }
    double songLength() const { return songLength_; }
    bool songLoopOn() const { return loopOn_; }
    double songLoopStart() const { return loopStart_; }
    double songLoopEnd() const { return loopEnd_; }

protected:
    // ---- Hooks ----
    // The blocks to show, re-read by update().
    virtual BlockList reloadBlocks() { return {}; }
    // The locator's source: the sequence position in beats and whether that
    // sequence plays. The song sequence of the shared hub unless overridden.
    virtual double sequencerPosition() const;
    virtual bool sequencerPlaying() const;
    // Rows: how many, how tall, and the y of row 0 (scrolled).
    virtual std::int64_t rowCount() const { return 8; }
    virtual double rowHeight() const;
    virtual double rowsTop() const { return kRulerHeight; }
    // Painting steps, in order; the defaults draw a plain timeline.
    virtual void paintBackground(QPainter& p);
    virtual void paintBlock(QPainter& p, const TimelineBlock& block, const QRectF& rect, bool selected);
    virtual void paintOverlay(QPainter& p);

    // ---- For subclasses ----
    BeatAxis& mutableAxis() { return axis_; }
    void setAxis(const BeatAxis& axis) { axis_ = axis; }
    // Re-reads the blocks, keeps only selected ones that remain, repaints.
    void reloadAndRepaint();
    // Replaces the selection and reports it (selectionDidUpdate).
    void setSelection(BlockSelection selection);
    QRectF rectForBlock(const TimelineBlock& block) const;
    void setLocatorBeat(double beat) { locatorBeat_ = beat; }

    void paintEvent(QPaintEvent* event) override;

    static constexpr double kRulerHeight = 16.0;

private:
    BlockList blocks_;
    BlockSelection selection_;
    BeatAxis axis_;
    double locatorBeat_ = 0.0;
    double songLength_ = 0.0;
    bool loopOn_ = false;
    double loopStart_ = 0.0;
    double loopEnd_ = 0.0;
};

}  // namespace nw::timeline
