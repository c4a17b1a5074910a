// Images from the app bundle's images/ folder (resourceDirectory()/images,
// where the build's art generator writes them). named() applies the device
// prefix (deviceImageName); unprefixed() takes the file name as it stands, for
// the few images every device shares. A missing file gives a null image and
// is logged once per name. Main thread only.
#pragma once

#include <QImage>
#include <functional>
#include <string>

namespace nw::platform {
class LogChannel;
}

namespace nw::app {

class BundleImage {
public:
    static QImage named(const std::string& name);
    static QImage unprefixed(const std::string& fileName);

    // Called with every file name asked for (after the prefix), found or not:
    // tests collect the names and fail on any the bundle lacks. nullptr
    // removes the hook. Answers the hook it replaces.
    using LookupHook = std::function<void(const std::string& fileName)>;
    static LookupHook setLookupHook(LookupHook hook);

    // Where the misses are reported, once per file name.
    static platform::LogChannel& missLog();
};

}  // namespace nw::app
