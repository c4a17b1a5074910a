// The process-wide bouncer object behind the flat interface (SB_Init_ext,
// SB_ExecuteMap, SB_ExecuteKF, SB_Term): its logger, its two output flags,
// its error flag and the output buffer of the latest render.
//
// The render step itself (loading the style into the accompaniment engine,
// walking the map, storing the captured output) sits behind MapRenderer: the
// bouncer's renderer (bouncer/StyleBounceMap.h), which the flat interface
// installs as the default before the first render, or one a test installs.
//
// The object has no lock of its own; callers run one render at a time
// (renderMutex()). Only its creation is atomic, so a second SB_Init_ext fails
// cleanly even without the mutex.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

#include "Arrangio/StyleBouncer.h"
#include "Arrangio/styleconv/ChunkBase.h"

namespace Arrangio::styleconv::bounce {

enum class MapType { Text = 0, KF = 1 };

struct RenderRequest {
    const std::uint8_t* style = nullptr;
    std::size_t styleLength = 0;
    const std::uint8_t* map = nullptr;
    std::size_t mapLength = 0;
    MapType mapType = MapType::Text;
    // The object's flags and logger, as SB_Init_ext set them.
    bool outInitSetup = false;
    bool outAllCC = false;
    StyleBouncer::IStyleBounceLog* logger = nullptr;
};

// The render step (execute2 of the bouncer). Called on the thread that runs the
// render, one call at a time.
class MapRenderer {
public:
    virtual ~MapRenderer() = default;
    // 0 and the MIDI file in `output`, or a status; sets `errorFlag` when the
    // map was refused.
    virtual Result execute2(const RenderRequest& request, Bytes& output, bool& errorFlag) = 0;
};

// Any thread, between renders. nullptr brings back the default renderer.
void setMapRenderer(std::shared_ptr<MapRenderer> renderer);
// The default renderer; the first one installed stays.
void setDefaultMapRenderer(std::shared_ptr<MapRenderer> renderer);
bool hasDefaultMapRenderer();

// The flat interface's operations (see StyleBouncer.h for the codes).
Result init(StyleBouncer::IStyleBounceLog* logger, std::uint32_t flags);
Result execute(const std::uint8_t* style, std::size_t styleLength, const std::uint8_t* map, std::size_t mapLength,
               const std::uint8_t** output, std::size_t* outputLength, bool* errorFlag, MapType type);
Result term();
bool exists();

// Held from SB_Init_ext to SB_Term by every render of the framework, so that
// renders of different converters never overlap.
std::mutex& renderMutex();

}  // namespace Arrangio::styleconv::bounce
