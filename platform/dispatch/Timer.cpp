// Timers and `after`: arming, moving, cancelling and firing.
#include <cmath>

#include "platform/dispatch/QueueBase.h"
#include "platform/dispatch/TimerImpl.h"

namespace nw::dispatch {
namespace detail {
namespace {

// A repeating timer never fires more often than this, so a zero or broken
// interval cannot flood its queue.
constexpr double kMinRepeatInterval = 1e-4;

bool targetsMain(const Queue* q) {
    const auto* base = dynamic_cast<const QueueBase*>(q);
    return base != nullptr && base->isMain();
}

double saneInterval(double interval, bool repeats) {
    const double v = std::isnan(interval) || interval < 0 ? 0 : interval;
    return repeats ? std::max(v, kMinRepeatInterval) : v;
}

}  // namespace

TimerImpl::TimerImpl(std::shared_ptr<Queue> queue, bool toMain, double interval, bool repeats,
                     std::function<void(Timer&)> fire)
    : queue_(std::move(queue)), toMain_(toMain), interval_(saneInterval(interval, repeats)), repeats_(repeats),
      fire_(std::move(fire)) {}

void TimerImpl::armLocked(TimerService::Domain domain, double anchor, std::uint64_t steps) {
    auto& service = TimerService::instance();
    if (pending_) service.eraseLocked(domain_, toMain_, *pending_);
    domain_ = domain;
    anchor_ = anchor;
    steps_ = steps;
    const double deadline = steps == 0 ? anchor : anchor + static_cast<double>(steps) * interval_;
    pending_ = service.addLocked(domain, toMain_,
                                 TimedWork{toMain_ ? nullptr : queue_, {}, shared_from_this(), generation_, deadline});
}

void TimerImpl::start() {
    auto& service = TimerService::instance();
    TimerService::Domain domain;
    {
        std::lock_guard lock(service.mutex());
        const auto [d, now] = service.nowLocked();
        domain = d;
        armLocked(domain, now, 1);
    }
    service.kick(domain);
}

void TimerImpl::fireAfter(double delaySeconds) {
    auto& service = TimerService::instance();
    TimerService::Domain domain;
    {
        std::lock_guard lock(service.mutex());
        if (!isValid()) return;
        const auto [d, now] = service.nowLocked();
        domain = d;
        ++generation_;  // a firing already handed to the queue is now stale
        const double delay = std::isnan(delaySeconds) || delaySeconds < 0 ? 0 : delaySeconds;
        armLocked(domain, now + delay, 0);
    }
    service.kick(domain);
}

void TimerImpl::cancel() {
    auto& service = TimerService::instance();
    std::lock_guard lock(service.mutex());
    valid_.store(false, std::memory_order_release);
    ++generation_;
    if (pending_) service.eraseLocked(domain_, toMain_, *pending_);
    pending_.reset();
}

void TimerImpl::fire(std::uint64_t generation, double dueAt) {
    auto& service = TimerService::instance();
    std::optional<TimerService::Domain> rearmed;
    bool call = false;
    {
        std::lock_guard lock(service.mutex());
        if (!isValid() || generation != generation_) return;
        // On a concurrent queue the next firing can come due while the
        // callback still runs; it is skipped like a missed one, so a timer's
        // callback never runs beside itself.
        call = !firing_;
        firing_ = true;
        if (repeats_) {
            // The next deadline on the original grid after the time this firing
            // was found due: a late queue skips missed firings but keeps phase.
            std::uint64_t steps = steps_ + 1;
            const double behind = std::floor((dueAt - anchor_) / interval_) + 1;
            if (behind > static_cast<double>(steps) && behind < 9e15) steps = static_cast<std::uint64_t>(behind);
            while (anchor_ + static_cast<double>(steps) * interval_ <= dueAt) ++steps;
            armLocked(domain_, anchor_, steps);
            rearmed = domain_;
        } else {
            valid_.store(false, std::memory_order_release);
        }
    }
    if (rearmed) service.kick(*rearmed);
    if (!call) return;
    fire_(*this);
    std::lock_guard lock(service.mutex());
    firing_ = false;
}

void scheduleAfter(const std::shared_ptr<Queue>& target, double delaySeconds, Block block) {
    const bool toMain = targetsMain(target.get());
    if (!(delaySeconds > 0)) {
        if (toMain) {
            enqueueOnMain(std::move(block));
        } else {
            target->async(std::move(block));
        }
        return;
    }
    auto& service = TimerService::instance();
    TimerService::Domain domain;
    {
        std::lock_guard lock(service.mutex());
        const auto [d, now] = service.nowLocked();
        domain = d;
        service.addLocked(domain, toMain, TimedWork{toMain ? nullptr : target, std::move(block), nullptr, 0, now + delaySeconds});
    }
    service.kick(domain);
}

}  // namespace detail

std::shared_ptr<Timer> scheduleTimer(const std::shared_ptr<Queue>& queue, double interval, bool repeats,
                                     std::function<void(Timer&)> fire) {
    if (!queue || !fire) return nullptr;
    auto timer = std::make_shared<detail::TimerImpl>(queue, detail::targetsMain(queue.get()), interval, repeats,
                                                     std::move(fire));
    timer->start();
    return timer;
}

}  // namespace nw::dispatch
