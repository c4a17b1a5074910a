// The piano roll's drawing surface: one row per key (127 at the top), the
// note bars of the shown phrase or song block, and the locator at that
// phrase's own position (the pattern sequence for a phrase, the song
// sequence less the block's start for a block). Main thread only.
#pragma once

#include "timeline/DataDrawingView.h"
#include "timeline/PianoRollEvents.h"

namespace nw::timeline {

class PianoRollDataView : public DataDrawingView {
public:
    PianoRollDataView(const PianoRollEvents& events, QWidget* parent = nullptr);
    void setDrawable(bool penMode);
    bool drawable() const { return drawable_; }
    // The key at the top of the visible rows.
    void setTopKey(int key);

protected:
    BlockList reloadBlocks() override;
    double sequencerPosition() const override;
    bool sequencerPlaying() const override;
    std::int64_t rowCount() const override { return 128; }
    double rowHeight() const override { return kKeyHeight; }
    double rowsTop() const override { return kRulerHeight - topKeyOffset_; }
    void paintBlock(QPainter& p, const TimelineBlock& block, const QRectF& rect, bool selected) override;
    void paintOverlay(QPainter& p) override;

private:
    static constexpr double kKeyHeight = 8.0;
    const PianoRollEvents& events_;
    bool drawable_ = false;
    double topKeyOffset_ = 0.0;
};

}  // namespace nw::timeline
