// The audio session: the preferences the engine sets (category, preferred
// rate and I/O buffer duration, active) and interruptions. Losing the device
// is reported as an interruption that begins; once the engine runs on the
// null driver, an interruption that ends. Control thread only; handlers run
// on the thread that reports.
#pragma once

#include <functional>

namespace nw::platform::audio {

class AudioSession {
public:
    enum class Category { Playback };
    void setCategory(Category c, bool mixWithOthers) {
        category_ = c;
        mixWithOthers_ = mixWithOthers;
    }
    void setPreferredSampleRate(double rate) { preferredSampleRate_ = rate; }
    void setPreferredIOBufferDuration(float seconds) { preferredIOBufferDuration_ = seconds; }
    void setActive(bool active) { active_ = active; }
    bool isActive() const { return active_; }
    double preferredSampleRate() const { return preferredSampleRate_; }
    float preferredIOBufferDuration() const { return preferredIOBufferDuration_; }
    bool mixesWithOthers() const { return mixWithOthers_; }

    // began: true when the interruption begins, false when it ends.
    void setInterruptionHandler(std::function<void(bool began)> handler) { handler_ = std::move(handler); }
    void reportInterruption(bool began) {
        if (handler_) handler_(began);
    }

private:
    Category category_ = Category::Playback;
    bool mixWithOthers_ = false;
    double preferredSampleRate_ = 44100;
    float preferredIOBufferDuration_ = 0;
    bool active_ = false;
    std::function<void(bool)> handler_;
};

}  // namespace nw::platform::audio
