/*
 * Small file, clock and queue helpers the cloud tests share. Files are written and dated directly,
 * so a test controls exactly what a later folder scan finds, and the pump calls let main-queue
 * work run while a test waits.
 */
#include "platform/cloud/tests/support/CloudTestSupport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/dispatch/Dispatch.h"

namespace nw::cloud::testing {

void writeWithPosix(const std::filesystem::path& path, const std::string& text) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) throw std::runtime_error("cannot write " + path.string());
    // write() may take fewer bytes than asked, so the loop carries on from `done`.
    for (std::size_t done = 0; done < text.size();) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
}

std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void setModificationTime(const std::filesystem::path& path, double secondsSince1970) {
    struct timespec times[2];
    // UTIME_OMIT leaves the access time as it is.
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    // floor, not truncation, keeps the nanoseconds non-negative before 1970: -0.25 gives second -1
    // and 750000000 ns, and 12.25 gives 12 and 250000000.
    double whole = std::floor(secondsSince1970);
    times[1].tv_sec = static_cast<time_t>(whole);
    times[1].tv_nsec = static_cast<long>(std::llround((secondsSince1970 - whole) * 1e9));
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

bool pumpMainQueueUntil(const std::function<bool()>& done, double seconds) {
    return dispatch::runMainQueueUntil(done, seconds);
}

void pumpMainQueueFor(double seconds) {
    // The condition never holds, so the time limit ends the run.
    dispatch::runMainQueueUntil([] { return false; }, seconds);
}

// The paths are set by their member initialisers, which build on `home`, so `home` must stay
// declared first.
CloudFolders::CloudFolders() {
    std::filesystem::create_directories(documents);
    std::filesystem::create_directories(remote);
}

}  // namespace nw::cloud::testing
