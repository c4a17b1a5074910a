/*
 * Records each render request, can park the calling thread, then answers with the bytes MThd
 * followed by the style's own bytes. A test holds renders, waits until enough have entered, then
 * releases them; all three steps share one mutex and condition variable.
 */
#include "FakeRenderer.h"

#include <chrono>
#include <thread>

namespace nw::arrangiotest {

Arrangio::styleconv::Result FakeRenderer::execute2(const Arrangio::styleconv::bounce::RenderRequest& request,
                                                   Arrangio::styleconv::Bytes& output, bool&) {
    const int now = ++inside;
    int seen = maxInside.load();
    // A failed exchange reloads seen, so the loop ends once the stored peak is at least now.
    while (now > seen && !maxInside.compare_exchange_weak(seen, now)) {
    }
    ++calls;
    {
        std::unique_lock lock(mutex);
        maps.emplace_back(reinterpret_cast<const char*>(request.map), request.mapLength);
        requests.push_back(request);
        ++entered_;
        changed_.notify_all();
        changed_.wait(lock, [&] { return !hold_; });
    }
    if (holdUs) std::this_thread::sleep_for(std::chrono::microseconds(holdUs));
    const bool failing = request.styleLength > 0 && request.style[0] == kFailingStyle;
    // A failing render fills the output too, so only the returned code tells it apart.
    output.assign({'M', 'T', 'h', 'd'});
    output.insert(output.end(), request.style, request.style + request.styleLength);
    --inside;
    return failing ? 0x80000012u : 0u;
}

void FakeRenderer::holdRenders(bool hold) {
    std::lock_guard lock(mutex);
    hold_ = hold;
    changed_.notify_all();
}

bool FakeRenderer::waitForEntered(int count) {
    std::unique_lock lock(mutex);
    // The entered count never falls, so count is a total over the object's life, not the number
    // held now.
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return entered_ >= count; });
}

}  // namespace nw::arrangiotest
