/*
 * Wraps POSIX threads, mutexes, semaphores, clocks and the Linux interface list in small handles
 * and integer result codes, and builds a blocking queue and a periodic timer thread from them. A
 * queue pairs a semaphore that counts records with a mutex that guards its list. The timer thread
 * sleeps on its semaphore while paused and is steered by one atomic state. Create calls allocate a
 * handle that the matching join, destroy or close call frees, so no other thread may still be
 * using it by then.
 */
#include "midi/rtpmidi/StackPlatform.h"

#include <errno.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sched.h>
#include <semaphore.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>

#include "midi/rtpmidi/Codes.h"
#include "midi/rtpmidi/StackLog.h"
#include "platform/clock/Clock.h"
#include "platform/clock/WallClock.h"

namespace nw::rtpmidi {

platform::LogChannel& stackLog() {
    // Allocated once and never deleted, so threads still running at process exit can go on
    // logging.
    static auto* channel = new platform::LogChannel("rtpmidi");
    return *channel;
}

// ---- threads

struct StackThread {
    pthread_t thread{};
    std::int32_t priority = 0;
    StackThreadEntry entry = nullptr;
    void* arg = nullptr;
    char name[16] = {};
};

namespace {
std::atomic<bool> gRealTimeRefused{false};

void* threadMain(void* p) {
    auto* t = static_cast<StackThread*>(p);
    // With cancellation disabled, pthread_cancel cannot end the thread while it holds a lock.
    pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, nullptr);
    if (t->name[0] != 0) pthread_setname_np(pthread_self(), t->name);
    // Priority 0 leaves the scheduling as it was at creation; 1 to 99 asks for SCHED_FIFO.
    if (t->priority > 0) {
        sched_param sp{};
        sp.sched_priority = t->priority;
        const int rc = pthread_setschedparam(pthread_self(), SCHED_FIFO, &sp);
        // Without the right to real-time scheduling the stack still works, only
        // with ordinary latency: say so once and go on.
        if (rc != 0 && !gRealTimeRefused.exchange(true)) {
            stackLog().log(std::string("real-time scheduling refused (") + std::strerror(rc) +
                           "): stack threads run with normal scheduling");
        }
    }
    t->entry(t->arg);
    return nullptr;
}
}  // namespace

bool stackRealTimeRefused() { return gRealTimeRefused.load(); }

std::int32_t stackThreadCreate(StackThread** out, StackThreadEntry entry, void* arg, std::int32_t priority,
                               std::size_t stackSize, const char* name) {
    if (out == nullptr || entry == nullptr || priority < 0 || priority > 99) return kRtpInvalid;
    // The record carries the arguments into threadMain, so it must outlive this call.
    // stackThreadJoin frees it, which means each handle has to be joined exactly once.
    auto* t = new (std::nothrow) StackThread;
    if (t == nullptr) return kRtpNoResource;
    t->priority = priority;
    t->entry = entry;
    t->arg = arg;
    // Cuts the name to 15 characters and a NUL, the longest thread name Linux accepts.
    if (name != nullptr) std::snprintf(t->name, sizeof t->name, "%s", name);
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    if (stackSize != 0) {
        // pthread_attr_setstacksize rejects anything below this minimum, so smaller requests are
        // raised to it. A size of 0 keeps the system default.
        if (stackSize < static_cast<std::size_t>(PTHREAD_STACK_MIN)) stackSize = static_cast<std::size_t>(PTHREAD_STACK_MIN);
        pthread_attr_setstacksize(&attr, stackSize);
    }
    // The new thread may run before the caller's handle is written, so `entry` must not depend on
    // that handle.
    const int rc = pthread_create(&t->thread, &attr, threadMain, t);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        delete t;
        return rc == EAGAIN ? kRtpNoResource : rc == EINVAL ? kRtpInvalid : kFail;
    }
    *out = t;
    return 0;
}

std::int32_t stackThreadJoin(StackThread* t) {
    if (t == nullptr) return kRtpInvalid;
    const int rc = pthread_join(t->thread, nullptr);
    // The record goes even when the join fails; the handle is dead after this call either way.
    delete t;
    return rc == 0 ? 0 : kFail;
}

void stackThreadExit() { pthread_exit(nullptr); }

// ---- mutexes

struct StackMutex {
    pthread_mutex_t m;
};

std::int32_t stackMutexCreate(StackMutex** out) {
    if (out == nullptr) return kRtpInvalid;
    auto* m = new (std::nothrow) StackMutex;
    if (m == nullptr) return kRtpNoResource;
    // Default attributes make a mutex that is not recursive: on Linux a thread that locks it twice
    // blocks itself.
    if (pthread_mutex_init(&m->m, nullptr) != 0) {
        delete m;
        return kFail;
    }
    *out = m;
    return 0;
}
// The mutex must be unlocked, with no thread waiting for it.
std::int32_t stackMutexDestroy(StackMutex* m) {
    if (m == nullptr) return kRtpInvalid;
    pthread_mutex_destroy(&m->m);
    delete m;
    return 0;
}
std::int32_t stackMutexLock(StackMutex* m) {
    if (m == nullptr) return kRtpInvalid;
    return pthread_mutex_lock(&m->m) == 0 ? 0 : kFail;
}
std::int32_t stackMutexUnlock(StackMutex* m) {
    if (m == nullptr) return kRtpInvalid;
    pthread_mutex_unlock(&m->m);
    return 0;
}

// ---- semaphores

struct StackSem {
    sem_t* sem;
};

namespace {
std::mutex gNameMutex;
std::uint32_t gNameCounter = 0;
constexpr std::uint32_t kNameLog = 64;
// A ring of the latest 64 names. gNamesCount keeps counting, so the 65th name overwrites slot 0.
char gNamesTried[kNameLog][16];
std::uint32_t gNamesCount = 0;

std::uint32_t hash31(const std::uint8_t* b, std::size_t n, std::uint32_t h = 0) {
    for (std::size_t i = 0; i < n; ++i) {
        // Zero bytes are skipped, so they do not affect the result: 1, 0, 2 and 1, 2 both give 1 *
        // 31 + 2 = 33.
        if (b[i] != 0) h = h * 31u + b[i];
    }
    return h;
}
}  // namespace

StackSem* stackNamedSemaphore(unsigned initialCount) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        char name[16];
        {
            std::lock_guard lock(gNameMutex);
            // Seeded on first use from the time and the process id, so that processes tend to
            // start at different names. A counter that comes round to 0 is seeded again.
            if (gNameCounter == 0) {
                timeval tv{};
                gettimeofday(&tv, nullptr);
                std::uint32_t words[3] = {static_cast<std::uint32_t>(tv.tv_sec), static_cast<std::uint32_t>(tv.tv_usec),
                                          static_cast<std::uint32_t>(getpid())};
                gNameCounter = hash31(reinterpret_cast<const std::uint8_t*>(words), sizeof words);
            }
            const std::uint32_t v = gNameCounter;
            // Arithmetic is modulo 2^32. With an odd increment and a multiplier that leaves 1 when
            // divided by 4, this step runs through all 32-bit values before one repeats.
            gNameCounter = v * 48828125u + 1u;
            std::snprintf(name, sizeof name, "/RTPC.%08X", v);
            std::memcpy(gNamesTried[gNamesCount % kNameLog], name, sizeof name);
            ++gNamesCount;
        }
        // O_EXCL makes the call fail if the name exists, so a semaphore is never shared with
        // another process by accident. Any failure moves on to the next name, five tries in all.
        sem_t* s = sem_open(name, O_CREAT | O_EXCL, 0700, initialCount);
        if (s == SEM_FAILED) continue;
        sem_unlink(name);  // the handle keeps it usable; nothing is left in /dev/shm
        auto* out = new (std::nothrow) StackSem{s};
        if (out == nullptr) {
            sem_close(s);
            return nullptr;
        }
        return out;
    }
    return nullptr;
}

std::uint32_t stackSemaphoreNamesTried(char names[][16], std::uint32_t capacity) {
    std::lock_guard lock(gNameMutex);
    const std::uint32_t n = gNamesCount < kNameLog ? gNamesCount : kNameLog;
    // Copies in slot order, which is not order of age once the ring has wrapped.
    for (std::uint32_t i = 0; i < n && i < capacity; ++i) std::memcpy(names[i], gNamesTried[i], 16);
    return n < capacity ? n : capacity;
}

std::int32_t stackSemCreate(StackSem** out) {
    if (out == nullptr) return kRtpInvalid;
    // The count starts at 1, so the first wait passes without a post.
    StackSem* s = stackNamedSemaphore(1);
    if (s == nullptr) return kRtpNoResource;
    *out = s;
    return 0;
}
std::int32_t stackSemWait(StackSem* s) {
    if (s == nullptr) return kRtpInvalid;
    while (sem_wait(s->sem) != 0) {
        // A signal handler can interrupt the wait; waiting again keeps that from looking like a
        // post.
        if (errno != EINTR) return kFail;
    }
    return 0;
}
std::int32_t stackSemPost(StackSem* s) {
    if (s == nullptr) return kRtpInvalid;
    return sem_post(s->sem) == 0 ? 0 : kFail;
}
std::int32_t stackSemClose(StackSem* s) {
    if (s == nullptr) return kRtpInvalid;
    sem_close(s->sem);
    delete s;
    return 0;
}

// ---- queue

struct StackQueue {
    // Counts the records in the list, starting at 0, so a pop blocks until something has been
    // pushed. The mutex guards head and tail, which are both null when the list is empty.
    StackSem* sem = nullptr;
    StackMutex* mutex = nullptr;
    StackQueueLink* head = nullptr;
    StackQueueLink* tail = nullptr;
};

std::int32_t stackQueueCreate(StackQueue** out) {
    if (out == nullptr) return kRtpInvalid;
    auto* q = new (std::nothrow) StackQueue;
    if (q == nullptr) return kRtpNoResource;
    q->sem = stackNamedSemaphore(0);
    if (q->sem == nullptr || stackMutexCreate(&q->mutex) != 0) {
        // The mutex is only tried once the semaphore exists, so the semaphore is all there can be
        // to undo.
        if (q->sem != nullptr) stackSemClose(q->sem);
        delete q;
        return kRtpNoResource;
    }
    *out = q;
    return 0;
}
// Records still in the list are not freed; they belong to whoever pushed them.
std::int32_t stackQueueDestroy(StackQueue* q) {
    if (q == nullptr) return kRtpInvalid;
    stackMutexDestroy(q->mutex);
    stackSemClose(q->sem);
    delete q;
    return 0;
}
std::int32_t stackQueuePush(StackQueue* q, StackQueueLink* r) {
    if (q == nullptr || r == nullptr) return kRtpInvalid;
    // The link is part of the caller's record, so a push allocates nothing. The record must stay
    // alive, and must not be pushed again, until it has been popped.
    r->next = nullptr;
    if (stackMutexLock(q->mutex) != 0) return kFail;
    if (q->tail != nullptr) {
        q->tail->next = r;
    } else {
        q->head = r;
    }
    q->tail = r;
    stackMutexUnlock(q->mutex);
    // Posted after the record is linked and the mutex released, so a woken consumer finds it
    // there.
    return stackSemPost(q->sem);
}
std::int32_t stackQueuePop(StackQueue* q, StackQueueLink** out) {
    if (q == nullptr || out == nullptr) return kRtpInvalid;
    if (stackSemWait(q->sem) != 0) return kFail;
    if (stackMutexLock(q->mutex) != 0) {
        // Returns the count just taken; otherwise the record would stay in the list with no count
        // to wake a later pop.
        stackSemPost(q->sem);
        return kFail;
    }
    StackQueueLink* r = q->head;
    // An empty list still gives 0 with a null `*out`, so callers have to test the pointer as well.
    if (r != nullptr) {
        q->head = r->next;
        // Without this the next push would link its record behind the one just removed, and head
        // would stay null.
        if (q->head == nullptr) q->tail = nullptr;
        r->next = nullptr;
    }
    stackMutexUnlock(q->mutex);
    *out = r;
    return 0;
}

// ---- timer thread

namespace {
struct TimerState {
    std::atomic<int> state{0};  // 0 paused, 1 running, 2 stopping
    StackTick tick = nullptr;
    StackSem* sem = nullptr;
    StackThread* thread = nullptr;
    std::atomic<std::uint64_t> ticks{0};  // ticks run since the process started
};
TimerState gTimer;

void timerThread(void*) {
    while (gTimer.state.load() != 2) {
        // Posts left over from earlier resumes and pauses only cause an extra turn of the outer
        // loop, since the state decides what happens.
        stackSemWait(gTimer.sem);
        while (gTimer.state.load() == 1) {
            // The period is this sleep plus the time the tick takes, so the tick count is no
            // measure of elapsed time.
            stackSleepMs(2);
            // Checked again because a pause or stop may have come during the sleep. Pausing does
            // not wait for a tick in progress; only the join in stackTimerStop does.
            if (gTimer.state.load() == 1) {
                gTimer.tick();
                gTimer.ticks.fetch_add(1);
            }
        }
    }
}
}  // namespace

std::int32_t stackTimerStart(StackTick tick) {
    if (tick == nullptr) return kRtpInvalid;
    // The semaphore pointer doubles as the "started" mark for all the timer calls.
    if (gTimer.sem != nullptr) return kRtpExists;
    gTimer.state = 0;
    // State and tick are set before the thread exists, as it reads them from its first turn. It
    // starts paused and ticks only after stackTimerResume.
    gTimer.tick = tick;
    const std::int32_t rc = stackSemCreate(&gTimer.sem);
    if (rc != 0) return rc;
    const std::int32_t trc = stackThreadCreate(&gTimer.thread, timerThread, nullptr, 10, 0, "rtp-timer");
    if (trc != 0) {
        stackSemClose(gTimer.sem);
        // Cleared so that a later start is not refused with kRtpExists.
        gTimer.sem = nullptr;
        gTimer.tick = nullptr;
        return trc;
    }
    return 0;
}
std::uint64_t stackTimerTicks() { return gTimer.ticks.load(); }

std::int32_t stackTimerResume() {
    if (gTimer.sem == nullptr) return kRtpNotOpen;
    gTimer.state = 1;
    return stackSemPost(gTimer.sem);
}
std::int32_t stackTimerPause() {
    if (gTimer.sem == nullptr) return kRtpNotOpen;
    gTimer.state = 0;
    return stackSemPost(gTimer.sem);
}
std::int32_t stackTimerStop() {
    if (gTimer.sem == nullptr) return kRtpNotOpen;
    // The state has to change before the post, or the thread could wake, see the old state and
    // wait again while the join hangs. The semaphore is closed only after the join because the
    // thread uses it to the end. Must not be called from the tick itself.
    gTimer.state = 2;
    stackSemPost(gTimer.sem);
    stackThreadJoin(gTimer.thread);
    stackSemClose(gTimer.sem);
    gTimer.sem = nullptr;
    gTimer.thread = nullptr;
    gTimer.tick = nullptr;
    gTimer.state = 0;
    return 0;
}

// ---- time

void stackNow(std::uint32_t* seconds, std::uint32_t* microseconds) {
    const double t = platform::clock().now();
    // Adding 0.5 rounds to the nearest microsecond, so 1.234567 s held as a slightly smaller
    // double still gives 1 and 234567.
    const auto us = static_cast<std::uint64_t>(t * 1e6 + 0.5);
    if (seconds != nullptr) *seconds = static_cast<std::uint32_t>(us / 1000000u);
    if (microseconds != nullptr) *microseconds = static_cast<std::uint32_t>(us % 1000000u);
}

std::uint32_t stackNowMs() {
    std::uint32_t s = 0, us = 0;
    stackNow(&s, &us);
    // Wraps modulo 2^32, about every 49.7 days, so two values should be compared by their
    // difference.
    return s * 1000u + us / 1000u;
}

void stackWallClock(std::uint32_t* seconds, std::uint32_t* microseconds) {
    const double t = platform::wallClock().secondsSince1970();
    // Times at or before 1970 become 0, since converting a negative double to an unsigned type is
    // undefined.
    const auto us = t > 0 ? static_cast<std::uint64_t>(t * 1e6) : 0u;
    if (seconds != nullptr) *seconds = static_cast<std::uint32_t>(us / 1000000u);
    if (microseconds != nullptr) *microseconds = static_cast<std::uint32_t>(us % 1000000u);
}

void stackSleepMs(std::uint32_t ms) {
    // tv_nsec must stay below one second, hence the split: 1500 ms becomes 1 s and 500000000 ns.
    // After a signal the loop sleeps only for what remains.
    timespec req{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    timespec rem{};
    while (nanosleep(&req, &rem) != 0 && errno == EINTR) req = rem;
}

// ---- interfaces

namespace {
std::atomic<StackInterfaceSource> gInterfaceSource{nullptr};

std::int32_t systemInterfaces(StackInterface* out, std::int32_t capacity) {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return -1;
    std::int32_t n = 0;
    // getifaddrs lists one entry per address, so an interface can fill several slots. Entries
    // beyond `capacity` are dropped without an error.
    for (ifaddrs* a = list; a != nullptr && n < capacity; a = a->ifa_next) {
        if (a->ifa_addr == nullptr) continue;
        // Zeroed so that a missing netmask reads as zeros and an IPv4 address leaves the last 12
        // bytes 0.
        StackInterface e{};
        std::snprintf(e.name, sizeof e.name, "%s", a->ifa_name);
        e.up = (a->ifa_flags & IFF_UP) != 0;
        e.loopback = (a->ifa_flags & IFF_LOOPBACK) != 0;
        e.broadcast = (a->ifa_flags & IFF_BROADCAST) != 0;
        e.multicast = (a->ifa_flags & IFF_MULTICAST) != 0;
        e.pointToPoint = (a->ifa_flags & IFF_POINTOPOINT) != 0;
        const int fam = a->ifa_addr->sa_family;
        if (fam == AF_INET) {
            e.family = 4;
            std::memcpy(e.address, &reinterpret_cast<sockaddr_in*>(a->ifa_addr)->sin_addr, 4);
            if (a->ifa_netmask != nullptr)
                std::memcpy(e.netmask, &reinterpret_cast<sockaddr_in*>(a->ifa_netmask)->sin_addr, 4);
        } else if (fam == AF_INET6) {
            e.family = 6;
            auto* s6 = reinterpret_cast<sockaddr_in6*>(a->ifa_addr);
            std::memcpy(e.address, &s6->sin6_addr, 16);
            e.scope = s6->sin6_scope_id;
            if (a->ifa_netmask != nullptr)
                std::memcpy(e.netmask, &reinterpret_cast<sockaddr_in6*>(a->ifa_netmask)->sin6_addr, 16);
        } else if (fam == AF_PACKET) {
            // Linux lists the link-layer address as an AF_PACKET entry.
            auto* ll = reinterpret_cast<sockaddr_ll*>(a->ifa_addr);
            // Only six-byte link-layer addresses are kept; an entry skipped here takes no slot.
            if (ll->sll_halen != 6) continue;
            e.family = 0;
            std::memcpy(e.hardware, ll->sll_addr, 6);
        } else {
            continue;
        }
        out[n++] = e;
    }
    freeifaddrs(list);
    return n;
}
}  // namespace

void stackSetInterfaceSource(StackInterfaceSource source) { gInterfaceSource.store(source); }

std::int32_t stackInterfaces(StackInterface* out, std::int32_t capacity) {
    if (out == nullptr || capacity <= 0) return kRtpInvalid;
    // Loaded once, so the null test and the call use the same source even if it is replaced
    // meanwhile.
    StackInterfaceSource s = gInterfaceSource.load();
    return s != nullptr ? s(out, capacity) : systemInterfaces(out, capacity);
}

std::int32_t stackHardwareAddress(std::uint8_t out[6]) {
    if (out == nullptr) return kRtpInvalid;
    StackInterface list[kStackMaxInterfaces];
    const std::int32_t n = stackInterfaces(list, kStackMaxInterfaces);
    // A listing that failed with a negative count skips the loop and ends in kFail.
    for (std::int32_t i = 0; i < n; ++i) {
        const StackInterface& e = list[i];
        // Takes the first link-layer entry (family 0) that can broadcast and multicast, passing
        // over loopback and point-to-point links. `out` is written only when one with a nonzero
        // address is found.
        if (e.family != 0 || !e.broadcast || !e.multicast || e.loopback || e.pointToPoint) continue;
        bool zero = true;
        for (std::uint8_t b : e.hardware) zero = zero && b == 0;
        if (zero) continue;
        std::memcpy(out, e.hardware, 6);
        return 0;
    }
    return kFail;
}

}  // namespace nw::rtpmidi
