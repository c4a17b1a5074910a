// Waits (up to 10 s of real time) until the main screen's last recorded call
// is `call`: for work the delegate hands to a global queue. Test thread.
#pragma once

#include <chrono>
#include <string>
#include <thread>

#include "app/shell/AppDelegate.h"
#include "RecordingRootViewController.h"

namespace nw::app::test {

inline bool waitForScreenCall(const AppDelegate& delegate, const std::string& call) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    const auto last = [&] {
        const auto& calls = screen(delegate).calls();
        return calls.empty() ? std::string() : calls.back();
    };
    while (last() != call) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace nw::app::test
