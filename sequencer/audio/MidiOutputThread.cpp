/*
 * Carries messages between threads as length-prefixed records in a byte ring. put() builds a
 * record and writes it whole or not at all; run() keeps calling flush(), which takes records off
 * in order and passes each to the port. The ring and scratch_ allow one consumer at a time, so
 * flush() on another thread has to wait until the output thread has ended.
 */
#include "sequencer/audio/MidiOutputThread.h"

#include <chrono>

namespace nw::sequencer {
namespace {

// Record: kind, length (2 bytes), port (4 bytes), the message.
constexpr std::uint8_t kKindAll = 1, kKindPort = 2;
// The size of scratch_ in the class spells this out as 7, so the two must change together.
constexpr std::uint32_t kHeader = 7;

}  // namespace

MidiOutputThread::MidiOutputThread() : storage_(new std::uint8_t[kRingBytes]) {
    MidiByteRingInit(&ring_, storage_.get(), kRingBytes, 1);
}

// The final flush may still call the port, so the port must outlive this object or be set to null
// first.
MidiOutputThread::~MidiOutputThread() { stop(); }

void MidiOutputThread::start() {
    if (thread_.joinable()) return;
    stop_.store(false);
    thread_ = std::thread([this] { run(); });
}

// Joining comes first because the flush then becomes the ring's only consumer. It also picks up
// records written after the thread's last pass.
void MidiOutputThread::stop() {
    if (thread_.joinable()) {
        stop_.store(true);
        thread_.join();
    }
    flush();
}

// The record is built on the stack, so nothing is allocated, and the caller may reuse bytes on
// return. The length goes high byte first: 300 is stored as 1, 44. Only a full ring adds to
// dropped_, not a refused length.
bool MidiOutputThread::put(std::uint8_t kind, const std::uint8_t* bytes, std::uint16_t length, std::int32_t port) {
    if (length == 0 || length > kMaxMessage) return false;
    std::uint8_t record[kHeader + kMaxMessage];
    record[0] = kind;
    record[1] = static_cast<std::uint8_t>(length >> 8);
    record[2] = static_cast<std::uint8_t>(length);
    const auto p = static_cast<std::uint32_t>(port);
    record[3] = static_cast<std::uint8_t>(p >> 24);
    record[4] = static_cast<std::uint8_t>(p >> 16);
    record[5] = static_cast<std::uint8_t>(p >> 8);
    record[6] = static_cast<std::uint8_t>(p);
    for (std::uint16_t i = 0; i < length; ++i) record[kHeader + i] = bytes[i];
    if (MidiByteRingWrite(&ring_, record, kHeader + length, true) == 0) {
        dropped_.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    return true;
}

bool MidiOutputThread::send(const std::uint8_t* bytes, std::uint16_t length) { return put(kKindAll, bytes, length, 0); }

bool MidiOutputThread::sendToPort(const std::uint8_t* bytes, std::uint16_t length, std::int32_t port) {
    return put(kKindPort, bytes, length, port);
}

void MidiOutputThread::flush() {
    for (;;) {
        // Only peeks at the header, so the next read takes header and message together and the
        // message lands at scratch_ + kHeader.
        if (MidiByteRingRead(&ring_, scratch_, kHeader, true) < kHeader) return;
        const std::uint16_t length = static_cast<std::uint16_t>((scratch_[1] << 8) | scratch_[2]);
        // Records are published whole, so the header promises the message.
        if (MidiByteRingRead(&ring_, scratch_, kHeader + length, false) < kHeader + length) return;
        const std::int32_t port = static_cast<std::int32_t>((std::uint32_t{scratch_[3]} << 24) |
                                                            (std::uint32_t{scratch_[4]} << 16) |
                                                            (std::uint32_t{scratch_[5]} << 8) | scratch_[6]);
        // Loaded for each record, so a new port applies from the next one. With no port, the
        // record is still consumed and counted.
        if (MidiOutputPort* out = port_.load(std::memory_order_acquire)) {
            if (scratch_[0] == kKindPort) {
                out->sendMidiForOxaWithMessage(scratch_ + kHeader, length, port);
            } else {
                out->sendMidiMessage(scratch_ + kHeader, length);
            }
        }
        sent_.fetch_add(1, std::memory_order_relaxed);
    }
}

void MidiOutputThread::run() {
    while (!stop_.load(std::memory_order_acquire)) {
        flush();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace nw::sequencer
