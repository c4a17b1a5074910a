// The stack's only way to the operating system: threads (first-in-first-out
// real-time priority where the process may have it), mutexes, named counting
// semaphores, the blocking record queue, the 2 ms timer thread, the clock and
// the interface list with hardware addresses.
//
// Time: stackNow and stackNowMs read the injectable clock of platform/clock, so
// tests drive every deadline by hand and a wall-clock step changes nothing.
// Sleeps stay real. stackWallClock reads platform/clock's wall clock (sender
// reports only), which tests set by hand too.
//
// The interface list comes from one source (getifaddrs by default) that tests
// replace with stackSetInterfaceSource. All functions: any thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace nw::rtpmidi {

struct StackThread;
struct StackMutex;
struct StackSem;

using StackThreadEntry = void (*)(void* arg);

std::int32_t stackThreadCreate(StackThread** out, StackThreadEntry entry, void* arg, std::int32_t priority,
                               std::size_t stackSize, const char* name);
std::int32_t stackThreadJoin(StackThread* thread);
[[noreturn]] void stackThreadExit();
// True once a thread had to fall back to normal scheduling (logged once).
bool stackRealTimeRefused();

std::int32_t stackMutexCreate(StackMutex** out);
std::int32_t stackMutexDestroy(StackMutex* m);
std::int32_t stackMutexLock(StackMutex* m);
std::int32_t stackMutexUnlock(StackMutex* m);

StackSem* stackNamedSemaphore(unsigned initialCount);
std::int32_t stackSemCreate(StackSem** out);
std::int32_t stackSemWait(StackSem* s);
std::int32_t stackSemPost(StackSem* s);
std::int32_t stackSemClose(StackSem* s);
// Names tried by stackNamedSemaphore so far (tests check none is left behind).
std::uint32_t stackSemaphoreNamesTried(char names[][16], std::uint32_t capacity);

// A queued record begins with this link.
struct StackQueueLink {
    StackQueueLink* next = nullptr;
};
struct StackQueue;
std::int32_t stackQueueCreate(StackQueue** out);
std::int32_t stackQueueDestroy(StackQueue* q);
std::int32_t stackQueuePush(StackQueue* q, StackQueueLink* record);
std::int32_t stackQueuePop(StackQueue* q, StackQueueLink** out);

using StackTick = void (*)();
std::int32_t stackTimerStart(StackTick tick);
std::int32_t stackTimerResume();
std::int32_t stackTimerPause();
std::int32_t stackTimerStop();
// Ticks the timer thread has finished since the process started. Tests that
// step the manual clock wait on it: once it has moved by two after a step, a
// whole tick has seen the new time.
std::uint64_t stackTimerTicks();

// The injectable clock as seconds and microseconds since its origin.
void stackNow(std::uint32_t* seconds, std::uint32_t* microseconds);
std::uint32_t stackNowMs();
// The wall clock (Unix time), for the NTP timestamp of sender reports.
void stackWallClock(std::uint32_t* seconds, std::uint32_t* microseconds);
void stackSleepMs(std::uint32_t ms);

// One entry of the interface list: an address of family 4 or 6, or (family 0)
// the interface's hardware address.
struct StackInterface {
    char name[16] = {};
    bool up = false, loopback = false, broadcast = false, multicast = false, pointToPoint = false;
    std::int32_t family = 0;
    std::uint8_t address[16] = {};
    std::uint8_t netmask[16] = {};
    std::uint32_t scope = 0;
    std::uint8_t hardware[6] = {};
};
// Fills up to `capacity` entries in the system's order; the count, or -1.
using StackInterfaceSource = std::int32_t (*)(StackInterface* out, std::int32_t capacity);
void stackSetInterfaceSource(StackInterfaceSource source);  // nullptr: the system's list
std::int32_t stackInterfaces(StackInterface* out, std::int32_t capacity);
inline constexpr std::int32_t kStackMaxInterfaces = 64;

std::int32_t stackHardwareAddress(std::uint8_t out[6]);

}  // namespace nw::rtpmidi
