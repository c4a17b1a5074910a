/*
 * Carries audio frames from the render thread to a file through a ring, so that rendering does not
 * wait for the disk. The control thread uses the file before the writer thread starts and after it
 * is joined; in between, only the writer touches it.
 */
#include "sequencer/audio/MixdownWriter.h"

#include <cerrno>
#include <chrono>

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"

namespace nw::sequencer {
namespace {
constexpr std::uint32_t kChunkFrames = 4096;
}

MixdownWriter::MixdownWriter()
    : storage_(new std::uint8_t[std::size_t{kRingFrames} * 4]), chunk_(new std::int16_t[kChunkFrames * 2]) {
    MidiByteRingInit(&ring_, storage_.get(), kRingFrames, 4);
}

MixdownWriter::~MixdownWriter() { close(); }

bool MixdownWriter::open(const std::filesystem::path& path, int sampleRate, std::string* error) {
    if (isOpen()) return false;
    // Drops frames left from an earlier recording before the new writer can read them.
    MidiByteRingDiscard(&ring_, kRingFrames);
    if (!file_.open(path, sampleRate, error)) return false;
    writeFailed_ = false;
    writeErrno_.store(0, std::memory_order_relaxed);
    closing_.store(false);
    thread_ = std::thread([this] { run(); });
    return true;
}

bool MixdownWriter::push(const std::int16_t* interleaved, std::uint32_t frames) {
    return MidiByteRingWrite(&ring_, interleaved, frames, true) == frames;
}

bool MixdownWriter::drain() {
    bool any = false;
    for (;;) {
        const std::uint32_t n = MidiByteRingRead(&ring_, chunk_.get(), kChunkFrames, false);
        if (n == 0) return any;
        any = true;
        if (!file_.write(chunk_.get(), n)) {
            // Saved at once, before a later call can overwrite errno. Reading goes on after a
            // failure, so the ring keeps emptying.
            const int reason = errno;
            if (!writeFailed_) {
                // Once per file: the mixdown's owner cancels it on the main thread.
                writeErrno_.store(reason, std::memory_order_relaxed);
                dispatch::mainQueue()->async(
                    [] { foundation::NotificationCenter::defaultCenter().post("ExtAudioFileWriteAsync"); });
            }
            writeFailed_ = true;
        }
    }
}

void MixdownWriter::run() {
    while (!closing_.load(std::memory_order_acquire)) {
        if (!drain()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Picks up frames pushed between the last pass and the closing flag.
    drain();
}

bool MixdownWriter::close() {
    if (!isOpen()) return true;
    closing_.store(true, std::memory_order_release);
    thread_.join();
    // The file is closed even after a failed write; the join above makes writeFailed_ readable
    // here.
    const bool closed = file_.close();
    return closed && !writeFailed_;
}

}  // namespace nw::sequencer
