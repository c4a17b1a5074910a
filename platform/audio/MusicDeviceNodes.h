// Music-device nodes: sound sources the mixer pulls through a render function
// their owner gives (a hosted instrument), each connected to one mixer input.
// A node renders 32-bit float audio; its first output feeds the left channel
// and its second the right (a mono node feeds both); any further outputs are
// not mixed. The float enters the 8.24 mix at unity: 1.0 is full scale,
// saturating, NaN silent.
//
// Which thread may call what:
// - add(), connect(), remove(), update(), reclaim(): control threads (the
//   hosted-instrument manager's queue, the main thread), serialised by a lock
//   the render thread never takes. Changes take effect at update(), which
//   publishes an immutable table of connected nodes.
// - pull(), beginCycle(), endCycle(): the render thread (the mixer's cycle).
//   It reads the published table without a lock; a table it let go of, and
//   the owners it keeps alive, are freed on a control thread once no cycle
//   can still reach them.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/AudioGraph.h"

namespace nw::platform::audio {

// Render thread. Renders `frames` frames and points `left` and `right` at the
// node's first two outputs (the same buffer for a mono node); gives 0.
using MusicDeviceRender = int (*)(void* context, const AudioTimeStamp& time, std::uint32_t frames,
                                  const float** left, const float** right);

// 8.24 of a hosted node's float: x * 2^24 truncated, saturating, NaN 0.
Sample824 hostedFloatTo824(float x);

class MusicDeviceNodes {
public:
    using NodeID = std::int32_t;
    static constexpr std::uint32_t kBusCount = Mixer::kMaxInputs;

    MusicDeviceNodes() = default;
    ~MusicDeviceNodes();
    MusicDeviceNodes(const MusicDeviceNodes&) = delete;
    MusicDeviceNodes& operator=(const MusicDeviceNodes&) = delete;

    // Control thread. `owner` keeps the render function's context alive until
    // the render thread can no longer reach it. Gives the node's id (> 0).
    NodeID add(MusicDeviceRender render, void* context, std::shared_ptr<void> owner);
    // Control thread. Connects the node's output to mixer input `bus`; false
    // for an unknown node, a bus out of range or a bus another node feeds.
    bool connect(NodeID node, std::uint32_t bus);
    bool remove(NodeID node);
    bool contains(NodeID node) const;
    // Control thread. Publishes the connected nodes to the render thread.
    void update();
    // Control thread. Frees the tables (and owners) no cycle can reach now;
    // gives how many are still held by a running cycle.
    std::size_t reclaim();
    // Control thread. update() and then waits (yielding) until the cycle that
    // might still use an earlier table has ended: once this returns, no
    // render function of a node removed before it runs again.
    void updateAndWait();

    // Render thread, within one mixer cycle.
    void beginCycle();
    void endCycle();
    // Adds the node on `bus` into `io`'s 8.24 buffers; false when none feeds it.
    bool pull(std::uint32_t bus, const AudioTimeStamp& time, std::uint32_t frames, AudioBufferList& io) const;

private:
    struct Entry {
        MusicDeviceRender render = nullptr;
        void* context = nullptr;
    };
    struct Table {
        Entry bus[kBusCount];
        std::vector<std::shared_ptr<void>> owners;
    };
    struct Node {
        MusicDeviceRender render = nullptr;
        void* context = nullptr;
        std::shared_ptr<void> owner;
        std::int32_t bus = -1;
    };
    struct Retired {
        Table* table;
        std::uint64_t cycle;
    };

    mutable std::mutex mutex_;  // control threads only
    std::map<NodeID, Node> nodes_;
    NodeID nextID_ = 1;
    std::vector<Retired> retired_;

    std::atomic<Table*> published_{nullptr};
    std::atomic<bool> inCycle_{false};
    std::atomic<std::uint64_t> cyclesEnded_{0};
    const Table* current_ = nullptr;  // render thread, between beginCycle() and endCycle()
};

}  // namespace nw::platform::audio
