/*
 * Replaces a file by staging the new bytes in a temporary beside it and renaming that over the
 * target, and reads files whole into memory. writeFileAtomically takes a local StagedFile through
 * stage() and then commit(), and the destructor removes a temporary that was not renamed. A
 * non-empty temporary_ means a file on disk is still owned, while inPlace_ means the target was
 * written directly. Both readers open a descriptor and hand it to readAll, which closes it whether
 * reading succeeds or fails.
 */
#include "platform/foundation/AtomicFile.h"

#include <atomic>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace nw::foundation {

namespace {
// The release store and the acquire load in stage() pair up, so a writer thread that sees the
// pointer also sees what the setting thread prepared before it.
std::atomic<TemporaryFileObserver> temporaryFileObserver{nullptr};
}  // namespace

void setTemporaryFileObserver(TemporaryFileObserver observer) {
    temporaryFileObserver.store(observer, std::memory_order_release);
}

namespace {

// Returns false so a caller can return the call itself. The error number is passed in, as cleanup
// between the failure and this call may change errno.
bool fail(std::string* error, const std::string& what, const std::filesystem::path& path, int err) {
    if (error) *error = what + " " + path.string() + ": " + std::strerror(err);
    return false;
}

// Every byte to `fd`; 0, or the errno of the write that failed.
int writeAll(int fd, const void* bytes, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    while (size > 0) {
        // A write may take fewer bytes than asked: with 10 left and n = 4, p moves on 4 and the
        // loop asks for the other 6.
        const ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return 0;
}

}  // namespace

StagedFile::~StagedFile() { discard(); }

void StagedFile::discard() {
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
    inPlace_ = false;
}

bool StagedFile::stage(const std::filesystem::path& path, const void* bytes, std::size_t size, std::string* error) {
    // An object used again drops its earlier uncommitted temporary here, before path_ changes.
    discard();
    path_ = path;
    // A device or a pipe named as the target (/dev/null, /dev/stdout, a
    // FIFO) takes the bytes as they come: a temporary renamed over it would
    // replace the device with a plain file. Nothing is left to commit.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) return fail(error, "cannot write", path, errno);
        int err = writeAll(fd, bytes, size);
        // A close error counts only when the writes went well, so the first cause is the one
        // reported.
        if (::close(fd) != 0 && err == 0) err = errno;
        if (err != 0) return fail(error, "cannot write", path, err);
        inPlace_ = true;
        return true;
    }
    std::filesystem::path folder = path.parent_path();
    // A bare name such as a.txt has an empty parent, which gives the template ./.a.txt.XXXXXX.
    if (folder.empty()) folder = ".";
    // mkstemp gives a unique name in the same folder, so the rename stays on
    // one file system and two writers never share a temporary.
    std::string tmpl = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
    int fd = ::mkstemp(tmpl.data());
    if (fd < 0) return fail(error, "cannot create a temporary file for", path, errno);
    // Recorded before any later step can fail, so discard() and the destructor can find the file.
    temporary_ = tmpl;
    if (auto observer = temporaryFileObserver.load(std::memory_order_acquire)) observer(temporary_);

    int err = writeAll(fd, bytes, size);
    // mkstemp creates the file readable by its owner alone; fchmod sets 0644 whatever the umask
    // is.
    if (err == 0 && ::fchmod(fd, 0644) != 0) err = errno;
    // The content must reach the disk before the rename, or a crash could leave the target's name
    // on incomplete data.
    if (err == 0 && ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err != 0) {
        discard();
        return fail(error, "cannot write", path, err);
    }
    return true;
}

bool StagedFile::commit(std::string* error) {
    if (inPlace_) {
        inPlace_ = false;
        return true;
    }
    if (temporary_.empty()) return fail(error, "nothing staged for", path_, EINVAL);
    if (::rename(temporary_.c_str(), path_.c_str()) != 0) {
        // Saved first because the unlink in discard() can overwrite errno.
        const int err = errno;
        discard();
        return fail(error, "cannot write", path_, err);
    }
    // The temporary's name is gone after the rename; forgetting it keeps the destructor from
    // unlinking that name.
    temporary_.clear();
    // Make the rename itself durable.
    std::filesystem::path folder = path_.parent_path();
    if (folder.empty()) folder = ".";
    int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new content is already in place, so trouble with the folder does not turn the result
    // into a failure.
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

bool writeFileAtomically(const std::filesystem::path& path, const void* bytes, std::size_t size,
                         std::string* error) {
    StagedFile file;
    return file.stage(path, bytes, size, error) && file.commit(error);
}

namespace {

std::optional<std::vector<std::uint8_t>> readAll(int fd, const std::filesystem::path& path, std::string* error) {
    std::vector<std::uint8_t> out;
    std::uint8_t buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            fail(error, "cannot read", path, err);
            return std::nullopt;
        }
        if (n == 0) break;
        out.insert(out.end(), buf, buf + n);
    }
    ::close(fd);
    return out;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> readWholeFile(const std::filesystem::path& path, std::string* error) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        fail(error, "cannot open", path, errno);
        return std::nullopt;
    }
    return readAll(fd, path, error);
}

std::optional<std::vector<std::uint8_t>> readRegularFile(const std::filesystem::path& path, std::string* error) {
    // O_NONBLOCK: opening a pipe without a writer must not hang; it is refused below.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        fail(error, "cannot read", path, errno);
        return std::nullopt;
    }
    struct stat st {};
    // A folder gets EISDIR and takes the errno path below; other special files have their own
    // text.
    int err = ::fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
    if (err == 0 && !S_ISREG(st.st_mode)) {
        ::close(fd);
        if (error) *error = "cannot read " + path.string() + ": not a regular file";
        return std::nullopt;
    }
    // The flag was needed for the open alone, so it is cleared and readAll works on an ordinary
    // blocking descriptor.
    if (err == 0 && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) err = errno;
    if (err != 0) {
        ::close(fd);
        fail(error, "cannot read", path, err);
        return std::nullopt;
    }
    return readAll(fd, path, error);
}

}  // namespace nw::foundation
