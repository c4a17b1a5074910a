// How the hub's reports reach the main queue: from the render thread through
// the render post ring, from any other thread through the main queue's
// ordinary path. `f` carries copies of its values (small and trivially
// copyable when it may run on the render thread).
#pragma once

#include "platform/dispatch/Dispatch.h"

namespace nw::sequencer::hubpost {

template <class F>
void postToMain(const F& f) {
    if (dispatch::isRenderThread()) {
        dispatch::postFromRenderThread(f);
    } else {
        dispatch::mainQueue()->async(f);
    }
}

}  // namespace nw::sequencer::hubpost
