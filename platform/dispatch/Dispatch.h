// Dispatch queues and timers: the main queue (drained by the app's event loop,
// or explicitly by tests), serial queues, global queues by priority, delayed
// work and timers on the injectable clock, and the render thread's
// non-allocating post path to the main queue.
//
// Which thread may call what:
// - Any thread: mainQueue(), globalQueue(), makeSerialQueue(), Queue::async()
//   and after(), scheduleTimer() and the Timer calls, isMainThread(),
//   isRenderThread(), renderPostsDropped(). Queue::sync() from any thread but
//   the queue's own. None of these is for the render thread: they allocate
//   or lock.
// - The main thread (the thread that drains the main queue): drainMainQueue(),
//   runMainQueueUntil(). The event loop sets setMainQueueWakeup().
// - The render thread (the thread that holds a RenderThreadScope):
//   postFromRenderThread(), and nothing else of this layer.
// - A preview render thread (one that holds a PreviewRenderThreadScope: a
//   preview player's own graph, rendering beside the engine's): nothing of
//   this layer. It counts as a render thread for isRenderThread(), but the
//   post ring is the engine's alone; it hands results over through its own
//   atomics.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>

namespace nw::dispatch {

using Block = std::function<void()>;

enum class Priority { High, Default, Low, Background };

class Queue {
public:
    virtual ~Queue() = default;
    // Any thread. Runs the block on this queue, after the blocks queued before it.
    virtual void async(Block block) = 0;
    // Any thread but this queue's own. Runs the block on this queue and waits.
    virtual void sync(Block block) = 0;
    // Any thread. Runs the block on this queue once `delaySeconds` of the
    // injectable clock have passed.
    virtual void after(double delaySeconds, Block block) = 0;
    // True when called from a block this queue is running.
    virtual bool isCurrent() const = 0;
    virtual const std::string& label() const = 0;
};

std::shared_ptr<Queue> mainQueue();
std::shared_ptr<Queue> globalQueue(Priority priority = Priority::Default);
std::shared_ptr<Queue> makeSerialQueue(const std::string& label);

// ---- The main queue's owner (the app's event loop or a test) ----

// The thread that drains the main queue is the main thread. The first thread to
// call drainMainQueue() (or markMainThread()) becomes it.
void markMainThread();
bool isMainThread();

// Main thread only. Runs every block that is ready now (posted blocks, render
// posts, due `after` blocks and timer firings), in order; returns how many ran.
std::size_t drainMainQueue();

// Main thread only. Drains until `done` answers true or `timeoutSeconds` of
// real time pass; returns done(). Waits (without spinning) for new work.
bool runMainQueueUntil(const std::function<bool()>& done, double timeoutSeconds);

// Called from any thread whenever the main queue gets work, so an event loop
// can wake up and call drainMainQueue(). Set once by the event loop, and set
// back to nullptr before the loop goes away (once that returns, the old wakeup
// is not called again). It must not call into dispatch.
// Render posts never call it (the render thread signals nobody): an event
// loop also drains on its own regular tick to pick them up.
void setMainQueueWakeup(std::function<void()> wakeup);

// ---- Timers ----

// A one-shot or repeating timer on a queue, on the injectable clock.
// Creation, cancel and deadline moves are allowed from any thread; a firing
// whose deadline has moved meanwhile re-arms instead of firing.
class Timer {
public:
    virtual ~Timer() = default;
    // Any thread. Stops the timer; a firing already running finishes.
    virtual void cancel() = 0;
    // Any thread. Moves the next firing to `delaySeconds` from now; a repeating
    // timer keeps its interval from there.
    virtual void fireAfter(double delaySeconds) = 0;
    virtual bool isValid() const = 0;
    virtual double interval() const = 0;
};

// Starts a timer whose first firing is `interval` seconds from now; a repeating
// timer then fires every `interval` seconds (deadlines advance by the interval,
// so a late drain does not drift the schedule; firings missed entirely are
// skipped, not bunched; so is one that comes due while the callback still runs,
// which never runs beside itself). The timer stays scheduled until cancelled (or, one-shot,
// fired), whether or not the caller keeps the handle. Answers nullptr for a
// missing queue or callback. Any thread.
std::shared_ptr<Timer> scheduleTimer(const std::shared_ptr<Queue>& queue, double interval, bool repeats,
                                     std::function<void(Timer&)> fire);

// ---- The render thread ----

// The render thread is whichever thread holds the render mark now: the audio
// driver's callback holds it for each render cycle and the sequencer's tick
// holds it inside that (the marks nest on one thread). It is not a thread
// fixed for the process: when a driver changes, the new driver's callback
// thread takes the mark on its first cycle once the old one let go.
// The render post ring has one producer and the sequencer's epoch one ticker,
// so only one thread may hold the mark at a time; debug and sanitizer builds
// abort when a second thread takes it while another holds it.
// Never allocates, locks or waits.
void beginRenderThreadMark();
void endRenderThreadMark();

class RenderThreadScope {
public:
    RenderThreadScope() { beginRenderThreadMark(); }
    ~RenderThreadScope() { endRenderThreadMark(); }
    RenderThreadScope(const RenderThreadScope&) = delete;
    RenderThreadScope& operator=(const RenderThreadScope&) = delete;
};

// The preview render mark: held by a preview graph's render thread (a
// preview player's own AudioGraph on its own driver). Any number of threads
// may hold it, beside the one thread with the render mark: it does not count
// against the ring's one producer. postFromRenderThread() is refused on such a
// thread (checking builds abort; others drop the post). Nests like the render
// mark. Never allocates, locks or waits.
void beginPreviewRenderThreadMark();
void endPreviewRenderThreadMark();

class PreviewRenderThreadScope {
public:
    PreviewRenderThreadScope() { beginPreviewRenderThreadMark(); }
    ~PreviewRenderThreadScope() { endPreviewRenderThreadMark(); }
    PreviewRenderThreadScope(const PreviewRenderThreadScope&) = delete;
    PreviewRenderThreadScope& operator=(const PreviewRenderThreadScope&) = delete;
};

// Any thread: true while this thread holds the render mark or the preview render mark.
bool isRenderThread();
// Any thread: true while this thread holds the preview render mark and not the render mark.
bool isPreviewRenderThread();

// True when this build catches a second thread taking the render mark.
bool checksRenderThreadOverlap();

// ---- Render thread → main queue, without allocating or blocking ----

// Each post copies a function pointer and up to kRenderTaskPayloadBytes of
// trivially copyable arguments into a preallocated slot of a single-producer
// ring (one render thread). The main queue runs them in posting order.
inline constexpr std::size_t kRenderTaskPayloadBytes = 48;
inline constexpr std::size_t kRenderPostCapacity = 4096;

using RenderTaskFn = void (*)(void* payload);

// Render thread only, never a preview render thread (a thread without the render mark holds it for the
// post). Never allocates, locks or waits; answers false (and counts the drop)
// when the ring is full or the payload is too large.
bool postFromRenderThread(RenderTaskFn fn, const void* payload, std::size_t size);

// Render thread only. `f` is a small trivially copyable callable (a lambda
// capturing pointers and numbers).
template <class F>
bool postFromRenderThread(const F& f) {
    static_assert(std::is_trivially_copyable_v<F>, "render posts copy their callable bytewise");
    static_assert(sizeof(F) <= kRenderTaskPayloadBytes, "render post payload too large");
    return postFromRenderThread([](void* p) { (*static_cast<F*>(p))(); }, &f, sizeof(F));
}

// How many render posts were refused because the ring was full.
std::uint64_t renderPostsDropped();

}  // namespace nw::dispatch
