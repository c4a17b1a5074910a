// The drawing surface the timelines share: blocks laid out on a beat axis,
// a locator, and the select operations over the blocks. The song view, the
// piano roll's data view and the section chord lanes derive from it and fill
// the protected hooks (their blocks, where the locator reads its position).
// Main thread only.
#pragma once

#include <QWidget>

namespace nw::timeline {

class DataDrawingView : public QWidget {
public:
    explicit DataDrawingView(QWidget* parent = nullptr);
    ~DataDrawingView() override;

    // Re-reads its data and repaints (hides QWidget::update on purpose).
    virtual void update();
    // Re-reads the song length and the loop points.
    virtual void updateSongDuration();
    void updateLocatorByTransportButton(bool byTransportButton, bool onlyIfPlaying);
    void selectAllBlocks();
    void deselectAllBlocks();
    void invertSelection();
    void selectAllBlocksOnLeftOfSelectedBlock();
    void selectAllBlocksOnRightOfSelectedBlock();
    void selectAllBlocksAtSameRowAsSelectedBlock();
    virtual void selectionDidUpdate();
    virtual void resetGestures();
    double locatorBeat() const;  // where the locator is drawn (for tests)

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double locatorBeat_ = 0.0;
};

}  // namespace nw::timeline
