#include <cmath>

#include "platform/audio/AudioDriver.h"
#include "platform/clock/Clock.h"

namespace nw::platform::audio {

NullDriver::NullDriver(double sampleRate, std::uint32_t framesPerCycle, Clock* clock)
    : sampleRate_(sampleRate), frames_(framesPerCycle == 0 ? 256 : framesPerCycle), clock_(clock) {}

NullDriver::~NullDriver() { stop(); }

Clock& NullDriver::clock() const { return clock_ != nullptr ? *clock_ : nw::platform::clock(); }

bool NullDriver::start(AudioGraph& graph) {
    if (running_.load()) return true;
    {
        std::lock_guard lock(mutex_);
        stopRequested_ = false;
    }
    rendered_.store(0);
    listenerToken_ = clock().addListener([this] {
        std::lock_guard lock(mutex_);
        wake_.notify_all();
    });
    running_.store(true);
    const double startTime = clock().now();  // before the thread runs, so no time is lost
    thread_ = std::thread([this, g = &graph, startTime] { run(g, startTime); });
    return true;
}

bool NullDriver::stop() {
    if (!thread_.joinable()) return true;
    {
        std::lock_guard lock(mutex_);
        stopRequested_ = true;
        wake_.notify_all();
    }
    thread_.join();
    clock().removeListener(listenerToken_);
    running_.store(false);
    return true;
}

// Between cycles this thread waits like a device callback would; inside a
// cycle (renderCycle) it holds the render mark and neither locks nor waits.
void NullDriver::run(AudioGraph* graph, double start) {
    std::vector<Sample824> left(frames_), right(frames_);
    std::uint64_t rendered = 0;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            if (stopRequested_) break;
        }
        const double now = clock().now();
        const auto due = static_cast<std::uint64_t>(std::floor((now - start) * sampleRate_));
        while (rendered + frames_ <= due) {
            graph->renderCycle(frames_, left.data(), right.data(), start + static_cast<double>(rendered) / sampleRate_);
            rendered += frames_;
            rendered_.store(rendered, std::memory_order_release);
        }
        std::unique_lock lock(mutex_);
        if (stopRequested_) break;
        // A monotonic clock moves on its own: wake after about a cycle. A
        // manual clock wakes us through its listener.
        wake_.wait_for(lock, std::chrono::duration<double>(frames_ / sampleRate_));
    }
}

}  // namespace nw::platform::audio
