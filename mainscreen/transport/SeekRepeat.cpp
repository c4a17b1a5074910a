#include "mainscreen/transport/SeekRepeat.h"

#include "platform/dispatch/Dispatch.h"

namespace nw::mainscreen {

namespace {
constexpr double kCycleSeconds = 0.1;

// A held button steps on these cycles, then on every cycle after the 15th.
bool stepsOnCycle(std::int64_t count) { return count == 5 || count == 9 || count == 12 || count == 14 || count > 15; }
}  // namespace

struct SeekRepeat::State {
    Step step;
    SeekingState seeking = kSeekingIdle;
    std::int64_t count = 0;
    // Each press starts a new chain of cycles; a cycle of an earlier press
    // still pending (a quick release and press again) stops instead of
    // running beside the new chain and doubling its steps.
    std::uint64_t press = 0;
};

SeekRepeat::SeekRepeat(Step step) : state_(std::make_shared<State>()) { state_->step = std::move(step); }

SeekRepeat::~SeekRepeat() { cancel(); }

void SeekRepeat::schedule(const std::shared_ptr<State>& state) {
    // The block holds the state weakly: a bar freed meanwhile ends the chain.
    dispatch::mainQueue()->after(kCycleSeconds, [weak = std::weak_ptr<State>(state), press = state->press] {
        auto s = weak.lock();
        if (!s || s->seeking == kSeekingIdle || s->press != press) return;
        if (stepsOnCycle(s->count)) s->step(s->seeking);
        // The step may have released the button.
        if (s->seeking == kSeekingIdle || s->press != press) return;
        ++s->count;
        schedule(s);
    });
}

void SeekRepeat::press(SeekingState direction) {
    if (direction == kSeekingIdle) return;
    state_->seeking = direction;
    state_->count = 0;
    ++state_->press;
    schedule(state_);
}

void SeekRepeat::release() {
    const SeekingState direction = state_->seeking;
    if (direction == kSeekingIdle) return;
    const bool step = state_->count <= 4;
    state_->seeking = kSeekingIdle;
    state_->count = 0;
    if (step) state_->step(direction);
}

void SeekRepeat::cancel() {
    state_->seeking = kSeekingIdle;
    state_->count = 0;
}

SeekingState SeekRepeat::seekingState() const { return state_->seeking; }
std::int64_t SeekRepeat::seekingCount() const { return state_->count; }

}  // namespace nw::mainscreen
