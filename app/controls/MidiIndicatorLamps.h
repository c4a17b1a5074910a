// The logic of the MIDI input and output lamps: a lamp lit by a message goes
// dark at the sixth 0.05 s tick after the last message that lit it (between
// 0.25 and 0.3 s later). The transport bar's MidiIndicatorView shows it.
//
// Threads: turnOn...OnMainThread from the MIDI input and output threads (not
// the render callback: lighting a dark lamp queues a block, which allocates);
// everything else on the main queue. Each lamp keeps an
// atomic lit flag (written by the main thread) and an atomic lit time.
#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "midi/MidiIndicator.h"
#include "platform/dispatch/Dispatch.h"

namespace nw::app::controls {

inline constexpr double kLampTickInterval = 0.05;
inline constexpr double kLampLitDuration = 0.3;

class MidiIndicatorLamps : public midi::MidiIndicator {
public:
    enum class Lamp { Input, Output };
    // Main thread: a lamp was shown (true) or hidden (false); called on changes only.
    using Shown = std::function<void(Lamp, bool)>;

    // Main thread. Both lamps dark; the 0.05 s timer starts.
    explicit MidiIndicatorLamps(Shown shown = {});
    ~MidiIndicatorLamps() override;

    void turnOnInputLEDOnMainThread() override { request(input_); }
    void turnOnOutputLEDOnMainThread() override { request(output_); }

    // Main thread.
    void turnOnInputLED() { turnOn(input_); }
    void turnOnOutputLED() { turnOn(output_); }
    void turnOffInputLED() { turnOff(input_); }
    void turnOffOutputLED() { turnOff(output_); }
    void onTimer();

    bool isInputLit() const { return input_.lit.load(); }
    bool isOutputLit() const { return output_.lit.load(); }

private:
    struct State {
        Lamp which;
        std::atomic<bool> lit{false};
        std::atomic<double> litTime{0.0};
    };
    void request(State& s);
    void turnOn(State& s);
    void turnOff(State& s);

    State input_{Lamp::Input};
    State output_{Lamp::Output};
    Shown shown_;
    std::shared_ptr<dispatch::Timer> timer_;
    std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
};

}  // namespace nw::app::controls
