// How the controls take their artwork: bundle images under the device prefix,
// and an image's size in points. The bundle's phone art is drawn at half the
// tablet size already, so an image's pixel size is its scaled size on every
// device class (one point is one pixel). Main thread only.
#pragma once

#include <QImage>
#include <QSizeF>
#include <string>

namespace nw::app {

QImage deviceImage(const std::string& name);
inline QSizeF pointSize(const QImage& image) { return image.isNull() ? QSizeF() : QSizeF(image.size()); }

}  // namespace nw::app
