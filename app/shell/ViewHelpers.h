// Small questions and touches the screens ask of their views: whether a view
// is on screen with all its containers, its frame's right and bottom edges,
// and the alternating background of list rows. Main thread only.
#pragma once

class QWidget;

namespace nw::app {

// False when the view or any view that contains it is hidden. A window that
// has not been shown yet counts as shown unless it was hidden on purpose, so
// screens built offscreen answer as they would on screen.
bool isViewVisible(const QWidget* view);
// The frame's right edge (x + width) and bottom edge (y + height), in the
// parent's coordinates.
int viewMaxX(const QWidget* view);
int viewMaxY(const QWidget* view);
// Odd rows grey (0.2, opaque), even rows black.
void setAlternatingCellBackground(QWidget* cell, int row);

}  // namespace nw::app
