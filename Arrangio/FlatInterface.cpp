// The exported flat functions: thin entries into the process-wide bouncer
// object kept by the style-conversion library.
#include "Arrangio/StyleBouncer.h"
#include "Arrangio/styleconv/BounceObject.h"
#include "Arrangio/styleconv/bouncer/StyleBounceMap.h"

namespace sb = Arrangio::styleconv::bounce;

namespace {

// The bouncer renders unless a test installed its own renderer.
void installBouncer() {
    // Check and set are two separate steps. They cannot interleave for renderPair, which calls
    // SB_Init_ext while holding renderMutex.
    if (!sb::hasDefaultMapRenderer())
        sb::setDefaultMapRenderer(std::make_shared<Arrangio::styleconv::BouncerRenderer>());
}

}  // namespace

extern "C" {

std::int32_t SB_Init(StyleBouncer::IStyleBounceLog* logger) { return SB_Init_ext(logger, 1); }

// Installing the renderer allocates, and an exception must not cross the C boundary, so a throw
// there becomes the out-of-memory status. Zero is the only result renderPair accepts as success.
std::int32_t SB_Init_ext(StyleBouncer::IStyleBounceLog* logger, std::uint32_t flags) {
    try {
        installBouncer();
    } catch (...) {
        return static_cast<std::int32_t>(Arrangio::styleconv::kOutOfMemory);
    }
    return static_cast<std::int32_t>(sb::init(logger, flags));
}

// Runs between SB_Init_ext and SB_Term. renderPair copies the output bytes before it calls
// SB_Term, and uses them only when both statuses are 0.
std::int32_t SB_ExecuteMap(const std::uint8_t* style, std::size_t styleLength, const std::uint8_t* map,
                           std::size_t mapLength, const std::uint8_t** output, std::size_t* outputLength,
                           bool* errorFlag) {
    return static_cast<std::int32_t>(
        sb::execute(style, styleLength, map, mapLength, output, outputLength, errorFlag, sb::MapType::Text));
}

std::int32_t SB_ExecuteKF(const std::uint8_t* style, std::size_t styleLength, const std::uint8_t* map,
                          std::size_t mapLength, const std::uint8_t** output, std::size_t* outputLength,
                          bool* errorFlag) {
    return static_cast<std::int32_t>(
        sb::execute(style, styleLength, map, mapLength, output, outputLength, errorFlag, sb::MapType::KF));
}

// Needed after a failed execute too: renderPair calls it on every path after a successful init,
// since a bouncer object left behind would make later renders fail.
std::int32_t SB_Term(void) { return static_cast<std::int32_t>(sb::term()); }

}  // extern "C"
