// The hub's network tests: a HubTest whose manual clock runs in real time (the
// stack's deadlines read it), waits bounded in real time, and a hub that
// records the ports its notes came in on.
#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "midi/MidiPort.h"
#include "midi/rtpmidi/TestInterfaces.h"
#include "support/HubFixture.h"

namespace nw::midi::testing {

using namespace std::chrono_literals;

class NetworkHubTest : public HubTest {
protected:
    NetworkHubTest() {
        rtpmidi::installLoopbackPeersInterfaces();
        // The stack's deadlines read the manual clock: let it run in real time.
        pump_ = std::thread([this] {
            while (!stop_) {
                std::this_thread::sleep_for(1ms);
                clock.advance(0.001);
            }
        });
    }
    ~NetworkHubTest() override {
        stop_ = true;
        pump_.join();
        rtpmidi::stackSetInterfaceSource(nullptr);
    }
    std::size_t networkChanges() const {
        std::size_t n = 0;
        for (const auto& p : postedNamed(kMidiPortStatusChangeNotification)) n += p.detail == kMidiPortConnectionTypeNetwork;
        return n;
    }
    template <typename F>
    static bool eventually(F done, std::chrono::milliseconds limit = 3000ms) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(2ms);
        }
        return true;
    }

private:
    std::atomic<bool> stop_{false};
    std::thread pump_;
};

struct NoteHub : MidiPort {
    std::mutex mutex;
    std::vector<int> notePorts;
    bool receiveNoteOnOfChannel(std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t port) override {
        std::lock_guard lock(mutex);
        notePorts.push_back(port);
        return true;
    }
    std::size_t notes() {
        std::lock_guard lock(mutex);
        return notePorts.size();
    }
};

}  // namespace nw::midi::testing
