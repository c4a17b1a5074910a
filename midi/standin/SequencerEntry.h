// Stand-in until the sequencer manager lands: its keyboard entry point
// outMidiMessageFromCoreMotion (output queue 1, route bits 7), which the app's
// keyboard sender calls. Here it hands the message to whatever sink is set.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>

namespace nw::midi::standin {

class SequenceManager {
public:
    using Sink = std::function<void(const std::uint8_t*, std::uint16_t)>;
    static SequenceManager& sharedManager() {
        static SequenceManager manager;
        return manager;
    }
    void setCoreMotionSink(Sink sink) {
        std::lock_guard lock(mutex_);
        sink_ = std::move(sink);
    }
    void outMidiMessageFromCoreMotion(const std::uint8_t* bytes, std::uint16_t length) {
        std::lock_guard lock(mutex_);
        if (sink_) sink_(bytes, length);
    }

private:
    std::mutex mutex_;
    Sink sink_;
};

}  // namespace nw::midi::standin
