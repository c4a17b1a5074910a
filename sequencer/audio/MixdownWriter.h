// The mixdown file's writer: the render thread puts 16-bit stereo frames into
// a lock-free ring (about 3 s at 44 100 Hz) and a writer thread of its own
// appends them to the WAVE file, then closes it when told.
//
// A failed write posts "ExtAudioFileWriteAsync" (once per file) to the
// default notification centre from a block on the main queue, as the render
// thread does for a full ring.
//
// Threads: open() and close() on the control (main) thread; push() on the
// render thread only (the ring's one producer).
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "platform/audio/AudioFile.h"
#include "sequencer/audio/MidiByteRing.h"

namespace nw::sequencer {

class MixdownWriter {
public:
    static constexpr std::uint32_t kRingFrames = 1u << 17;

    MixdownWriter();
    ~MixdownWriter();
    // Creates the file (replacing any) and starts the writer thread.
    bool open(const std::filesystem::path& path, int sampleRate, std::string* error = nullptr);
    // Writes what is queued, closes the file and ends the thread; false when
    // a write or the close failed.
    bool close();
    bool isOpen() const { return thread_.joinable(); }

    // Render thread. All frames or none (false: the ring was full).
    bool push(const std::int16_t* interleaved, std::uint32_t frames);
    // Any thread: frames waiting for the writer (a snapshot).
    std::uint32_t queuedFrames() const { return kRingFrames - 1 - MidiByteRingFreeCount(&ring_); }
    // Any thread: the OS reason of this file's first failed write, 0 while none failed.
    int writeErrno() const { return writeErrno_.load(std::memory_order_relaxed); }

private:
    void run();
    bool drain();
    std::unique_ptr<std::uint8_t[]> storage_;
    MidiByteRing ring_;
    platform::audio::WavWriter file_;
    std::thread thread_;
    std::atomic<bool> closing_{false};
    bool writeFailed_ = false;  // writer thread, read after join
    std::atomic<int> writeErrno_{0};
    std::unique_ptr<std::int16_t[]> chunk_;
};

}  // namespace nw::sequencer
