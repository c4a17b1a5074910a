// What a private JACK server of the tests leaves behind once it has ended:
// its slot in JACK's machine-wide server registry (eight slots; a server
// that dies unregistered keeps its slot until a server of the same name
// starts, and ours never do), the shared-memory segments it allocated, and
// the semaphores named after it in /dev/shm. JACK then refuses new servers
// with "Too many servers already active".
//
// removeJackLeftovers(name, pid) clears only what belongs to the server
// `name` whose process `pid` is gone (reaped by the caller): the registry is
// edited under JACK's own registry lock, and a slot whose process is alive,
// or of another name, is never touched. Test thread only.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/sem.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace nw::platform::audio::testing {

namespace jack {
// The registry segment's layout (JACK 2's shm.h).
constexpr const char* kRegistry = "/jack-shm-registry";
constexpr key_t kRegistryLockKey = 0x282929;
constexpr std::uint32_t kMagic = 0x4a41434b;  // "JACK"
constexpr int kMaxServers = 8;
constexpr std::size_t kServersAt = 24;      // after magic, protocol, type, size, hdr_len, entry_len
constexpr std::size_t kServerSize = 4 + 260;  // pid, name
constexpr std::size_t kMaxSegments = 256;
}  // namespace jack

// The name JACK registers a server under, and the prefix of its semaphores.
inline std::string jackRegistryName(const std::string& server) {
    return "jack-" + std::to_string(::getuid()) + ":" + server + ":";
}
inline std::string jackSemaphorePrefix(const std::string& server) {
    return "jack_sem." + std::to_string(::getuid()) + "_" + server + "_";
}

class JackRegistryLock {
public:
    JackRegistryLock() : id_(::semget(jack::kRegistryLockKey, 0, 0)) { locked_ = id_ != -1 && step(-1); }
    ~JackRegistryLock() {
        if (locked_) step(1);
    }
    bool locked() const { return locked_; }

private:
    bool step(short op) {
        sembuf b{0, op, SEM_UNDO};
        while (::semop(id_, &b, 1) != 0)
            if (errno != EINTR) return false;
        return true;
    }
    int id_;
    bool locked_ = false;
};

// The registry mapped read-write; empty when JACK never made one.
class JackRegistry {
public:
    JackRegistry() {
        const int fd = ::shm_open(jack::kRegistry, O_RDWR, 0);
        if (fd < 0) return;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && st.st_size >= static_cast<off_t>(jack::kServersAt)) {
            void* p = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
            if (p != MAP_FAILED) {
                base_ = static_cast<char*>(p);
                size_ = static_cast<std::size_t>(st.st_size);
            }
        }
        ::close(fd);
        if (base_ && (word(0) != jack::kMagic || word(16) < jack::kServersAt + jack::kMaxServers * jack::kServerSize ||
                      word(20) < 12 || word(16) + jack::kMaxSegments * word(20) > size_)) {
            ::munmap(base_, size_);
            base_ = nullptr;
        }
    }
    ~JackRegistry() {
        if (base_) ::munmap(base_, size_);
    }
    bool valid() const { return base_ != nullptr; }

    // The slot index of `registered` held by `pid`, or -1.
    int slotOf(const std::string& registered, pid_t pid) const {
        for (int i = 0; valid() && i < jack::kMaxServers; ++i) {
            const char* slot = base_ + jack::kServersAt + i * jack::kServerSize;
            pid_t holder;
            std::memcpy(&holder, slot, sizeof holder);
            if (holder == pid && std::strncmp(slot + 4, registered.c_str(), jack::kServerSize - 4) == 0) return i;
        }
        return -1;
    }
    void clearSlot(int i) { std::memset(base_ + jack::kServersAt + i * jack::kServerSize, 0, jack::kServerSize); }

    // Unlinks the segments `pid` allocated and frees their entries (the
    // entry's own index stays, as JACK keeps it).
    int releaseSegmentsOf(pid_t pid) {
        int released = 0;
        const std::size_t first = word(16), length = word(20);
        for (std::size_t k = 0; valid() && k < jack::kMaxSegments; ++k) {
            char* entry = base_ + first + k * length;
            pid_t allocator;
            std::memcpy(&allocator, entry + 4, sizeof allocator);
            if (allocator != pid || pid <= 0) continue;
            const std::string id(entry + 12, strnlen(entry + 12, length - 12));
            if (!id.empty()) ::shm_unlink(id.c_str());
            std::memset(entry + 4, 0, length - 4);
            ++released;
        }
        return released;
    }

private:
    std::uint32_t word(std::size_t at) const {
        std::uint32_t v;
        std::memcpy(&v, base_ + at, sizeof v);
        return v;
    }
    char* base_ = nullptr;
    std::size_t size_ = 0;
};

// The semaphore files in /dev/shm named after `server`.
inline std::vector<std::string> jackSemaphoresOf(const std::string& server) {
    std::vector<std::string> names;
    const std::string prefix = jackSemaphorePrefix(server);
    if (DIR* dir = ::opendir("/dev/shm")) {
        while (const dirent* e = ::readdir(dir)) {
            const std::string n = e->d_name;
            if (n.rfind(prefix, 0) == 0) names.push_back(n);
        }
        ::closedir(dir);
    }
    return names;
}

// True when `server` (whose jackd was `pid`) holds no registry slot and no
// semaphore afterwards.
inline bool removeJackLeftovers(const std::string& server, pid_t pid) {
    if (pid <= 0 || ::kill(pid, 0) == 0 || errno != ESRCH) return false;  // not ours to clear yet
    bool clean = true;
    {
        JackRegistryLock lock;
        JackRegistry registry;
        if (lock.locked() && registry.valid()) {
            const int slot = registry.slotOf(jackRegistryName(server), pid);
            if (slot >= 0) {
                registry.releaseSegmentsOf(pid);
                registry.clearSlot(slot);
            }
            clean = registry.slotOf(jackRegistryName(server), pid) < 0;
        }
    }
    for (const std::string& name : jackSemaphoresOf(server)) ::unlink(("/dev/shm/" + name).c_str());
    return clean && jackSemaphoresOf(server).empty();
}

}  // namespace nw::platform::audio::testing
