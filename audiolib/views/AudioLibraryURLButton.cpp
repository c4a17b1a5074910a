/*
 * Paints its title left-aligned and, when that begins with "http", draws a line beneath it and
 * hands the address to the shell on a click. Painting and clicking both ask isWebAddress() about
 * the current title, so the underline and the action agree. The underline is placed from
 * titleTextRect(), which follows the alignment used by the text drawing.
 */
#include "audiolib/views/AudioLibraryURLButton.h"

#include <QFontMetrics>
#include <QPainter>

#include "app/shell/OpenURL.h"
#include "model/AppUtility.h"

namespace nw::audiolib {
namespace {
const QColor kSystemBlue(0, 122, 255);
}

AudioLibraryURLButton* AudioLibraryURLButton::urlButton(QWidget* parent) { return new AudioLibraryURLButton(parent); }

AudioLibraryURLButton::AudioLibraryURLButton(QWidget* parent) : QAbstractButton(parent) {
    QFont f = font();
    f.setPixelSize(16);
    setFont(f);
    QPalette p = palette();
    p.setColor(QPalette::ButtonText, kSystemBlue);
    setPalette(p);
    connect(this, &QAbstractButton::clicked, this, [this] { buttonDidTap(); });
}

void AudioLibraryURLButton::setTitle(const QString& title) {
    setText(title);
    update();
}

void AudioLibraryURLButton::buttonDidTap() {
    const QString t = title();
    if (isWebAddress(t)) app::openExternalURL(t.toStdString());
}

QRect AudioLibraryURLButton::titleTextRect() const {
    const QFontMetrics fm(font());
    const QRect bounds = rect();
    // What the label shows: the title, cut off at the button's right edge.
    const int width = std::min(fm.horizontalAdvance(text()), bounds.width());
    const int height = fm.height();
    // Centred vertically like the drawn text: a 20-high font in a button 44 high starts at y 12,
    // and the underline then falls at 35 on a tablet or 34 on a phone.
    return QRect(bounds.left(), bounds.top() + (bounds.height() - height) / 2, width, height);
}

int AudioLibraryURLButton::underlineY() const {
    const QRect r = titleTextRect();
    const int gap = model::deviceClass() == model::DeviceClass::Tablet ? 3 : 2;
    return r.top() + r.height() + gap;
}

QSize AudioLibraryURLButton::sizeHint() const {
    const QFontMetrics fm(font());
    return QSize(fm.horizontalAdvance(text()), fm.height() + 4);
}

void AudioLibraryURLButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::ButtonText));
    const QRect text = titleTextRect();
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, title());
    if (!isWebAddress(title())) return;
    QPen pen(kSystemBlue);
    pen.setWidth(1);
    painter.setPen(pen);
    const int y = underlineY();
    // right() is left plus width minus one, so the line ends under the last pixel of the text.
    painter.drawLine(text.left(), y, text.right(), y);
}

}  // namespace nw::audiolib
