/*
 * Forwards a control's image name unchanged to the bundle's image lookup.
 */
#include "app/controls/ControlImages.h"

#include "app/shell/BundleImage.h"

namespace nw::app {

QImage deviceImage(const std::string& name) { return BundleImage::named(name); }

}  // namespace nw::app
