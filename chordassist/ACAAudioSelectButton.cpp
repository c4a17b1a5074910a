// The song-select button's drawing.
#include "chordassist/ACAAudioSelectButton.h"

#include <QPainter>
#include <QFontMetricsF>
#include <QPainterPath>
#include <algorithm>

#include "app/shell/BundleImage.h"
#include "model/AppUtility.h"

namespace nw::chordassist {

namespace {
// Draws the button from geometry worked out anew on each paint: outlineRect gives the frame,
// iconOrigin places the image and bounds the title, and small_ together with phone() picks the
// numbers. setSmall changes the flag and asks for a repaint, while the icon and its drawn size are
// fixed in the constructor.
bool phone() { return model::isPhone(); }
}  // namespace

ACAAudioSelectButton::ACAAudioSelectButton(QWidget* parent)
    : QAbstractButton(parent),
      icon_(app::BundleImage::unprefixed("common_nw_icon_ACA_audiolist.png")),
      // The shared icon has the tablet's size; phones show it halved.
      iconSize_(QSizeF(icon_.size()) / (phone() ? 2.0 : 1.0)) {
    setAccessibleName(model::isJapaneseLanguage() ? QString::fromUtf8("オーディオ選択")
                                                  : QStringLiteral("Audio Selection"));
}

void ACAAudioSelectButton::setSmall(bool small) {
    small_ = small;
    QWidget::update();
}

QRectF ACAAudioSelectButton::outlineRect() const {
    const double inset = phone() ? 4 : 10;
    // The large outline gives up the inset above and below, so a phone button 38 high gets a frame
    // 30 high.
    if (!small_) return QRectF(0, inset, width(), height() - 2 * inset);
    const double w = phone() ? 39 : 78, h = phone() ? 20 : 42;
    return QRectF(0, (height() - h) / 2.0, w, h);
}

QPointF ACAAudioSelectButton::iconOrigin() const {
    const double x = small_ ? (phone() ? 11 : 22) : (phone() ? 234 : 468);
    return QPointF(x, (height() - iconSize_.height()) / 2.0);
}

void ACAAudioSelectButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double line = phone() ? 1 : 2;
    const double radius = phone() ? 4 : 8;
    QPen pen(isDown() ? QColor(200, 200, 200) : Qt::white, line);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // A pen is centred on its path, so the rectangle moves in by half a line to keep the stroke
    // inside the outline.
    p.drawRoundedRect(outlineRect().adjusted(line / 2, line / 2, -line / 2, -line / 2), radius, radius);
    if (!small_) {
        QFont font = p.font();
        font.setBold(true);
        font.setPixelSize(phone() ? 16 : 32);
        const double x = phone() ? 46 : 88;
        // The title keeps clear of the icon: a wide face is narrowed to fit.
        const double room = iconOrigin().x() - x - (phone() ? 4 : 8);
        const double wide = QFontMetricsF(font).horizontalAdvance(QString(kTitle));
        // On a phone the room is 234 - 46 - 4 = 184, so a title 230 wide gets a stretch of 80. The
        // floor of 50 ends the narrowing.
        if (wide > room && room > 0) font.setStretch(std::max(50, static_cast<int>(100 * room / wide)));
        p.setFont(font);
        p.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, QString(kTitle));
    }
    if (!icon_.isNull()) p.drawImage(QRectF(iconOrigin(), iconSize_), icon_);
}

}  // namespace nw::chordassist
