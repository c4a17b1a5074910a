/*
 * Answers questions about a widget's visibility and frame, and adjusts a row's palette or a font's
 * size; nothing is kept between calls.
 */
#include "app/shell/ViewHelpers.h"

#include <algorithm>

#include <QFontMetrics>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace nw::app {

bool isViewVisible(const QWidget* view) {
    if (!view) return false;
    for (const QWidget* w = view; w; w = w->parentWidget()) {
        // A top-level window is hidden until shown; only a hide() counts there.
        const bool hidden = w->isWindow() ? w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide)
                                          : w->isHidden();
        if (hidden) return false;
    }
    return true;
}

int viewMaxX(const QWidget* view) { return view ? view->x() + view->width() : 0; }
int viewMaxY(const QWidget* view) { return view ? view->y() + view->height() : 0; }

void setAlternatingCellBackground(QWidget* cell, int row) {
    if (!cell) return;
    QPalette palette = cell->palette();
    // Testing against 0 and not 1 keeps negative odd rows grey, as -1 % 2 is -1.
    palette.setColor(QPalette::Window, row % 2 != 0 ? QColor::fromRgbF(0.2f, 0.2f, 0.2f, 1.0f) : QColor(Qt::black));
    cell->setPalette(palette);
    // Without this a plain child widget does not paint its own Window colour.
    cell->setAutoFillBackground(true);
}

QFont fittedFont(QFont font, const QString& text, int width, int margin) {
    // Captures the font by reference, so each pass of the loop measures the size just set. With a
    // width of 100 and a margin of 6, shrinking stops once the widest line takes 94 pixels or
    // less.
    const auto widest = [&] {
        const QFontMetrics metrics(font);
        int w = 0;
        for (const QString& line : text.split(QLatin1Char('\n'))) w = std::max(w, metrics.horizontalAdvance(line));
        return w;
    };
    while (font.pixelSize() > 8 && widest() > width - margin) font.setPixelSize(font.pixelSize() - 1);
    return font;
}

}  // namespace nw::app
