#include "timeline/DataDrawingView.h"

#include <QPainter>

namespace nw::timeline {

DataDrawingView::DataDrawingView(QWidget* parent) : QWidget(parent) {}
DataDrawingView::~DataDrawingView() = default;

void DataDrawingView::update() { QWidget::update(); }
void DataDrawingView::updateSongDuration() {}
void DataDrawingView::updateLocatorByTransportButton(bool, bool) {}
void DataDrawingView::selectAllBlocks() {}
void DataDrawingView::deselectAllBlocks() {}
void DataDrawingView::invertSelection() {}
void DataDrawingView::selectAllBlocksOnLeftOfSelectedBlock() {}
void DataDrawingView::selectAllBlocksOnRightOfSelectedBlock() {}
void DataDrawingView::selectAllBlocksAtSameRowAsSelectedBlock() {}
void DataDrawingView::selectionDidUpdate() {}
void DataDrawingView::resetGestures() {}
double DataDrawingView::locatorBeat() const { return locatorBeat_; }
void DataDrawingView::paintEvent(QPaintEvent*) {}

}  // namespace nw::timeline
