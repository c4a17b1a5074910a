/*
 * Turns one ArtEntry into a QImage. paintEntry sizes the bitmap and scales the painter, so the
 * helpers work in the entry's own points and never see pixels. drawEntry then picks the shape by
 * kind, passing text to drawLabel and triangles to drawArrow. State is applied in three places:
 * shaded() changes the colour for On, paintEntry lowers the opacity for Disabled before drawing,
 * and it adds the rim for Selected afterwards.
 */
#include "tools/nw-artgen/ArtPainter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

namespace nw::artgen {

namespace {

const QColor kSelectBlue(0, 116, 249);

// lighter() multiplies the HSV value, so a pure black entry looks the same on as off.
QColor shaded(const ArtEntry& e) { return e.state == State::On ? e.color.lighter(150) : e.color; }

// Starts from the box's shorter side times fraction: a 100 by 40 box at 0.4 starts at 16, then
// steps down until the text is at most 90 wide. Sizes are in the painter's scaled units, not image
// pixels. Measuring text needs a running QGuiApplication.
void drawLabel(QPainter& p, const QRectF& box, const std::string& label, const QColor& color, double fraction) {
    if (label.empty()) return;
    QFont font("DejaVu Sans");
    font.setBold(true);
    const QString text = QString::fromStdString(label);
    // The size the box suggests, smaller until the widest line fits across
    // it with a tenth to spare (bold glyphs ink a little past their advance).
    int pixels = std::max(1, static_cast<int>(std::lround(std::min(box.height(), box.width()) * fraction)));
    for (;; --pixels) {
        font.setPixelSize(pixels);
        const double across = QFontMetricsF(font).boundingRect(box, Qt::AlignCenter, text).width();
        // The stop at 1 ends the loop even when the text still doesn't fit, since a pixel size
        // must be above zero.
        if (pixels == 1 || across <= box.width() * 0.9) break;
    }
    p.setFont(font);
    p.setPen(color);
    p.drawText(box, Qt::AlignCenter, text);
}

void drawArrow(QPainter& p, const QRectF& r, const std::string& way, const QColor& color) {
    // A fifth comes off each side, so a 50 by 50 box leaves the triangle the square from 10 to 40.
    const QRectF a = r.adjusted(r.width() * 0.2, r.height() * 0.2, -r.width() * 0.2, -r.height() * 0.2);
    QPolygonF tri;
    // Any other label, an empty one included, falls through to the last branch and points down.
    if (way == "up") tri << QPointF(a.center().x(), a.top()) << a.bottomRight() << a.bottomLeft();
    else if (way == "left") tri << QPointF(a.left(), a.center().y()) << a.topRight() << a.bottomRight();
    else if (way == "right") tri << QPointF(a.right(), a.center().y()) << a.bottomLeft() << a.topLeft();
    else tri << QPointF(a.center().x(), a.bottom()) << a.topLeft() << a.topRight();
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPolygon(tri);
}

// Each case sets its own pen and brush before drawing a shape, because the painter keeps whatever
// the last call left. Line widths follow the entry's size but never drop below one point.
void drawEntry(QPainter& p, const ArtEntry& e, const QRectF& r) {
    const QColor c = shaded(e);
    const double w = r.width(), h = r.height();
    const double radius = std::min(w, h) * 0.12;
    switch (e.kind) {
        // Nothing is drawn, so the transparent ground from paintEntry is the result.
        case Kind::Clear: return;
        case Kind::Fill: p.fillRect(r, c); return;
        case Kind::Panel: {
            p.setPen(QPen(c.lighter(170), std::max(1.0, std::min(w, h) * 0.01)));
            p.setBrush(c);
            // A stroke is centred on its path, so half a point of inset keeps a one-point rim
            // inside the image.
            p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
            drawLabel(p, r, e.label, QColor(240, 240, 240), 0.3);
            return;
        }
        case Kind::Button: {
            QLinearGradient g(r.topLeft(), r.bottomLeft());
            g.setColorAt(0, c.lighter(130));
            g.setColorAt(1, c.darker(130));
            p.setPen(QPen(c.darker(170), std::max(1.0, std::min(w, h) * 0.03)));
            p.setBrush(g);
            p.drawRoundedRect(r.adjusted(1, 1, -1, -1), radius, radius);
            drawLabel(p, r, e.label, QColor(245, 245, 245), 0.4);
            return;
        }
        case Kind::Knob: {
            const double d = std::min(w, h) * 0.92;
            const QRectF disc(r.center().x() - d / 2, r.center().y() - d / 2, d, d);
            // The highlight sits up and left of the centre. From there the far edge of the disc is
            // about 0.71 d away, so a radius of 0.7 d reaches full shade just at that edge.
            QRadialGradient g(disc.center() - QPointF(d * 0.15, d * 0.15), d * 0.7);
            g.setColorAt(0, c.lighter(140));
            g.setColorAt(1, c.darker(160));
            p.setPen(QPen(c.darker(200), std::max(1.0, d * 0.02)));
            p.setBrush(g);
            p.drawEllipse(disc);
            p.setPen(QPen(QColor(250, 250, 250), std::max(1.0, d * 0.06), Qt::SolidLine, Qt::RoundCap));
            p.drawLine(disc.center(), QPointF(disc.center().x(), disc.top() + d * 0.1));
            return;
        }
        case Kind::Thumb: {
            p.setPen(QPen(c.darker(180), std::max(1.0, w * 0.04)));
            p.setBrush(c);
            p.drawRoundedRect(r.adjusted(1, 1, -1, -1), w * 0.25, w * 0.25);
            p.setPen(QPen(c.darker(220), std::max(1.0, h * 0.04)));
            p.drawLine(QPointF(r.left() + w * 0.2, r.center().y()), QPointF(r.right() - w * 0.2, r.center().y()));
            return;
        }
        case Kind::Track: {
            // The longer side gives the direction, and a square counts as horizontal. A 200 by 20
            // track becomes a bar 6 thick with a corner radius of 3, which makes its ends half
            // circles.
            const bool across = w >= h;
            const double t = across ? h * 0.3 : w * 0.3;
            const QRectF bar = across ? QRectF(r.left(), r.center().y() - t / 2, w, t)
                                      : QRectF(r.center().x() - t / 2, r.top(), t, h);
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawRoundedRect(bar, t / 2, t / 2);
            return;
        }
        // An empty label would draw nothing, so a question mark stands in for it.
        case Kind::Icon: drawLabel(p, r, e.label.empty() ? std::string("?") : e.label, c, 0.7); return;
        case Kind::Arrow: drawArrow(p, r, e.label, c); return;
    }
}

}  // namespace

// Uses entry.size only; phoneSize and phone5Size play no part. The size must be non-zero, as the
// scale below divides by it.
QImage paintEntry(const ArtEntry& entry, double scale) {
    const int pw = std::max(1, static_cast<int>(std::lround(entry.size.width() * scale)));
    const int ph = std::max(1, static_cast<int>(std::lround(entry.size.height() * scale)));
    QImage image(pw, ph, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so it must be cleared before anything is blended
    // onto it.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The factors come from the rounded pixel size, not from scale, so the drawing fills the image
    // exactly. A 33 by 20 entry at 0.5 gives 17 by 10 pixels, hence 17/33 across and 10/20 down.
    p.scale(static_cast<double>(pw) / entry.size.width(), static_cast<double>(ph) / entry.size.height());
    if (entry.state == State::Disabled) p.setOpacity(0.4);
    const QRectF r(0, 0, entry.size.width(), entry.size.height());
    drawEntry(p, entry, r);
    if (entry.state == State::Selected && entry.kind != Kind::Clear) {
        p.setOpacity(1.0);
        // drawEntry may leave a brush set, which would fill the rounded box and cover the art.
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(kSelectBlue, std::max(1.0, std::min(r.width(), r.height()) * 0.06)));
        const double radius = std::min(r.width(), r.height()) * 0.12;
        p.drawRoundedRect(r.adjusted(1, 1, -1, -1), radius, radius);
    }
    // Painting has to end before the image is handed to the caller.
    p.end();
    return image;
}

}  // namespace nw::artgen
