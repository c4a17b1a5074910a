// Pictures for the library widgets' tests, as the bytes a server sends.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <string>

namespace nw::audiolib::testsupport {

// The picture encoded as PNG.
inline std::string pngBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// A square of one colour, `side` pixels wide, encoded as PNG.
inline std::string pngBytes(const QColor& color, int side = 8) {
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(color);
    return pngBytes(image);
}

}  // namespace nw::audiolib::testsupport
