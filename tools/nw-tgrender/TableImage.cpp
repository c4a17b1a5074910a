#include "tools/nw-tgrender/TableImage.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace nw::tgrender {

TableImage::~TableImage() {
    if (mapped_) ::munmap(data_, mapped_);
}

bool TableImage::load(const std::string& path, std::string* error) {
    auto fail = [&](int err) {
        *error = "cannot read " + path + ": " + (err ? std::strerror(err) : "not a regular file");
        return false;
    };
    // O_NONBLOCK: a pipe without a writer is refused below, not waited on.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return fail(errno);
    struct stat st {};
    int err = ::fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
    if (err == 0 && !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(0);
    }
    if (err == 0 && st.st_size > 0) {
        // Anonymous memory faulted in by the kernel in one go: a page fault
        // per 4 KB of a 150 MB table cost more than reading it.
        const auto size = static_cast<std::size_t>(st.st_size);
        void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (p == MAP_FAILED) {
            err = errno;
        } else {
            data_ = static_cast<std::uint8_t*>(p);
            mapped_ = size;
            while (size_ < size) {
                const ssize_t n = ::read(fd, data_ + size_, size - size_);
                if (n < 0 && errno == EINTR) continue;
                if (n < 0) {
                    err = errno;
                    break;
                }
                if (n == 0) break;  // the file shrank: the table check refuses what is left
                size_ += static_cast<std::size_t>(n);
            }
        }
    }
    ::close(fd);
    return err == 0 ? true : fail(err);
}

uint32_t TableImage::prepare(TgWaveConfig* config) {
    return PrepareWaveTable(data_, size_, config);
}

}  // namespace nw::tgrender
