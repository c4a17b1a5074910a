/*
 * Keeps pending deadlines in two ordered maps per clock, one for the main queue and one for the
 * other queues, and turns the due ones into blocks. An add or erase happens under the mutex. Due
 * entries are moved out under the same lock and posted only after it is released. Monotonic
 * deadlines are delivered by the timer thread, manual ones by whichever thread moves the clock,
 * and a main queue drain can collect its own share of both.
 */
#include "platform/dispatch/TimerService.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/dispatch/QueueBase.h"
#include "platform/dispatch/TimerImpl.h"

namespace nw::dispatch::detail {

TimerService& TimerService::instance() {
    static auto* service = new TimerService();
    return *service;
}

// Listening starts here, on the first reading of a manual clock, so its later moves reach
// onClockMoved().
std::pair<TimerService::Domain, double> TimerService::nowLocked() {
    platform::Clock& c = platform::clock();
    if (dynamic_cast<platform::MonotonicClock*>(&c) != nullptr) return {nullptr, realtime_.now()};
    listenLocked(c);
    return {&c, c.now()};
}

void TimerService::listenLocked(platform::Clock& c) {
    std::erase_if(listening_, [](const auto& l) { return l.second.expired(); });
    for (const auto& l : listening_) {
        if (l.first == &c) return;
    }
    // The tag lives in the listener, which lives in the clock: it expires when
    // the clock goes, so a later clock at the same address is listened to anew.
    auto tag = std::make_shared<char>(0);
    c.addListener([this, domain = static_cast<Domain>(&c), tag] { onClockMoved(domain); });
    listening_.emplace_back(&c, tag);
}

TimerService::Deadlines& TimerService::deadlinesLocked(Domain domain) {
    return domain == nullptr ? realtimeDeadlines_ : manualDeadlines_[domain];
}

DeadlineKey TimerService::addLocked(Domain domain, bool toMain, TimedWork work) {
    // The sequence number keeps equal deadlines apart and in arming order; with the deadline
    // alone, the second emplace would be dropped.
    const DeadlineKey key{work.deadline, nextSeq_++};
    Deadlines& d = deadlinesLocked(domain);
    (toMain ? d.main : d.other).emplace(key, std::move(work));
    if (domain == nullptr && !threadStarted_) {
        threadStarted_ = true;
        // Detached and never stopped: it only touches this (never destroyed)
        // service and the queues' own state.
        std::thread([this] { timerThread(); }).detach();
    }
    // Nothing is woken here: the timer thread may be sleeping towards a later deadline until
    // kick() is called, after the mutex is released.
    return key;
}

void TimerService::eraseLocked(Domain domain, bool toMain, const DeadlineKey& key) {
    Deadlines& d = deadlinesLocked(domain);
    (toMain ? d.main : d.other).erase(key);
}

void TimerService::takeDueLocked(Deadlines& d, double now, bool includeOther, std::vector<TimedWork>& out) {
    auto take = [&](std::map<DeadlineKey, TimedWork>& m) {
        // With keys (0.5, 1), (0.5, 2) and (0.7, 3) and a time of 0.5, the first two are taken in
        // that order and the third stays.
        while (!m.empty() && m.begin()->first.first <= now) {
            TimedWork w = std::move(m.begin()->second);
            m.erase(m.begin());
            w.foundDueAt = now;
            // The map entry is gone, so the timer must forget its key under the same lock.
            if (w.timer) w.timer->duePassedLocked();
            out.push_back(std::move(w));
        }
    };
    take(d.main);
    if (includeOther) take(d.other);
}

// Consumes the work by moving out its block or timer, so call it once per item. The generation
// travels along so that fire() can ignore a firing cancelled or moved after it was taken.
Block TimerService::blockFor(TimedWork& work) {
    if (!work.timer) return std::move(work.block);
    return [timer = std::move(work.timer), generation = work.generation, dueAt = work.foundDueAt] {
        timer->fire(generation, dueAt);
    };
}

// The mutex is not recursive, so holding it here would deadlock any posting that leads back into
// the service.
void TimerService::dispatch(std::vector<TimedWork>& work) {
    for (auto& w : work) {
        if (w.target) {
            w.target->async(blockFor(w));
        } else {
            enqueueOnMain(blockFor(w));
        }
    }
    work.clear();
}

void TimerService::kick(Domain domain) {
    if (domain == nullptr) {
        cv_.notify_one();
        return;
    }
    // Only the installed clock is read: an older manual clock may be gone.
    if (domain == &platform::clock()) onClockMoved(domain);
}

void TimerService::onClockMoved(Domain c) {
    std::vector<TimedWork> due;
    {
        std::lock_guard lock(mutex_);
        auto it = manualDeadlines_.find(c);
        // Looking up with find() avoids creating an empty entry for a clock without deadlines.
        if (it == manualDeadlines_.end()) return;
        takeDueLocked(it->second, c->now(), true, due);
    }
    dispatch(due);
}

void TimerService::takeDueMain(std::vector<TimedWork>& out) {
    std::lock_guard lock(mutex_);
    takeDueLocked(realtimeDeadlines_, realtime_.now(), false, out);
    const auto [domain, now] = nowLocked();
    if (domain != nullptr) takeDueLocked(deadlinesLocked(domain), now, false, out);
}

void TimerService::timerThread() {
    ::pthread_setname_np(::pthread_self(), "nw.timers");
    std::vector<TimedWork> due;
    std::unique_lock lock(mutex_);
    for (;;) {
        const double now = realtime_.now();
        takeDueLocked(realtimeDeadlines_, now, true, due);
        if (!due.empty()) {
            lock.unlock();
            dispatch(due);
            lock.lock();
            // Deadlines may have changed while the lock was released, so the time and both maps
            // are read again before sleeping.
            continue;
        }
        // Negative means nothing is pending. Otherwise the earlier front of the two maps wins:
        // fronts at 12.5 and 14 with a time of 12 give a wait of 0.5 seconds.
        double next = -1;
        for (const auto* m : {&realtimeDeadlines_.main, &realtimeDeadlines_.other}) {
            if (!m->empty() && (next < 0 || m->begin()->first.first < next)) next = m->begin()->first.first;
        }
        if (next < 0) {
            cv_.wait(lock);
        } else {
            // Capped so a far deadline never overflows the wait's duration.
            cv_.wait_for(lock, std::chrono::duration<double>(std::min(next - now, 3600.0)));
        }
    }
}

void takeDueMainWork(std::vector<Block>& out) {
    std::vector<TimedWork> due;
    TimerService::instance().takeDueMain(due);
    for (auto& w : due) out.push_back(TimerService::blockFor(w));
}

}  // namespace nw::dispatch::detail
