/*
 * Paints a section cell's pictures and texts as plain child widgets. Both constructors share one
 * setup of frame, touch transparency and tag, and the setters only store the new content and
 * schedule a repaint. Text is fitted to the frame at paint time, so the stored text stays whole.
 */
#include "mainscreen/sectionstrip/CellViews.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include "app/controls/views/ViewTags.h"

namespace nw::mainscreen::sectionstrip {

namespace {
// A tag of 0 leaves the view untagged.
void prepare(QWidget* view, const QRect& frame, int tag) {
    view->setGeometry(frame);
    view->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (tag != 0) app::setViewTag(view, tag);
}
}  // namespace

CellImageView::CellImageView(const QRect& frame, int tag, QWidget* parent) : QWidget(parent) {
    prepare(this, frame, tag);
}

void CellImageView::setImage(const QImage& image) {
    image_ = image;
    update();
}

// The image is stretched to the whole frame, whatever its proportions; a null image paints
// nothing.
void CellImageView::paintEvent(QPaintEvent*) {
    if (image_.isNull()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(rect()), image_);
}

CellLabel::CellLabel(const QRect& frame, int tag, CellLabelStyle style, QWidget* parent)
    : QWidget(parent), style_(std::move(style)) {
    prepare(this, frame, tag);
}

void CellLabel::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    update();
}

void CellLabel::paintEvent(QPaintEvent*) {
    if (text_.isEmpty()) return;
    QPainter p(this);
    p.setPen(style_.color);
    // A copy is shrunk, so a shorter text later gets the full size back. A 14 point style goes
    // down in half points to 7 at the least; text still too wide is then elided.
    QFont font = style_.font;
    if (style_.shrinkToFit) {
        // Down to half the size, as the platform's minimum scale allows.
        const double smallest = font.pointSizeF() * 0.5;
        while (font.pointSizeF() > smallest && QFontMetricsF(font).horizontalAdvance(text_) > width())
            font.setPointSizeF(font.pointSizeF() - 0.5);
    }
    p.setFont(font);
    const QFontMetricsF metrics(font);
    if (style_.lines <= 1) {
        p.drawText(rect(), static_cast<int>(style_.alignment),
                   metrics.elidedText(text_, Qt::ElideRight, width()));
        return;
    }
    // Word-wrapped lines, the last one truncated at its tail.
    QTextLayout layout(text_, font);
    layout.beginLayout();
    QStringList lines;
    int used = 0;
    while (lines.size() < style_.lines) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width());
        lines << text_.mid(line.textStart(), line.textLength());
        used = line.textStart() + line.textLength();
    }
    layout.endLayout();
    // When the line count runs out before the text does, the rest is joined to the last line and
    // elided there.
    if (used < text_.size() && !lines.isEmpty())
        lines.last() = metrics.elidedText(lines.last().trimmed() + text_.mid(used), Qt::ElideRight, width());
    const double lineHeight = metrics.height();
    // Without AlignTop the block is centred: two lines of 14 in a height of 36 start at 4.
    double y = (style_.alignment & Qt::AlignTop) ? 0 : (height() - lineHeight * lines.size()) / 2.0;
    for (const QString& line : lines) {
        p.drawText(QRectF(0, y, width(), lineHeight), static_cast<int>(style_.alignment & Qt::AlignHorizontal_Mask),
                   line.trimmed());
        y += lineHeight;
    }
}

}  // namespace nw::mainscreen::sectionstrip
