// RingBuf: a bounded first-in-first-out queue for handing objects from one
// thread to another without a lock. One producer thread calls push(), one
// consumer thread calls pop() and clear(). The ring has a power-of-two number
// of slots, one of which always stays free so that full and empty differ.
// Nothing allocates after construction, so both ends may run on the render
// thread; the slot type should move without allocating (smart pointers do).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>

namespace nw::model {

template <class T>
class RingBuf {
public:
    // `size` must be a power of two (1 allowed: such a ring holds nothing).
    explicit RingBuf(std::uint32_t size) : queue_(new T[size]), maskSize_(size - 1) {}
    ~RingBuf() { clear(); }
    RingBuf(const RingBuf&) = delete;
    RingBuf& operator=(const RingBuf&) = delete;

    // Producer only. False when the ring is full; the object is then not kept
    // (a moved argument is left untouched with the caller).
    bool push(T&& obj) {
        const std::uint32_t w = wp_.load(std::memory_order_relaxed);
        const std::uint32_t next = (w + 1) & maskSize_;
        if (next == rp_.load(std::memory_order_acquire)) return false;
        queue_[w] = std::move(obj);
        wp_.store(next, std::memory_order_release);  // the slot is written before the index moves
        return true;
    }
    bool push(const T& obj) {
        T copy = obj;
        return push(std::move(copy));
    }

    // Consumer only. The oldest object, or an empty T when the ring is empty.
    // The slot is left moved-from, so nothing is released here.
    T pop() {
        const std::uint32_t r = rp_.load(std::memory_order_relaxed);
        if (r == wp_.load(std::memory_order_acquire)) return T{};
        T obj = std::move(queue_[r]);
        rp_.store((r + 1) & maskSize_, std::memory_order_release);
        return obj;
    }

    // Consumer only. Pops and releases every entry.
    void clear() {
        while (rp_.load(std::memory_order_relaxed) != wp_.load(std::memory_order_acquire)) {
            [[maybe_unused]] T dropped = pop();
        }
    }

    // Either side; exact only when the other side is idle.
    bool isEmpty() const {
        return rp_.load(std::memory_order_acquire) == wp_.load(std::memory_order_acquire);
    }
    std::uint32_t count() const {
        return (wp_.load(std::memory_order_acquire) - rp_.load(std::memory_order_acquire)) & maskSize_;
    }
    std::uint32_t size() const { return maskSize_ + 1; }

private:
    std::unique_ptr<T[]> queue_;
    std::atomic<std::uint32_t> wp_{0};  // written by the producer only
    std::atomic<std::uint32_t> rp_{0};  // written by the consumer only
    const std::uint32_t maskSize_;
};

}  // namespace nw::model
