/*
 * An in-memory discovery backend driven by announce and withdraw. Announcements and open browses
 * are kept under one mutex; each change is matched to browses by exact type and domain. Callbacks
 * run on the calling thread.
 */
#include "platform/net/FakeDiscovery.h"

namespace nw::net {

std::shared_ptr<FakeDiscovery> FakeDiscovery::install() {
    auto fake = std::make_shared<FakeDiscovery>();
    setDiscoveryBackend(fake);
    return fake;
}

void FakeDiscovery::announce(Announcement a) {
    // The callbacks are copied under the lock and called after it is released, so they may call
    // back into this object.
    std::vector<BrowseEvents> targets;
    {
        std::lock_guard lock(mutex_);
        announced_.push_back(a);
        for (const auto& [h, b] : browses_) {
            if (b.type == a.instance.type && b.domain == a.instance.domain) targets.push_back(b.events);
        }
    }
    for (const auto& t : targets) {
        if (t.found) t.found(a.instance);
    }
}

void FakeDiscovery::withdraw(const ServiceInstance& i) {
    std::vector<BrowseEvents> targets;
    {
        std::lock_guard lock(mutex_);
        // Two instances are the same when neither sorts before the other.
        std::erase_if(announced_, [&](const Announcement& a) { return !(a.instance < i) && !(i < a.instance); });
        for (const auto& [h, b] : browses_) {
            if (b.type == i.type && b.domain == i.domain) targets.push_back(b.events);
        }
    }
    for (const auto& t : targets) {
        if (t.removed) t.removed(i);
    }
}

int FakeDiscovery::resolveCalls() const {
    std::lock_guard lock(mutex_);
    return resolveCalls_;
}

int FakeDiscovery::startBrowse(const std::string& type, const std::string& domain, BrowseEvents events) {
    std::vector<ServiceInstance> existing;
    int h;
    {
        std::lock_guard lock(mutex_);
        h = ++next_;
        browses_[h] = Browse{type, domain, events};
        for (const auto& a : announced_) {
            if (a.instance.type == type && a.instance.domain == domain) existing.push_back(a.instance);
        }
    }
    for (const auto& i : existing) {
        // Services already announced are reported before the caller has its handle.
        if (events.found) events.found(i);
    }
    return h;
}

void FakeDiscovery::stopBrowse(int handle) {
    std::lock_guard lock(mutex_);
    browses_.erase(handle);
}

int FakeDiscovery::resolve(const ServiceInstance& instance, Resolved done) {
    Announcement found;
    bool known = false;
    {
        std::lock_guard lock(mutex_);
        ++resolveCalls_;
        for (auto& a : announced_) {
            if (!(a.instance < instance) && !(instance < a.instance)) {
                // Returns a live handle and drops done, so this request stays unanswered.
                if (a.neverResolves) return ++next_;
                if (a.failuresBeforeResolving > 0) {
                    // With a count of 2, two calls answer false and the third succeeds.
                    --a.failuresBeforeResolving;
                    break;
                }
                found = a;
                known = true;
                break;
            }
        }
    }
    if (known) {
        done(true, found.addresses, found.port);
    } else {
        done(false, {}, 0);
    }
    // Already answered, so there is nothing to cancel.
    return 0;
}

}  // namespace nw::net
