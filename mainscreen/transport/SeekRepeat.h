// The repeat of the rewind and fast-forward buttons: a press schedules a
// cycle every 0.1 s on the main queue (dispatch `after`, on the injectable
// clock); a held button steps one measure at 0.6, 1.0, 1.3, 1.5 and 1.7 s
// after the press and then every 0.1 s; a release makes one step only while
// at most four cycles have run. Main thread only: the step callback runs on
// the main queue.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace nw::mainscreen {

enum SeekingState : std::int32_t { kSeekingIdle = 0, kSeekingForward = 1, kSeekingRewind = 2 };

class SeekRepeat {
public:
    // `step` moves one measure in the direction given (forward or rewind).
    using Step = std::function<void(SeekingState direction)>;
    explicit SeekRepeat(Step step);
    ~SeekRepeat();
    SeekRepeat(const SeekRepeat&) = delete;
    SeekRepeat& operator=(const SeekRepeat&) = delete;

    void press(SeekingState direction);  // touch down on rewind or fast forward
    void release();                      // drag exit, touch up inside or outside
    // Ends a running repeat without a step (the bar leaves the screen).
    void cancel();

    SeekingState seekingState() const;
    std::int64_t seekingCount() const;

private:
    struct State;
    static void schedule(const std::shared_ptr<State>& state);
    std::shared_ptr<State> state_;
};

}  // namespace nw::mainscreen
