// The notification centre: named notifications between components. Observers
// are called synchronously on the posting thread, in order of registration,
// before post() returns. Posters that need the main thread post from a block on
// the main queue.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/PropertyList.h"

namespace nw::foundation {

struct Notification {
    std::string name;
    const void* object = nullptr;   // the sender, compared by identity
    plist::Dictionary userInfo;
};

class NotificationCenter {
public:
    using Observer = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    // Any thread. `object` non-null: only notifications from that sender.
    // Returns a token for removeObserver.
    int addObserver(const std::string& name, Observer observer, const void* object = nullptr);
    // Any thread. Once it returns, the observer is not called again and no
    // call of it runs on another thread: a call under way there is waited
    // for, so the observer's owner may be destroyed right after. A call under
    // way on this thread (the observer removing itself) is not waited for.
    // An observer must therefore not wait for a thread that removes it.
    void removeObserver(int token);

    // Any thread. Calls each matching observer, in registration order, before
    // returning. Observers may add or remove observers while being called.
    void post(const std::string& name, const void* object = nullptr, plist::Dictionary userInfo = {});

private:
    struct Entry {
        int token;
        std::string name;
        const void* object;
        std::shared_ptr<Observer> observer;
    };
    // An observer running now, on which thread.
    struct Call {
        int token;
        std::thread::id thread;
    };
    bool callsElsewhere(int token) const;

    std::mutex mutex_;
    std::condition_variable callEnded_;
    std::vector<Entry> entries_;
    std::vector<Call> calls_;
    int nextToken_ = 1;
};

}  // namespace nw::foundation
