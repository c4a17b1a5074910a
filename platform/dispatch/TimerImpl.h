// Internal to the dispatch layer: a timer's state. Everything but the firing
// callback is guarded by the timer service's mutex.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/dispatch/TimerService.h"

namespace nw::dispatch::detail {

class TimerImpl final : public Timer, public std::enable_shared_from_this<TimerImpl> {
public:
    TimerImpl(std::shared_ptr<Queue> queue, bool toMain, double interval, bool repeats,
              std::function<void(Timer&)> fire);

    void cancel() override;
    void fireAfter(double delaySeconds) override;
    bool isValid() const override { return valid_.load(std::memory_order_acquire); }
    double interval() const override { return interval_; }

    // Any thread: arms the first firing, `interval` from now.
    void start();
    // On the timer's queue: a firing handed over for `generation`, found due at
    // `dueAt`. A stale generation (cancelled or moved since) does nothing.
    void fire(std::uint64_t generation, double dueAt);
    // With the service mutex held, when its pending deadline was taken as due.
    void duePassedLocked() { pending_.reset(); }

private:
    // With the service mutex held: replaces the pending deadline with
    // anchor + steps * interval in `domain`.
    void armLocked(TimerService::Domain domain, double anchor, std::uint64_t steps);

    const std::shared_ptr<Queue> queue_;
    const bool toMain_;
    const double interval_;
    const bool repeats_;
    const std::function<void(Timer&)> fire_;
    std::atomic<bool> valid_{true};

    std::uint64_t generation_ = 0;
    TimerService::Domain domain_ = nullptr;
    double anchor_ = 0;
    std::uint64_t steps_ = 0;
    std::optional<DeadlineKey> pending_;
    bool firing_ = false;  // the callback is running
};

}  // namespace nw::dispatch::detail
