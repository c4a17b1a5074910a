/*
 * Paints the two passive layers a phrase cell is stacked from. The setters only store a value and
 * ask for a repaint, and the paint handlers draw from what is stored. Both views let mouse events
 * through, so a tap on a picture or a text reaches the cell beneath.
 */
#include "mainscreen/phrasegrid/CellViews.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

namespace nw::mainscreen {

namespace {
// The smallest size, in pixels, a shrinking label goes down to.
constexpr int kMinimumShrunkPixelSize = 6;
}  // namespace

PhraseImageView::PhraseImageView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PhraseImageView::setImage(const QImage& image, bool fitSize) {
    image_ = image;
    // Without fitSize the old size stays, and a larger image is cut off at the view's edge.
    if (fitSize) resize(image.size());
    update();
}

void PhraseImageView::paintEvent(QPaintEvent*) {
    if (image_.isNull()) return;
    QPainter p(this);
    p.drawImage(QPointF(0, 0), image_);
}

CellTextLabel::CellTextLabel(const QFont& font, Fit fit, QWidget* parent) : QWidget(parent), font_(font), fit_(fit) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CellTextLabel::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    update();
}

void CellTextLabel::paintEvent(QPaintEvent*) {
    if (text_.isEmpty()) return;
    QPainter p(this);
    p.setPen(Qt::black);
    if (fit_ == Fit::ShrinkToWidth) {
        QFont f = font_;
        // Works only for fonts sized in pixels: pixelSize() is -1 for a font set in points, and
        // the loop then ends at once. At the minimum size a text may still be too wide and is
        // clipped.
        while (QFontMetricsF(f).horizontalAdvance(text_) > width() && f.pixelSize() > kMinimumShrunkPixelSize)
            f.setPixelSize(f.pixelSize() - 1);
        p.setFont(f);
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, text_);
        return;
    }
    // Up to two lines, wrapped at words; the second one cut at its tail.
    p.setFont(font_);
    const QFontMetricsF metrics(font_);
    QTextLayout layout(text_, font_);
    layout.beginLayout();
    QStringList lines;
    for (int i = 0; i < 2; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width());
        // The second line gets all the remaining text, not just its own wrapped part; otherwise
        // nothing would overflow and no ellipsis would appear.
        if (i == 1) lines << metrics.elidedText(text_.mid(line.textStart()), Qt::ElideRight, width());
        else lines << text_.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    const double lineHeight = metrics.lineSpacing();
    // Centres the block: two lines of 14 in a height of 30 start at y = 1.
    double y = (height() - lineHeight * lines.size()) / 2.0;
    for (const QString& line : lines) {
        p.drawText(QRectF(0, y, width(), lineHeight), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += lineHeight;
    }
}

}  // namespace nw::mainscreen
