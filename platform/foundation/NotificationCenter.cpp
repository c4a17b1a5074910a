#include "platform/foundation/NotificationCenter.h"

#include <algorithm>

namespace nw::foundation {

// Never destroyed: input threads and worker blocks may still post while the
// process exits.
NotificationCenter& NotificationCenter::defaultCenter() {
    static auto* centre = new NotificationCenter;
    return *centre;
}

int NotificationCenter::addObserver(const std::string& name, Observer observer, const void* object) {
    std::lock_guard lock(mutex_);
    const int token = nextToken_++;
    entries_.push_back({token, name, object, std::make_shared<Observer>(std::move(observer))});
    return token;
}

bool NotificationCenter::callsElsewhere(int token) const {
    const auto me = std::this_thread::get_id();
    for (const Call& c : calls_) {
        if (c.token == token && c.thread != me) return true;
    }
    return false;
}

void NotificationCenter::removeObserver(int token) {
    std::unique_lock lock(mutex_);
    std::erase_if(entries_, [token](const Entry& e) { return e.token == token; });
    // Removed from the list, no new call can start; wait for those under way elsewhere.
    callEnded_.wait(lock, [&] { return !callsElsewhere(token); });
}

void NotificationCenter::post(const std::string& name, const void* object, plist::Dictionary userInfo) {
    // Snapshot the matching observers, then call them without the lock, so an
    // observer may register or remove observers (or post) while it runs. One
    // removed by an earlier observer of this post is skipped.
    std::vector<std::pair<int, std::shared_ptr<Observer>>> matching;
    {
        std::lock_guard lock(mutex_);
        for (const Entry& e : entries_) {
            if (e.name == name && (!e.object || e.object == object)) matching.emplace_back(e.token, e.observer);
        }
    }
    // Each call is registered under the same lock that finds the observer
    // still there, so a removal either sees the call and waits for it, or
    // comes first and the call never starts.
    const Notification note{name, object, std::move(userInfo)};
    const auto me = std::this_thread::get_id();
    for (const auto& [token, observer] : matching) {
        {
            std::lock_guard lock(mutex_);
            const bool stillRegistered =
                std::any_of(entries_.begin(), entries_.end(), [t = token](const Entry& e) { return e.token == t; });
            if (!stillRegistered) continue;
            calls_.push_back({token, me});
        }
        struct CallEnds {
            NotificationCenter& centre;
            int token;
            std::thread::id thread;
            ~CallEnds() {
                {
                    std::lock_guard lock(centre.mutex_);
                    auto it = std::find_if(centre.calls_.begin(), centre.calls_.end(), [this](const Call& c) {
                        return c.token == token && c.thread == thread;
                    });
                    if (it != centre.calls_.end()) centre.calls_.erase(it);
                }
                centre.callEnded_.notify_all();
            }
        } ends{*this, token, me};
        (*observer)(note);
    }
}

}  // namespace nw::foundation
