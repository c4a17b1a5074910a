// Small questions and touches the screens ask of their views: whether a view
// is on screen with all its containers, its frame's right and bottom edges,
// the alternating background of list rows, and a font fitted to a width.
// Main thread only.
#pragma once

#include <QFont>

class QString;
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
// The font a pixel smaller at a time (to 8 at the least) until every line of
// the text fits the width less the margin: our font runs wider than the one
// the screens were laid out for.
QFont fittedFont(QFont font, const QString& text, int width, int margin = 6);

}  // namespace nw::app
