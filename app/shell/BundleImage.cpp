/*
 * Loads bundle images by name and keeps each one it finds for the life of the process. named()
 * adds the device prefix and goes on to unprefixed(), which calls the hook, looks in the cache and
 * only then reads the disk.
 */
#include "app/shell/BundleImage.h"

#include <map>
#include <set>

#include "model/AppUtility.h"
#include "platform/foundation/Paths.h"
#include "platform/log/LogChannel.h"

namespace nw::app {

namespace {
BundleImage::LookupHook& lookupHook() {
    static BundleImage::LookupHook hook;
    return hook;
}
}  // namespace

platform::LogChannel& BundleImage::missLog() {
    static platform::LogChannel log("image");
    return log;
}

BundleImage::LookupHook BundleImage::setLookupHook(LookupHook hook) {
    LookupHook previous = std::move(lookupHook());
    lookupHook() = std::move(hook);
    return previous;
}

QImage BundleImage::named(const std::string& name) { return unprefixed(model::deviceImageName(name)); }

QImage BundleImage::unprefixed(const std::string& fileName) {
    if (lookupHook()) lookupHook()(fileName);
    // Keyed by the whole path: tests point the bundle at folders of their own.
    static std::map<std::string, QImage> loaded;
    static std::set<std::string> reportedMissing;
    const std::string path = (foundation::resourceDirectory() / "images" / fileName).string();
    // The hook ran before this, so it sees cached names too.
    if (auto it = loaded.find(path); it != loaded.end()) return it->second;
    QImage image(QString::fromStdString(path));
    if (image.isNull()) {
        // Misses are not cached: a file that turns up later is found, while the set keeps the log
        // to one line per name.
        if (reportedMissing.insert(fileName).second) missLog().log("no image " + path);
        return image;
    }
    loaded.emplace(path, image);
    return image;
}

}  // namespace nw::app
