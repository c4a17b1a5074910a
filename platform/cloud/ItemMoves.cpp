/*
 * Handles container items as plain files and hands failures back as text. A move is tried as one
 * rename and falls back to copying only when the kernel answers that the two paths lie on
 * different file systems; both ways refuse an existing target. Removal takes along the item's
 * hidden companions, the stub and the versions folder.
 */
#include "platform/cloud/ItemMoves.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "platform/cloud/FileVersions.h"
#include "platform/foundation/AtomicFile.h"

namespace nw::cloud {

namespace {

std::string errnoText(int error, const std::filesystem::path& path) {
    return path.string() + ": " + std::strerror(error);
}

// Renames without replacing: EEXIST when `to` exists. The kernel's
// RENAME_NOREPLACE where the file system has it, else a check first.
int renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    // EINVAL comes from a file system without the flag and ENOSYS from a kernel without the call.
    // Any other error, such as EEXIST or EXDEV, is a real answer and goes to the caller.
    if (errno != EINVAL && errno != ENOSYS) return errno;
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0) return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

bool fsyncFolder(const std::filesystem::path& folder) {
    // The parent of a bare name such as a.txt is an empty path, which open would refuse.
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Across file systems: copy into a temporary beside `to`, fsync, rename it
// onto `to` (never replacing), then unlink `from`.
std::string copyAcross(const std::filesystem::path& from, const std::filesystem::path& to) {
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return errnoText(errno, from);
    struct stat st {};
    bool statted = ::fstat(in, &st) == 0;
    if (!statted || !S_ISREG(st.st_mode)) {
        int e = !statted ? errno : S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        ::close(in);
        return errnoText(e, from);
    }
    // For a.txt this is .a.txt.moving in the target folder, so the last rename stays within one
    // file system, and the dot keeps the half-written copy out of the documents scan.
    std::filesystem::path temporary = to.parent_path() / ("." + to.filename().string() + ".moving");
    int out = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777);
    if (out < 0) {
        int e = errno;
        ::close(in);
        return errnoText(e, temporary);
    }
    char buffer[65536];
    int error = 0;
    for (;;) {
        ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno;
            break;
        }
        if (n == 0) break;
        // write may take less than asked: with 65536 bytes read and 40000 taken, the next turn
        // writes 25536 from offset 40000.
        for (ssize_t done = 0; done < n;) {
            ssize_t w = ::write(out, buffer + done, static_cast<std::size_t>(n - done));
            if (w < 0) {
                if (errno == EINTR) continue;
                error = errno;
                break;
            }
            done += w;
        }
        if (error) break;
    }
    // The bytes must be on disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    if (!error && ::fsync(out) != 0) error = errno;
    ::close(in);
    if (::close(out) != 0 && !error) error = errno;
    if (!error) {
        // The modification time is carried over because the documents scan reports it as the
        // item's change date.
        struct timespec times[2] = {st.st_atim, st.st_mtim};
        ::utimensat(AT_FDCWD, temporary.c_str(), times, 0);
        error = renameNoReplace(temporary, to);
    }
    if (error) {
        ::unlink(temporary.c_str());
        return errnoText(error, error == EEXIST ? to : temporary);
    }
    // Asks for the new name to reach the disk before the source goes, so that a crash between the
    // two leaves a copy.
    fsyncFolder(to.parent_path());
    if (::unlink(from.c_str()) != 0) return errnoText(errno, from);
    return {};
}

}  // namespace

std::string moveItem(const std::filesystem::path& from, const std::filesystem::path& to) {
    int error = renameNoReplace(from, to);
    if (error == EXDEV) return copyAcross(from, to);
    if (error) return errnoText(error, error == EEXIST ? to : from);
    return {};
}

std::string setUbiquitous(bool /*ubiquitous: the container is a folder, both ways are moves*/,
                          const std::filesystem::path& from, const std::filesystem::path& to) {
    return moveItem(from, to);
}

std::string removeItem(const std::filesystem::path& item) {
    std::error_code ec;
    bool removed = std::filesystem::remove(item, ec);
    if (ec) return item.string() + ": " + ec.message();
    std::filesystem::path stub = item.parent_path() / ("." + item.filename().string() + ".cloudstub");
    bool removedStub = std::filesystem::remove(stub, ec);
    // A stub alone is enough for success, since a remote-only item has no local file. With neither
    // present, the versions folder is left as it is.
    if (!removed && !removedStub) return errnoText(ENOENT, item);
    std::filesystem::remove_all(versionsFolder(item), ec);
    return {};
}

std::string writeFileAtomically(const std::filesystem::path& to, const std::string& bytes) {
    std::string error;
    if (!foundation::writeFileAtomically(to, bytes.data(), bytes.size(), &error)) return error;
    return {};
}

std::optional<std::string> readWholeFile(const std::filesystem::path& from, std::string* error) {
    auto bytes = foundation::readRegularFile(from, error);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

}  // namespace nw::cloud
