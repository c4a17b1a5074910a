// The file-form bouncer in a child process whose memory is limited: what
// operator new may still hand out, and (outside AddressSanitizer, whose
// shadow memory an address-space limit leaves no room for and whose own
// operator new aborts when memory runs out) its address space raised only
// that much above what it holds, as `ulimit -v` does. A forked child keeps
// the heap its parent had freed, so the address-space limit alone would not
// bite at once. Every limit ends with 0 or a status, never a crash, and a
// refusal leaves no output file.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <new>
#include <string>

#include "Arrangio/styleconv/BounceObject.h"
#include "Arrangio/styleconv/EngineSinks.h"
#include "Arrangio/styleconv/bouncer/StyleBounceMap.h"
#include "RenderRig.h"
#include "platform/testing/Process.h"

#if defined(__SANITIZE_ADDRESS__)
#define NW_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NW_UNDER_ASAN 1
#endif
#endif

using render_test::Rig;
namespace fs = std::filesystem;
namespace sc = Arrangio::styleconv;

// This file replaces the global allocation functions: its deletes free what
// its news took from malloc.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
// Bytes operator new may still hand out; negative: no limit.
std::atomic<long long> gNewBudget{-1};
}  // namespace

void* operator new(std::size_t n) {
    if (gNewBudget.load(std::memory_order_relaxed) >= 0 &&
        gNewBudget.fetch_sub(static_cast<long long>(n), std::memory_order_relaxed) < static_cast<long long>(n))
        throw std::bad_alloc();
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return ::operator new(n); }
// The no-throw forms go through the same budget (and the same malloc, so
// every form's delete matches every form's new).
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return ::operator new(n);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t& tag) noexcept { return ::operator new(n, tag); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

// The address space the process holds now (bytes).
long long heldAddressSpace() {
    std::ifstream status("/proc/self/status");
    std::string key;
    long long kb = 0;
    while (status >> key)
        if (key == "VmSize:" && status >> kb) return kb * 1024;
    return -1;
}

struct ChildOutcome {
    bool exited = false;  // ended by _exit, not by a signal
    sc::Result status = 0;
};

// Bounces in a child whose memory is limited to `headroom` bytes beyond
// what it holds.
ChildOutcome bounceLimited(const std::string& style, const std::string& out, const std::string& map,
                           long long headroom) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        // The caller's part is done before the limit: only the bounce runs
        // under it, and nothing may escape it.
        sc::CStyleBounceMap bouncer;
        bouncer.setOutInitSetup(false);
        bouncer.setOutAllCC(true);
#ifndef NW_UNDER_ASAN
        const rlim_t held = rlim_t(heldAddressSpace());
        const rlimit limit{held + rlim_t(headroom), held + rlim_t(headroom)};
        ::setrlimit(RLIMIT_AS, &limit);
#endif
        gNewBudget = headroom;
        const sc::Result r = bouncer.execute2(style.c_str(), out.c_str(), map.c_str());
        const ssize_t written = ::write(fds[1], &r, sizeof r);
        ::_exit(written == sizeof r ? 0 : 3);
    }
    ::close(fds[1]);
    ChildOutcome outcome;
    int wstatus = 0;
    const bool read = ::read(fds[0], &outcome.status, sizeof outcome.status) == sizeof outcome.status;
    ::close(fds[0]);
    if (pid > 0 && ::waitpid(pid, &wstatus, 0) == pid)
        outcome.exited = read && WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0;
    return outcome;
}

}  // namespace

TEST(BouncerMemoryLimit, EveryLimitEndsWithAStatusAndNoPartialFile) {
    NW_REQUIRE_PYTHON("mido");
    ASSERT_GT(heldAddressSpace(), 0);
    Rig rig;
    const std::string style = rig.write(rig.fixtureStyle("M_ext"), "M_ext.sty");
    const fs::path dir = fs::path(style).parent_path();
    const std::string map = (dir / "limit.map").string(), out = (dir / "limit.mid").string();
    const std::string text = rig.map(480, {{0, 0}, {6, 2}, {24, 4}}, {{5, 0, -1, 0}, {7, 19, 11, 1920}});
    std::ofstream(map, std::ios::binary) << text;
    std::lock_guard lock(sc::bounce::renderMutex());
    int refused = 0, rendered = 0;
    for (long long headroom : {0LL, 4096LL, 65536LL, 1LL << 20, 4LL << 20, 1LL << 30}) {
        SCOPED_TRACE(headroom);
        fs::remove(out);
        const ChildOutcome o = bounceLimited(style, out, map, headroom);
        ASSERT_TRUE(o.exited) << "the child crashed";
        EXPECT_TRUE(o.status == 0 || sc::failed(o.status)) << std::hex << o.status;
        if (o.status == 0) {
            EXPECT_TRUE(fs::exists(out));
            ++rendered;
        } else {
            EXPECT_FALSE(fs::exists(out)) << std::hex << o.status;
            ++refused;
        }
    }
    EXPECT_GT(refused, 0) << "no limit was tight enough to refuse";
    EXPECT_GT(rendered, 0) << "no limit was loose enough to render";
}
