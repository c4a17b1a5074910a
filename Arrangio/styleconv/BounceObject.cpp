/*
 * Keeps one bounce object for the process behind an atomic pointer and passes renders to a chosen
 * MapRenderer. init publishes the object, execute renders with its flags and logger and keeps the
 * result in it, and term deletes it, so execute answers an error outside that span. The renderer
 * slots have a mutex of their own and do not depend on the object: a renderer can be set before
 * init and stays after term.
 */
#include "Arrangio/styleconv/BounceObject.h"

#include <atomic>

#include "Arrangio/styleconv/HostCallbacks.h"

namespace Arrangio::styleconv::bounce {
namespace {

struct BounceObject {
    StyleBouncer::IStyleBounceLog* logger = nullptr;
    bool outInitSetup = false;
    bool outAllCC = false;
    bool errorFlag = false;
    Bytes output;
};

// nullptr means that no object exists. The pointer owns what it holds, from the release in init to
// the delete in term.
std::atomic<BounceObject*> sStyleBounceMap{nullptr};

std::mutex& rendererMutex() {
    static std::mutex m;
    return m;
}

// Never destroyed: a render still running on the low-priority pool while
// the process exits may ask for its renderer after exit-time destructors ran.
std::shared_ptr<MapRenderer>& installedRenderer() {
    static std::shared_ptr<MapRenderer>& r = *new std::shared_ptr<MapRenderer>;
    return r;
}

std::shared_ptr<MapRenderer>& defaultRenderer() {
    static std::shared_ptr<MapRenderer>& r = *new std::shared_ptr<MapRenderer>;
    return r;
}

std::shared_ptr<MapRenderer> currentRenderer() {
    std::lock_guard lock(rendererMutex());
    // The shared_ptr is copied under the lock, so a render keeps its renderer alive even if
    // setMapRenderer replaces it meanwhile.
    return installedRenderer() ? installedRenderer() : defaultRenderer();
}

}  // namespace

void setDefaultMapRenderer(std::shared_ptr<MapRenderer> renderer) {
    std::lock_guard lock(rendererMutex());
    if (!defaultRenderer()) defaultRenderer() = std::move(renderer);
}

bool hasDefaultMapRenderer() {
    std::lock_guard lock(rendererMutex());
    return defaultRenderer() != nullptr;
}

void setMapRenderer(std::shared_ptr<MapRenderer> renderer) {
    std::lock_guard lock(rendererMutex());
    installedRenderer() = std::move(renderer);
}

Result init(StyleBouncer::IStyleBounceLog* logger, std::uint32_t flags) try {
    auto object = std::make_unique<BounceObject>();
    object->logger = logger;
    // The lowest byte of flags switches the first mode and the next byte the second: 0x0100 gives
    // outInitSetup false and outAllCC true.
    object->outInitSetup = (flags & 0xFF) != 0;
    object->outAllCC = ((flags >> 8) & 0xFF) != 0;
    BounceObject* expected = nullptr;
    // Only a null pointer is replaced. A second init fails here, before the host modes are
    // touched, and its own object is freed by the unique_ptr.
    if (!sStyleBounceMap.compare_exchange_strong(expected, object.get())) return fail(1);
    // The engine reads the two output flags through its host callbacks.
    _setOutInitSetupMode(object->outInitSetup ? 1 : 0);
    _setOutAllCCMode(object->outAllCC ? 1 : 0);
    object.release();
    return kOk;
} catch (...) {
    return kOutOfMemory;  // out of memory (styleconv/Result.h)
}

Result execute(const std::uint8_t* style, std::size_t styleLength, const std::uint8_t* map, std::size_t mapLength,
               const std::uint8_t** output, std::size_t* outputLength, bool* errorFlag, MapType type) {
    BounceObject* object = sStyleBounceMap.load();
    if (!object) return fail(3);
    if (!output || !outputLength) return nest(fail(1), 1);
    // Filled by position, so the values must follow the field order of RenderRequest; the two
    // adjacent bools would swap without a compile error.
    RenderRequest request{style, styleLength, map, mapLength, type, object->outInitSetup, object->outAllCC,
                          object->logger};
    object->errorFlag = false;
    Bytes rendered;
    Result r = kOk;
    try {
        const std::shared_ptr<MapRenderer> renderer = currentRenderer();
        // Without a renderer no engine can take the style.
        r = renderer ? renderer->execute2(request, rendered, object->errorFlag) : nest(fail(1), 2);
    } catch (...) {
        r = fail(15);  // out of memory inside the render: no exception leaves the framework
    }
    // Copied before the status is checked, so the caller also learns of a refused map when the
    // render fails.
    if (errorFlag) *errorFlag = object->errorFlag;
    if (r) return nest(r, 1);
    // Only a successful render replaces the stored output. The caller gets a borrowed pointer into
    // it, valid until the next successful execute or term.
    object->output = std::move(rendered);
    *output = object->output.data();
    *outputLength = object->output.size();
    return kOk;
}

Result term() {
    // The exchange takes the pointer out first, so a repeated term deletes nullptr, which does
    // nothing.
    delete sStyleBounceMap.exchange(nullptr);
    return kOk;
}

bool exists() { return sStyleBounceMap.load() != nullptr; }

std::mutex& renderMutex() {
    static std::mutex m;
    return m;
}

}  // namespace Arrangio::styleconv::bounce
