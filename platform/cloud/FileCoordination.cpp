#include "platform/cloud/FileCoordination.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace nw::cloud {

namespace {

std::filesystem::path lockPathOf(const std::filesystem::path& item) {
    return item.parent_path() / ".coord" / (item.filename().string() + ".lock");
}

// An exclusive OFD lock on the whole lock file, held while the object lives.
// OFD locks belong to the open file, so two threads of one process exclude
// each other as two processes do.
class HeldLock {
public:
    HeldLock() = default;
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;
    ~HeldLock() {
        if (fd_ >= 0) ::close(fd_);  // closing the description drops its lock
    }

    bool take(const std::filesystem::path& lockPath, std::string* error) {
        std::error_code ec;
        std::filesystem::create_directories(lockPath.parent_path(), ec);
        if (ec) return fail(lockPath.parent_path().string() + ": " + ec.message(), error);
        fd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd_ < 0) return fail(lockPath.string() + ": " + std::strerror(errno), error);
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = 0;
        lock.l_len = 0;
        while (::fcntl(fd_, F_OFD_SETLKW, &lock) != 0) {
            if (errno == EINTR) continue;
            return fail(lockPath.string() + ": " + std::strerror(errno), error);
        }
        return true;
    }

private:
    static bool fail(const std::string& text, std::string* error) {
        if (error) *error = text;
        return false;
    }
    int fd_ = -1;
};

}  // namespace

bool coordinate(const std::filesystem::path& item, const std::function<void()>& accessor, std::string* error) {
    HeldLock lock;
    if (!lock.take(lockPathOf(item), error)) return false;
    accessor();
    return true;
}

bool coordinate(const std::filesystem::path& first, const std::filesystem::path& second,
                const std::function<void()>& accessor, std::string* error) {
    std::filesystem::path a = lockPathOf(first);
    std::filesystem::path b = lockPathOf(second);
    if (a == b) return coordinate(first, accessor, error);
    if (b < a) std::swap(a, b);  // one order for everybody: no two holders wait on each other
    HeldLock lockA;
    if (!lockA.take(a, error)) return false;
    HeldLock lockB;
    if (!lockB.take(b, error)) return false;
    accessor();
    return true;
}

}  // namespace nw::cloud
