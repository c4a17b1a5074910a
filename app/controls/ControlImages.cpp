#include "app/controls/ControlImages.h"

#include <QWidget>

#include "app/shell/BundleImage.h"

namespace nw::app {

QImage deviceImage(const std::string& name) { return BundleImage::named(name); }

bool isShownInWindow(const QWidget* view) {
    for (const QWidget* w = view; w; w = w->parentWidget()) {
        if (w->isWindow()) return true;
        if (w->isHidden()) return false;
    }
    return false;
}

}  // namespace nw::app
