#include "platform/foundation/NotificationCenter.h"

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

void NotificationCenter::removeObserver(int token) {
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [token](const Entry& e) { return e.token == token; });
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
    const Notification note{name, object, std::move(userInfo)};
    for (const auto& [token, observer] : matching) {
        bool stillRegistered = false;
        {
            std::lock_guard lock(mutex_);
            for (const Entry& e : entries_) {
                if (e.token == token) { stillRegistered = true; break; }
            }
        }
        if (stillRegistered) (*observer)(note);
    }
}

}  // namespace nw::foundation
