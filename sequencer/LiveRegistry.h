// Numbers for objects that render-thread posts refer to. A post carries only
// trivially copyable bytes, and by the time the main queue runs it the object
// may be gone; the main thread looks the number up instead of following a
// pointer. Objects register on construction and leave on destruction, both
// off the render thread.
#pragma once

#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace nw::sequencer {

template <class T>
class LiveRegistry {
public:
    static std::uint64_t add(T* object) {
        auto& r = instance();
        std::lock_guard<std::mutex> guard(r.lock);
        const std::uint64_t id = ++r.lastId;
        r.objects.emplace(id, object);
        return id;
    }
    static void remove(std::uint64_t id) {
        auto& r = instance();
        std::lock_guard<std::mutex> guard(r.lock);
        r.objects.erase(id);
    }
    // Main thread: the live object with this number, or null.
    static T* find(std::uint64_t id) {
        auto& r = instance();
        std::lock_guard<std::mutex> guard(r.lock);
        auto it = r.objects.find(id);
        return it == r.objects.end() ? nullptr : it->second;
    }

private:
    struct Registry {
        std::mutex lock;
        std::uint64_t lastId = 0;
        std::unordered_map<std::uint64_t, T*> objects;
    };
    static Registry& instance() {
        static Registry r;
        return r;
    }
};

}  // namespace nw::sequencer
