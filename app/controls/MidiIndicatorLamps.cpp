#include "app/controls/MidiIndicatorLamps.h"

namespace nw::app::controls {

MidiIndicatorLamps::MidiIndicatorLamps(Shown shown) : shown_(std::move(shown)) {
    auto alive = alive_;
    timer_ = dispatch::scheduleTimer(dispatch::mainQueue(), kLampTickInterval, true, [this, alive](dispatch::Timer&) {
        if (alive->load()) onTimer();
    });
}

MidiIndicatorLamps::~MidiIndicatorLamps() {
    alive_->store(false);
    if (timer_) timer_->cancel();
}

void MidiIndicatorLamps::request(State& s) {
    if (s.lit.load()) {
        s.litTime.store(0.0);
        return;
    }
    auto alive = alive_;
    dispatch::mainQueue()->async([this, alive, &s] {
        if (alive->load()) turnOn(s);
    });
}

void MidiIndicatorLamps::turnOn(State& s) {
    s.litTime.store(0.0);
    // Several requests may have been queued while the lamp was dark; the view
    // hears only the change.
    if (!s.lit.exchange(true) && shown_) shown_(s.which, true);
}

void MidiIndicatorLamps::turnOff(State& s) {
    if (s.lit.exchange(false) && shown_) shown_(s.which, false);
}

void MidiIndicatorLamps::onTimer() {
    for (State* s : {&input_, &output_}) {
        if (!s->lit.load()) continue;
        // Counted in nominal ticks, not real time; a request from another thread
        // may reset the time meanwhile, so add without losing that reset.
        double t = s->litTime.load();
        while (!s->litTime.compare_exchange_weak(t, t + kLampTickInterval)) {
        }
        if (t + kLampTickInterval >= kLampLitDuration - 1e-9) turnOff(*s);
    }
}

}  // namespace nw::app::controls
