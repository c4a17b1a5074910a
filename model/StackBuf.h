// StackBuf: a bounded last-in-first-out stack of objects on a power-of-two
// ring of slots; a forced push makes room by dropping the oldest entry. It
// takes no lock and orders nothing: an owner using it from more than one
// thread serialises every call. Nothing allocates after construction.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

namespace nw::model {

template <class T>
class StackBuf {
public:
    // `size` must be a power of two; a stack of size 1 holds nothing.
    explicit StackBuf(std::uint32_t size) : stack_(new T[size]), maskSize_(size - 1) {}
    ~StackBuf() { clear(); }
    StackBuf(const StackBuf&) = delete;
    StackBuf& operator=(const StackBuf&) = delete;

    // False when full and `force` is false (the object is then not kept). A
    // forced push into a full stack releases the oldest entry first; on a
    // stack of size 1 it answers true and keeps nothing.
    bool push(T&& obj, bool force) {
        const std::uint32_t next = (stackIndx_ + 1) & maskSize_;
        if (next == bottomIndx_) {
            if (!force) return false;
            if (maskSize_ == 0) return true;
            stack_[bottomIndx_] = T{};
            bottomIndx_ = (next + 1) & maskSize_;
        }
        stack_[stackIndx_] = std::move(obj);
        stackIndx_ = next;
        return true;
    }
    bool push(const T& obj, bool force) {
        T copy = obj;
        return push(std::move(copy), force);
    }

    // The newest object, or an empty T when the stack is empty.
    T pop() {
        if (stackIndx_ == bottomIndx_) return T{};
        stackIndx_ = (stackIndx_ - 1) & maskSize_;
        return std::move(stack_[stackIndx_]);
    }

    void clear() {
        while (stackIndx_ != bottomIndx_) {
            T dropped = pop();
        }
    }

    std::uint32_t dataCount() const {
        return stackIndx_ >= bottomIndx_ ? stackIndx_ - bottomIndx_ : stackIndx_ + maskSize_ - bottomIndx_ + 1;
    }
    bool isEmpty() const { return stackIndx_ == bottomIndx_; }

private:
    std::unique_ptr<T[]> stack_;
    std::uint32_t stackIndx_ = 0;   // the slot the next push fills
    std::uint32_t bottomIndx_ = 0;  // the slot of the oldest entry
    const std::uint32_t maskSize_;
};

}  // namespace nw::model
