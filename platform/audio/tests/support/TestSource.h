// A graph input for tests: a constant on the left, its negative on the
// right, counting its calls and whether each ran under the render mark.
#pragma once

#include <atomic>

#include "platform/audio/AudioGraph.h"
#include "platform/dispatch/Dispatch.h"

namespace nw::platform::audio::test {

struct Source {
    Sample824 value = 0;
    std::atomic<int> calls{0};
    std::atomic<bool> onRenderThread{true};
    static int render(void* ctx, const AudioTimeStamp&, std::uint32_t, std::uint32_t frames, AudioBufferList& io) {
        auto* self = static_cast<Source*>(ctx);
        ++self->calls;
        if (!dispatch::isRenderThread()) self->onRenderThread = false;
        for (std::uint32_t i = 0; i < frames; ++i) {
            io.buffers[0][i] = self->value;
            io.buffers[1][i] = -self->value;
        }
        return 0;
    }
};

}  // namespace nw::platform::audio::test
