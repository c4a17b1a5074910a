/*
 * Passes sound sources from control threads to the render thread without a lock on the render
 * side. Edits touch only the guarded node map; update() builds a fresh table from it, swaps that
 * in and retires the old one. A cycle picks up one table in beginCycle(), pulls from it and lets
 * go in endCycle(), and reclaim() uses the cycle count to tell which retired tables can be
 * deleted.
 */
#include "platform/audio/MusicDeviceNodes.h"

#include <cmath>
#include <thread>

namespace nw::platform::audio {

Sample824 hostedFloatTo824(float x) {
    // NaN fails both comparisons below and would reach the cast, which is undefined for it.
    // Otherwise 0.5 gives 8388608 and 1.5 stops at 16777216.
    if (std::isnan(x)) return 0;
    const double v = static_cast<double>(x) * kFullScale824;
    if (v >= kFullScale824) return kFullScale824;
    if (v <= -kFullScale824) return -kFullScale824;
    return static_cast<Sample824>(v);
}

MusicDeviceNodes::~MusicDeviceNodes() {
    // The mixer that pulls this is being destroyed with it: no cycle runs.
    delete published_.load();
    for (const Retired& r : retired_) delete r.table;
}

MusicDeviceNodes::NodeID MusicDeviceNodes::add(MusicDeviceRender render, void* context, std::shared_ptr<void> owner) {
    std::lock_guard lock(mutex_);
    const NodeID id = nextID_++;
    nodes_[id] = Node{render, context, std::move(owner), -1};
    return id;
}

bool MusicDeviceNodes::connect(NodeID node, std::uint32_t bus) {
    std::lock_guard lock(mutex_);
    auto it = nodes_.find(node);
    if (it == nodes_.end() || bus >= kBusCount) return false;
    for (const auto& [id, n] : nodes_) {
        // The node itself is skipped, so connecting it again to its own bus succeeds.
        if (id != node && n.bus == static_cast<std::int32_t>(bus)) return false;
    }
    it->second.bus = static_cast<std::int32_t>(bus);
    return true;
}

bool MusicDeviceNodes::remove(NodeID node) {
    std::lock_guard lock(mutex_);
    // The published table still has the render function and a share of the owner, so the node can
    // be pulled until update() replaces that table.
    return nodes_.erase(node) > 0;
}

bool MusicDeviceNodes::contains(NodeID node) const {
    std::lock_guard lock(mutex_);
    return nodes_.count(node) > 0;
}

void MusicDeviceNodes::update() {
    std::lock_guard lock(mutex_);
    auto next = std::make_unique<Table>();
    for (const auto& [id, n] : nodes_) {
        if (n.bus < 0) continue;
        next->bus[n.bus] = Entry{n.render, n.context};
        next->owners.push_back(n.owner);
    }
    Table* old = published_.exchange(next.release(), std::memory_order_seq_cst);
    // Read after the exchange: a cycle that ends later than this count may
    // still hold `old`; one that starts later sees the new table.
    if (old != nullptr) retired_.push_back({old, cyclesEnded_.load(std::memory_order_seq_cst)});
}

std::size_t MusicDeviceNodes::reclaim() {
    std::vector<Table*> freeable;
    std::size_t held = 0;
    {
        std::lock_guard lock(mutex_);
        const bool cycleRunning = inCycle_.load(std::memory_order_seq_cst);
        const std::uint64_t ended = cyclesEnded_.load(std::memory_order_seq_cst);
        for (auto it = retired_.begin(); it != retired_.end();) {
            // A table retired at count 7 during a cycle is kept until the count reaches 8. After
            // that it can go even if another cycle runs, because that one loaded a newer table.
            if (!cycleRunning || ended != it->cycle) {
                freeable.push_back(it->table);
                it = retired_.erase(it);
            } else {
                ++it;
                ++held;
            }
        }
    }
    for (Table* t : freeable) delete t;  // owners may be heavy: freed outside the lock
    return held;
}

// Calling this from inside a cycle would never return, as the wait needs that cycle to end.
void MusicDeviceNodes::updateAndWait() {
    update();
    while (reclaim() > 0) std::this_thread::yield();
}

void MusicDeviceNodes::beginCycle() {
    // The flag goes up before the table is loaded; the other way round, reclaim() could see no
    // cycle and delete the table just picked up.
    inCycle_.store(true, std::memory_order_seq_cst);
    current_ = published_.load(std::memory_order_seq_cst);
}

void MusicDeviceNodes::endCycle() {
    current_ = nullptr;
    // Counted only after the last use of the table, because a higher count lets reclaim() delete
    // it.
    cyclesEnded_.fetch_add(1, std::memory_order_seq_cst);
    inCycle_.store(false, std::memory_order_seq_cst);
}

bool MusicDeviceNodes::pull(std::uint32_t bus, const AudioTimeStamp& time, std::uint32_t frames,
                            AudioBufferList& io) const {
    if (current_ == nullptr || bus >= kBusCount) return false;
    const Entry& e = current_->bus[bus];
    if (e.render == nullptr) return false;
    const float* left = nullptr;
    const float* right = nullptr;
    if (e.render(e.context, time, frames, &left, &right) != 0 || left == nullptr) return true;
    if (right == nullptr) right = left;
    for (std::uint32_t i = 0; i < frames; ++i) {
        io.buffers[0][i] = hostedFloatTo824(left[i]);
        io.buffers[1][i] = hostedFloatTo824(right[i]);
    }
    return true;
}

}  // namespace nw::platform::audio
