// An immutable record published to the render thread without a lock, freed
// on the control thread only once the render thread has let go of it.
//
// The render thread calls acquire() at most once per cycle (the pointer
// stays valid until its next acquire()); publish() and reclaim() are for the
// control thread. The render side announces the pointer it holds before it
// re-checks the published one, so a record the control thread sees unheld
// after replacing it is never touched again.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

namespace nw::sequencer {

template <class T>
class RenderPublished {
public:
    ~RenderPublished() {
        delete published_.load();
        for (T* r : retired_) delete r;
    }

    // Control thread.
    void publish(std::unique_ptr<T> next) {
        T* old = published_.exchange(next.release(), std::memory_order_seq_cst);
        if (old != nullptr) retired_.push_back(old);
        reclaim(false);
    }
    // Control thread. Frees retired records the render thread no longer
    // holds; `renderStopped` (no cycle runs nor will before the next
    // acquire) frees them all.
    void reclaim(bool renderStopped) {
        T* held = held_.load(std::memory_order_seq_cst);
        for (auto it = retired_.begin(); it != retired_.end();) {
            if (renderStopped || *it != held) {
                delete *it;
                it = retired_.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Render thread. Never allocates, locks or waits.
    const T* acquire() {
        T* p = published_.load(std::memory_order_seq_cst);
        for (;;) {
            held_.store(p, std::memory_order_seq_cst);
            T* again = published_.load(std::memory_order_seq_cst);
            if (again == p) return p;
            p = again;
        }
    }
    std::size_t retiredCount() const { return retired_.size(); }

private:
    std::atomic<T*> published_{nullptr};
    std::atomic<T*> held_{nullptr};
    std::vector<T*> retired_;
};

}  // namespace nw::sequencer
