/*
 * Supplies the link's private temporary folder, made on first request and reused while it still
 * exists, and two helpers for files. Writing goes to a new sibling file that is renamed into place
 * only when complete; reading checks the opened descriptor before taking its bytes.
 */
#include "instrument/kfp/LinkTempFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <string>
#include <system_error>

namespace nw::instrument::kfp {

namespace {

std::filesystem::path& folder() {
    static std::filesystem::path f;
    return f;
}

void removeFolder() {
    // The error_code form reports file-system errors without throwing; an exception leaving an
    // atexit handler would terminate the process.
    std::error_code ec;
    if (!folder().empty()) std::filesystem::remove_all(folder(), ec);
}

}  // namespace

std::filesystem::path linkTempFolder() {
    static std::mutex mutex;
    static bool cleanupRegistered = false;
    std::lock_guard lock(mutex);
    // Made again when something (a temporary-folder cleaner) removed it.
    struct stat st {};
    // lstat does not follow links, so a link standing at this path is not accepted as the folder.
    if (!folder().empty() && ::lstat(folder().c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return folder();
    folder().clear();
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/noteweave-link-XXXXXX";
    // mkdtemp replaces the X characters in place, so afterwards pattern holds the real folder
    // name.
    if (::mkdtemp(pattern.data()) == nullptr) return {};
    ::chmod(pattern.c_str(), 0700);
    folder() = pattern;
    // Registered once even if the folder is made again; the handler reads folder() at exit and so
    // removes the latest one.
    if (!cleanupRegistered) std::atexit(removeFolder);
    cleanupRegistered = true;
    return folder();
}

bool writeFileAtomically(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size) {
    // Placed in the same directory so that the rename stays within one file system, as an atomic
    // rename requires.
    std::string tmp = path.string() + ".XXXXXX";
    const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) return false;
    std::size_t done = 0;
    bool ok = true;
    while (done < size) {
        const ssize_t w = ::write(fd, data + done, size - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            ok = false;
            break;
        }
        done += static_cast<std::size_t>(w);
    }
    // Flushed before the rename, so a file whose data could not be stored never takes the final
    // name.
    if (::fsync(fd) != 0) ok = false;
    if (::close(fd) != 0) ok = false;
    if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) ::unlink(tmp.c_str());
    return ok;
}

std::optional<std::vector<std::uint8_t>> readFileNoFollow(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    // Checks the open descriptor, not the path, so the file tested is the very file read below.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::vector<std::uint8_t> out;
    std::uint8_t buf[65536];
    for (;;) {
        const ssize_t r = ::read(fd, buf, sizeof buf);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (r == 0) break;
        out.insert(out.end(), buf, buf + r);
    }
    ::close(fd);
    // An empty file gives an empty vector, distinct from the nullopt of a failed read.
    return out;
}

}  // namespace nw::instrument::kfp
