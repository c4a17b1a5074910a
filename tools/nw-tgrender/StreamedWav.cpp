/*
 * Streams float frames to disk through one stdio stream that open, write and commit share. open
 * puts down a header, write interleaves and counts frames, and commit writes the final header and
 * moves the temporary into place. The first write failure stays in error_, so a caller may ignore
 * write's answer and learn the reason from commit. discard is the common way out for failures,
 * reopening and destruction.
 */
#include "tools/nw-tgrender/StreamedWav.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace nw::tgrender {
namespace {

// RIFF, a format chunk of 18 bytes (IEEE float, no extension), a fact chunk
// with the frame count, then the data chunk's header.
constexpr std::size_t kHeaderBytes = 12 + 8 + 18 + 8 + 4 + 8;
constexpr std::size_t kChunkFrames = 256;
constexpr std::size_t kFileBuffer = 1 << 16;

// Low byte first whatever the host's order, as RIFF requires.
void put16(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(std::uint8_t* p, std::uint32_t v) {
    put16(p, v & 0xFFFF);
    put16(p + 2, v >> 16);
}

// The header for `frames` frames; the streaming form's largest sizes when
// the count is not known (a pipe cannot be rewritten).
void header(std::uint8_t* h, int rate, std::uint64_t frames, bool known) {
    // 1000 frames give 8000 data bytes and a RIFF size of 8050, which leaves out the first 8
    // header bytes. The unknown form subtracts the header first so that the RIFF size still fits
    // in 32 bits.
    const std::uint32_t data = known ? static_cast<std::uint32_t>(frames * 8) : 0xFFFFFFFFu - kHeaderBytes;
    std::memcpy(h, "RIFF", 4);
    put32(h + 4, static_cast<std::uint32_t>(data + kHeaderBytes - 8));
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put32(h + 16, 18);
    put16(h + 20, 3);  // IEEE float
    put16(h + 22, 2);
    put32(h + 24, static_cast<std::uint32_t>(rate));
    put32(h + 28, static_cast<std::uint32_t>(rate) * 8);
    put16(h + 32, 8);
    put16(h + 34, 32);
    put16(h + 36, 0);
    std::memcpy(h + 38, "fact", 4);
    put32(h + 42, 4);
    put32(h + 46, known ? static_cast<std::uint32_t>(frames) : data / 8);
    std::memcpy(h + 50, "data", 4);
    put32(h + 54, data);
}

}  // namespace

// (4294967295 - 58) / 8 = 536870904 frames.
std::uint64_t StreamedWav::maxFrames() { return (0xFFFFFFFFull - kHeaderBytes) / 8; }

StreamedWav::~StreamedWav() { discard(); }

// Can be called repeatedly. temporary_ is empty for a target written in place, so a device or pipe
// is never unlinked.
void StreamedWav::discard() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
}

// Keeps the first error, and turns 0 into EIO because a zero error_ means no failure.
bool StreamedWav::fail(int err) {
    if (error_ == 0) error_ = err ? err : EIO;
    return false;
}

bool StreamedWav::open(const std::filesystem::path& path, int rate, std::string* error) {
    discard();
    errno = 0;
    path_ = path;
    rate_ = rate;
    error_ = 0;
    frames_ = 0;
    struct stat st {};
    const bool exists = ::stat(path.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) {
        // Refused before anything is rendered, not at the closing rename.
        if (error) *error = "cannot write " + path.string() + ": " + std::strerror(EISDIR);
        return false;
    }
    // A target that does not exist yet takes the temporary's route, like a regular file.
    inPlace_ = exists && !S_ISREG(st.st_mode);
    int fd = -1;
    if (inPlace_) {
        // Opening a FIFO waits here until a reader has it open.
        fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    } else {
        std::filesystem::path folder = path.parent_path();
        if (folder.empty()) folder = ".";
        // In the target's folder, so that the rename stays on one file system.
        std::string tmpl = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
        // mkstemp fills in the X's inside tmpl itself; the name is recorded only on success, so
        // discard unlinks only a file created here.
        fd = ::mkstemp(tmpl.data());
        if (fd >= 0) temporary_ = tmpl;
    }
    if (fd >= 0) {
        file_ = ::fdopen(fd, "wb");
        // Without a stream, fclose will not close the descriptor, so it is closed here.
        if (!file_) ::close(fd);
    }
    std::uint8_t h[kHeaderBytes];
    // For a temporary these zero sizes are a placeholder; in place, this header is final.
    header(h, rate, 0, !inPlace_);
    if (!file_ || std::setvbuf(file_, nullptr, _IOFBF, kFileBuffer) != 0 || std::fwrite(h, sizeof h, 1, file_) != 1) {
        const int err = errno ? errno : EIO;
        if (error)
            *error = (!file_ && !inPlace_ ? "cannot create a temporary file for " : "cannot write ") + path.string() +
                     ": " + std::strerror(err);
        discard();
        return false;
    }
    return true;
}

bool StreamedWav::write(const float* left, const float* right, std::size_t frames) {
    if (error_ != 0) return false;
    if (!file_) return fail(EBADF);
    // Subtracting avoids overflow in the sum, and frames_ never exceeds the maximum. A block that
    // is too long is refused whole.
    if (frames > maxFrames() - frames_) return fail(EFBIG);
    float chunk[2 * kChunkFrames];
    for (std::size_t at = 0; at < frames; at += kChunkFrames) {
        const std::size_t n = std::min(kChunkFrames, frames - at);
        for (std::size_t i = 0; i < n; ++i) {
            chunk[2 * i] = left[at + i];
            chunk[2 * i + 1] = right[at + i];
        }
        if (std::fwrite(chunk, sizeof(float) * 2, n, file_) != n) return fail(errno);
    }
    frames_ += frames;
    return true;
}

bool StreamedWav::commit(std::string* error) {
    // The error number is passed by value, so discard's own calls cannot change it.
    auto failed = [&](int err) {
        if (error)
            *error = "cannot write " + path_.string() + ": " +
                     (err == EFBIG ? std::string("longer than a WAV file holds") : std::strerror(err ? err : EIO));
        discard();
        return false;
    };
    if (error_ != 0) return failed(error_);
    if (!file_) return failed(EBADF);
    // Must come before the pwrite: the placeholder header may still be in the buffer and would
    // later overwrite the real one.
    if (std::fflush(file_) != 0) return failed(errno);
    if (!inPlace_) {
        std::uint8_t h[kHeaderBytes];
        header(h, rate_, frames_, true);
        if (::pwrite(::fileno(file_), h, sizeof h, 0) != static_cast<ssize_t>(sizeof h)) return failed(errno);
        // mkstemp creates the file readable by its owner only. The fsync precedes the rename so
        // that the target's name does not reach data still unwritten.
        if (::fchmod(::fileno(file_), 0644) != 0 || ::fsync(::fileno(file_)) != 0) return failed(errno);
    }
    std::FILE* f = file_;
    // Cleared first, since the stream is gone even when fclose fails and discard must not close it
    // again.
    file_ = nullptr;
    if (std::fclose(f) != 0 && !inPlace_) return failed(errno);
    if (inPlace_) return true;
    if (::rename(temporary_.c_str(), path_.c_str()) != 0) return failed(errno);
    temporary_.clear();
    // The rename itself made durable.
    std::filesystem::path folder = path_.parent_path();
    if (folder.empty()) folder = ".";
    // A failure here does not fail the commit, as the target is already replaced.
    if (const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

}  // namespace nw::tgrender
