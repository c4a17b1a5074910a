/*
 * Runs a loop on its own thread and ends it by setting a shared flag before waking and joining it,
 * or detaching when called from it.
 */
#include "platform/coremidi/ReaderThread.h"

namespace nw::coremidi {

void ReaderThread::start(Loop loop) {
    thread_ = std::thread([stopping = stopping_, loop = std::move(loop)] { loop(*stopping); });
}

void ReaderThread::stop(const std::function<void()>& wake) {
    stopping_->store(true);
    if (!thread_.joinable()) return;
    if (thread_.get_id() == std::this_thread::get_id()) {
        thread_.detach();
        return;
    }
    if (wake) wake();
    thread_.join();
}

}  // namespace nw::coremidi
