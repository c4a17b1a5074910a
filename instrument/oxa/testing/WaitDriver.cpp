#include "WaitDriver.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "instrument/oxa/MidiModuleCtrl.h"
#include "platform/dispatch/Dispatch.h"

namespace nw::instrument::oxa::testing {

WaitOutcome runWait(platform::ManualClock& clock, std::uint32_t timeoutMs, double limitSeconds,
                    const std::function<void(double)>& during, double step) {
    MidiModuleCtrl& ctrl = MidiModuleCtrl::instance();
    WaitOutcome out;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        std::uint32_t size = 0;
        const std::uint8_t* p = ctrl.reqMidiRcv(timeoutMs, &out.status, &size);
        if (p) out.message.assign(p, p + size);
        done = true;
    });
    // Wait (in real time) for the wait to start on the main queue.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done && !ctrl.isWaiting() && std::chrono::steady_clock::now() < deadline) {
        dispatch::drainMainQueue();
        std::this_thread::yield();
    }
    const double start = clock.now();
    while (!done && clock.now() - start < limitSeconds) {
        clock.advance(step);
        dispatch::drainMainQueue();
        if (during) during(clock.now() - start);
        // Checks run only in the drain and in `during`: a wait still running
        // here has not ended in this step.
        if (!ctrl.isWaiting()) {
            while (!done) std::this_thread::yield();
        }
        if (done) out.endedAfter = clock.now() - start;
    }
    if (!done) {
        // Unstick the worker so the test can report instead of hanging.
        ctrl.setMidiRcvData(reinterpret_cast<const std::uint8_t*>("\xF0\x43\x50\x00\x00\x04\x02\xF7"), 8);
        while (!done) {
            clock.advance(step);
            dispatch::drainMainQueue();
        }
        ctrl.clearMidiRcvCancel();
    }
    worker.join();
    return out;
}

}  // namespace nw::instrument::oxa::testing
