// The song file sender's test fixture: the simulated instrument on the
// virtual MIDI backend, a console that keeps its lines, songs written by mido,
// discovery and a send that waits for its completion and the closing mode off.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "instrument/LinkConsole.h"
#include "instrument/oxa/testing/SimInstrument.h"
#include "instrument/sender/OXAFileSender.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/testing/Bytes.h"
#include "platform/testing/Process.h"

namespace nw::instrument::sendertest {

using nw::testing::Bytes;

struct LinesConsole : LinkConsole {
    std::vector<std::string> lines;
    void write(const std::string& text) override { lines.push_back(text); }
};

class SenderSimTest : public oxa::testing::SimInstrumentTest {
protected:
    SenderSimTest() {
        LinkConsole::setShared(&console);
        // The simulator fixture puts a fixed port in the sender's place; the hub reads the sender's own again.
        hub.setOxaFileSender(std::shared_ptr<midi::MidiPortFileSender>(&sender, [](midi::MidiPortFileSender*) {}));
    }
    ~SenderSimTest() override {
        // The sender lives for the run: the next test starts with no instrument known on either route.
        sender.disconnectedDeviceWithRoute(OXAFileSender::kRouteCable);
        sender.disconnectedDeviceWithRoute(OXAFileSender::kRouteNetwork);
        LinkConsole::setShared(nullptr);
    }

    // "A.mid" written by mido with `notes` notes.
    Bytes song(int notes) { return midoSong("A.mid", {1, "A", "40 + i % 40", "64", "i % 90", "120"}, notes); }
    // Discovery on the cable route until the instrument answered.
    bool discover() {
        sender.connectedDeviceWithRoute(OXAFileSender::kRouteCable);
        return dispatch::runMainQueueUntil([&] { return (sender.connectType() & OXAFileSender::kConnectCable) != 0; }, 10);
    }
    // Sends and waits for the completion and the closing mode off.
    std::vector<std::int32_t> send(const Bytes& data, const std::string& name = "A.mid", bool* started = nullptr) {
        auto codes = std::make_shared<std::vector<std::int32_t>>();
        auto mutex = std::make_shared<std::mutex>();
        const bool ok = sender.sendSmfData(data, name, [codes, mutex](std::int32_t c) {
            std::lock_guard lock(*mutex);
            codes->push_back(c);
        });
        if (started) *started = ok;
        dispatch::runMainQueueUntil(
            [&] {
                std::lock_guard lock(*mutex);
                return !codes->empty();
            },
            60);
        // The closing mode off is not awaited by the sender; a second completion would come now too.
        dispatch::runMainQueueUntil([] { return false; }, 1.5);
        std::lock_guard lock(*mutex);
        return *codes;
    }
    std::size_t count(const char* kind) const {
        const auto k = requestKinds();
        return static_cast<std::size_t>(std::count(k.begin(), k.end(), kind));
    }
    bool consoleHas(const std::string& line) const {
        return std::find(console.lines.begin(), console.lines.end(), line) != console.lines.end();
    }

    LinesConsole console;
    OXAFileSender& sender = OXAFileSender::instance();
};

// The start sequence of the file mode; once the mode is on, the query finds it on.
inline std::vector<std::string> withStart(bool first, std::vector<std::string> tail) {
    std::vector<std::string> out{"support", "support-info", "ext-list", "mode-query"};
    if (first) out.push_back("mode-on");
    out.insert(out.end(), {"media", "media"});
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

// Drops the repeats of `kind` that follow its first occurrence.
inline std::vector<std::string> squeeze(std::vector<std::string> kinds, const std::string& kind) {
    for (std::size_t i = 1; i < kinds.size();) {
        if (kinds[i] == kind && kinds[i - 1] == kind) {
            kinds.erase(kinds.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
    return kinds;
}

inline std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace nw::instrument::sendertest
