// External MIDI output off the render thread. The port's sends take locks and
// may block, so the render thread writes each message, in drain order, into a
// preallocated lock-free ring, and this thread sends them to the
// MidiOutputPort. The thread polls the ring every millisecond, so the render
// thread never signals anyone. The ring holds about 100 ms of the most the
// drains can put out; a full ring drops the message and counts it.
//
// Threads: start/stop/setPort on the control (main) thread while the engine's
// graph is stopped or before it starts; send() and sendToPort() on the render
// thread only (the ring's one producer).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "sequencer/audio/MidiByteRing.h"
#include "sequencer/audio/MidiOutputPort.h"

namespace nw::sequencer {

class MidiOutputThread {
public:
    static constexpr std::uint32_t kRingBytes = 1u << 17;
    static constexpr std::uint16_t kMaxMessage = 1024;

    MidiOutputThread();
    ~MidiOutputThread();
    void setPort(MidiOutputPort* port) { port_.store(port, std::memory_order_release); }
    void start();
    // Sends what is queued, then ends the thread.
    void stop();

    // Render thread. To every destination the user chose (sendMidiMessage).
    bool send(const std::uint8_t* bytes, std::uint16_t length);
    // Render thread. One file-transfer message to `port` (sendMidiForOxaWithMessage).
    bool sendToPort(const std::uint8_t* bytes, std::uint16_t length, std::int32_t port);

    std::uint64_t dropped() const { return dropped_.load(std::memory_order_relaxed); }
    std::uint64_t sent() const { return sent_.load(std::memory_order_relaxed); }
    // Any thread: sends everything queued now on the calling thread (tests
    // and stop(); never while the output thread runs).
    void flush();

private:
    bool put(std::uint8_t kind, const std::uint8_t* bytes, std::uint16_t length, std::int32_t port);
    void run();
    std::unique_ptr<std::uint8_t[]> storage_;
    MidiByteRing ring_;
    std::atomic<MidiOutputPort*> port_{nullptr};
    std::atomic<bool> stop_{false};
    std::atomic<std::uint64_t> dropped_{0}, sent_{0};
    std::thread thread_;
    std::uint8_t scratch_[7 + kMaxMessage] = {};
};

}  // namespace nw::sequencer
