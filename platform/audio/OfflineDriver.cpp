/*
 * Renders a graph on the caller's thread, with time derived from the frames rendered so far
 * instead of a clock.
 */
#include "platform/audio/AudioDriver.h"
#include "platform/clock/Clock.h"

namespace nw::platform::audio {

OfflineDriver::OfflineDriver(double sampleRate, std::uint32_t framesPerCycle)
    : sampleRate_(sampleRate), frames_(framesPerCycle), left_(kMaxCycleFrames * 4), right_(kMaxCycleFrames * 4) {}

bool OfflineDriver::start(AudioGraph& graph) {
    graph_ = &graph;
    return true;
}

bool OfflineDriver::stop() {
    graph_ = nullptr;
    return true;
}

bool OfflineDriver::renderCycles(std::uint32_t cycles, std::uint32_t frames) {
    if (graph_ == nullptr) return false;
    if (frames == 0) frames = frames_;
    // The buffers hold 4 * 4096 = 16384 frames, and the graph writes a whole request into them
    // even when it splits it.
    if (frames > left_.size()) return false;
    for (std::uint32_t c = 0; c < cycles; ++c) {
        // Each cycle overwrites the one before, so only the last stays in the buffers.
        graph_->renderCycle(frames, left_.data(), right_.data(), static_cast<double>(rendered_) / sampleRate_);
        rendered_ += frames;
    }
    lastFrames_ = frames;
    return true;
}

}  // namespace nw::platform::audio
