// A 32-bit float stereo WAV file written block by block as a render goes, so
// that a long render never holds its whole output: the blocks go to a unique
// temporary beside the target, and commit() fills in the header's sizes,
// flushes, fsyncs and renames it over the target. A writer that is not
// committed removes its temporary, so a failure leaves no partial file. A
// target that is a device or a pipe (/dev/null) is written straight into,
// with the streaming header's "unknown" sizes. Main thread; one writer per
// thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace nw::tgrender {

class StreamedWav {
public:
    StreamedWav() = default;
    ~StreamedWav();
    StreamedWav(const StreamedWav&) = delete;
    StreamedWav& operator=(const StreamedWav&) = delete;

    // False, with the reason naming `path`, when no temporary can be made.
    bool open(const std::filesystem::path& path, int rate, std::string* error);
    // Appends `frames` frames; false once a write failed or the file would
    // pass what a WAV file's 32-bit sizes hold (commit then names the reason).
    bool write(const float* left, const float* right, std::size_t frames);
    // False, with the reason naming the target, when any write, the header,
    // the fsync or the rename failed; the target is then untouched.
    bool commit(std::string* error);

    std::uint64_t frames() const { return frames_; }
    // The most frames a float stereo WAV file holds.
    static std::uint64_t maxFrames();

private:
    bool fail(int err);
    void discard();

    std::filesystem::path path_;
    std::string temporary_;
    std::FILE* file_ = nullptr;  // buffered: blocks of a few hundred frames add up to large writes
    int rate_ = 44100;
    bool inPlace_ = false;
    int error_ = 0;  // errno of the first failure; EFBIG when too long
    std::uint64_t frames_ = 0;
};

}  // namespace nw::tgrender
