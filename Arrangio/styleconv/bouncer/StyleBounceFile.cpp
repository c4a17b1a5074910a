// The bouncer's file forms: style and map read whole from paths, the rendered
// MIDI file written to a path. A write goes to a temporary file in the
// target's folder and is renamed over the target only when every byte is on
// disk, so a failed write leaves no file, partial or whole (and an older file
// at the path as it was).
//
// Thread: the render thread that holds renderMutex() (BounceObject.h).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "Arrangio/styleconv/bouncer/StyleBounceMap.h"

namespace Arrangio::styleconv {
namespace {

enum class FileStatus { Ok, CannotOpen, Failed };

// The whole file, as fopen("rb") and fread would read it: a folder opens
// but fails to read.
FileStatus readWhole(const char* path, Bytes& bytes) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return FileStatus::CannotOpen;
    struct stat st {};
    FileStatus status = FileStatus::Ok;
    // Only regular files: a pipe or a device would read without end.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) status = FileStatus::Failed;
    bytes.clear();
    std::uint8_t buffer[65536];
    while (status == FileStatus::Ok) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) status = FileStatus::Failed;
        if (n <= 0) break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    ::close(fd);
    return status;
}

// Every byte to `fd`, through short writes and interrupted ones; false at
// the first error (or a write that takes nothing).
bool writeAll(int fd, const Bytes& bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += std::size_t(n);
    }
    return true;
}

// A device or a pipe named as the output (/dev/null, a FIFO) takes the
// bytes as they come: a temporary renamed over it would replace the device
// with a plain file.
FileStatus writeInPlace(const char* path, const Bytes& bytes) {
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return FileStatus::CannotOpen;
    bool ok = writeAll(fd, bytes);
    ok = ::close(fd) == 0 && ok;
    return ok ? FileStatus::Ok : FileStatus::Failed;
}

// CannotOpen: no temporary file can be made beside `path`, or `path` is a
// folder. Failed: a write, the flush to disk or the rename failed; the
// temporary file is gone.
FileStatus writeAtomically(const char* path, const Bytes& bytes) {
    struct stat st {};
    const bool exists = ::stat(path, &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) return FileStatus::CannotOpen;
    if (exists && !S_ISREG(st.st_mode)) return writeInPlace(path, bytes);
    std::string folder(path);
    const auto slash = folder.rfind('/');
    const std::string name = slash == std::string::npos ? folder : folder.substr(slash + 1);
    folder = slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : folder.substr(0, slash);
    if (name.empty()) return FileStatus::CannotOpen;
    std::string temporary = folder + "/." + name + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) return FileStatus::CannotOpen;
    bool ok = writeAll(fd, bytes);
    ok = ok && ::fchmod(fd, 0644) == 0 && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temporary.c_str(), path) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        return FileStatus::Failed;
    }
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return FileStatus::Ok;
}

// Memory running out inside a file form is answered with a status of its
// own, with nothing written: no exception leaves the bouncer.
template <typename Body>
Result outOfMemoryGuard(Body&& body) {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return fail(kOutOfMemoryStep);
    }
}

bool endsInMid(const std::string& path) {
    if (path.size() < 3) return false;
    std::string tail = path.substr(path.size() - 3);
    for (char& c : tail) c = char(std::tolower(static_cast<unsigned char>(c)));
    return tail == "mid";
}

}  // namespace

Result CStyleBounceCore::loadDvn(const char* path) {
    if (!path) return fail(1);
    Bytes bytes;
    switch (readWhole(path, bytes)) {
        case FileStatus::CannotOpen: return fail(3);
        case FileStatus::Failed: return fail(2);
        case FileStatus::Ok: break;
    }
    if (const Result r = initZ9Engine(bytes.size(), bytes.data())) return nest(r, 4);
    if (const Result r = analizeDvn(bytes.data(), bytes.size())) return nest(r, 5);
    return kOk;
}

Result CStyleBounceCore::writeSmf(const CSmf& file, const char* path) {
    if (!path) return fail(1);
    Bytes bytes;
    const Result stored = file.store(bytes);
    if (stored) return nest(stored, 2);
    if (bytes.empty()) return stored;
    switch (writeAtomically(path, bytes)) {
        case FileStatus::CannotOpen: return fail(4);
        case FileStatus::Failed: return fail(3);
        case FileStatus::Ok: break;
    }
    return kOk;
}

Result CStyleBounceCore::execute(const char* stylePath, const char* outputPath, CStyleBouncerParam& param) {
    return outOfMemoryGuard([&]() -> Result { return executeFiles(stylePath, outputPath, param); });
}

Result CStyleBounceCore::executeFiles(const char* stylePath, const char* outputPath, CStyleBouncerParam& param) {
    errorFlag_ = false;
    if (const Result r = loadDvn(stylePath)) return nest(r, 1);
    if (const Result r = analizeUsedTrack(param)) return nest(r, 2);
    CStyleBouncerSmf file;
    if (const Result r = makeSmf(file, param)) return nest(r, 3);
    CStyleBouncerSmf::changeResolution(&file, styleDivision_);
    // After the move to the style's division, which can bring a short
    // note's two ends onto one tick.
    if (const Result r = removeZeroLengthNotes(file.getTrk(0))) return nest(r, 5);
    if (const Result r = writeSmf(file, outputPath)) return nest(r, 4);
    return kOk;
}

Result CStyleBounceMap::loadMapFile(const char* path, bool& errorFlag) {
    if (!path) return fail(1);
    Bytes bytes;
    switch (readWhole(path, bytes)) {
        case FileStatus::CannotOpen:
            errorFlag = true;
            errorFlag_ = true;
            writeLog("Map File can't be opened.");
            return kOk;
        case FileStatus::Failed: return fail(2);
        case FileStatus::Ok: break;
    }
    if (const Result r = loadMapData(bytes.data(), bytes.size(), errorFlag)) return nest(r, 3);
    return kOk;
}

Result CStyleBounceMap::execute2(const char* stylePath, const char* outputPath, const char* mapPath) {
    return outOfMemoryGuard([&]() -> Result { return execute2Files(stylePath, outputPath, mapPath); });
}

Result CStyleBounceMap::execute2Files(const char* stylePath, const char* outputPath, const char* mapPath) {
    if (!stylePath || !outputPath) return fail(1);
    std::string map;
    if (mapPath) {
        map = mapPath;
    } else {
        // A style path too short to lose three characters names no map.
        map = stylePath;
        if (map.size() < 3) {
            writeLog("Map File can't be opened.");
            return fail(5);
        }
        map.replace(map.size() - 3, 3, "sbm");
    }
    const bounce::MapType type = endsInMid(map) ? bounce::MapType::KF : bounce::MapType::Text;
    Bytes style, mapBytes;
    switch (readWhole(stylePath, style)) {
        case FileStatus::CannotOpen: writeLog("DVN File can't be opened."); return fail(3);
        case FileStatus::Failed: return fail(2);
        case FileStatus::Ok: break;
    }
    switch (readWhole(map.c_str(), mapBytes)) {
        case FileStatus::CannotOpen: writeLog("Map File can't be opened."); return fail(5);
        case FileStatus::Failed: return fail(4);
        case FileStatus::Ok: break;
    }
    Bytes output;
    if (const Result r = execute2(style.data(), style.size(), mapBytes.data(), mapBytes.size(), output, type))
        return nest(r, 6);
    if (output.empty()) return kOk;
    switch (writeAtomically(outputPath, output)) {
        case FileStatus::CannotOpen: return fail(8);
        case FileStatus::Failed: return fail(7);
        case FileStatus::Ok: break;
    }
    return kOk;
}

}  // namespace Arrangio::styleconv
