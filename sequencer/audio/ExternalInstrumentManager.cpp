/*
 * Runs hosted LV2 instruments in 16 slots, with slot, graph and MIDI work funnelled onto one
 * serial queue so that slot state needs no lock there. The exception is the enable flag, which is
 * also read off the queue under its own mutex. Connecting empties the slot, then either shares an
 * instance another slot already hosts or creates one and wires it to a mixer input. MIDI from
 * ordinary callers is queued directly, while the render thread pushes into a ring and posts a
 * semaphore that a helper thread turns into a queued drain. Both paths end in the same send step,
 * which counts held notes so that they can be released later.
 */
#include "sequencer/audio/ExternalInstrumentManager.h"

#include <lilv/lilv.h>

#include <chrono>
#include <optional>
#include <semaphore>

#include "platform/audio/MusicDeviceNodes.h"
#include "platform/clock/Clock.h"

namespace nw::sequencer {

ExternalInstrumentManager* ExternalInstrumentManager::sharedInstance() {
    static ExternalInstrumentManager* manager = new ExternalInstrumentManager();  // lives for the process
    return manager;
}

ExternalInstrumentManager::ExternalInstrumentManager()
    : queue_(dispatch::makeSerialQueue("com.noteweave.ExternalInstrumentManagerQueue")),
      urids_(std::make_unique<UridMap>()) {
    sem_init(&wake_, 0, 0);
    wakeThread_ = std::thread([this] { wakeLoop(); });
}

// The order matters. The flag is set before the post so that the helper thread sees it on waking,
// and the join ends the queueing of new drains. The flag also cuts short a release wait still
// running on the queue. The slots drop their instances before the world those came from is freed.
ExternalInstrumentManager::~ExternalInstrumentManager() {
    stopping_.store(true, std::memory_order_release);
    sem_post(&wake_);
    wakeThread_.join();
    releaseGraph(graph_);
    queue_->sync([this] {
        if (world_) lilv_world_free(world_);
        world_ = nullptr;
    });
    sem_destroy(&wake_);
}

void ExternalInstrumentManager::releaseGraph(platform::audio::AudioGraph* graph) {
    queue_->sync([this, graph] {
        // A graph that is no longer the current one is ignored, so a late call from an old engine
        // cannot empty slots that a newer one uses.
        if (graph != graph_) return;
        for (InstrumentInfo& info : instrumentInfo_) {
            if (info._remoteUnit && graph_ && graph_->mixer().nodes().remove(info._remoteNode)) {
                graph_->mixer().nodes().updateAndWait();
            }
            // Resetting the whole struct also writes _enable, which other threads read under this
            // mutex.
            std::lock_guard lock(enableMutex_);
            info = InstrumentInfo{};
        }
        graph_ = nullptr;
    });
}

void ExternalInstrumentManager::setSampleRate(double rate, std::uint32_t nominalFrames) {
    sampleRate_ = rate;
    nominalFrames_ = nominalFrames;
}

void ExternalInstrumentManager::setSendCompletion(SendCompletion completion, void* context) {
    sendCompletionContext_ = context;
    sendCompletion_ = completion;
}

// The world is built on the first connection that needs it, because loading all installed bundles
// is slow. Call it on the queue only, since nothing else guards world_.
bool ExternalInstrumentManager::ensureWorld() {
    if (world_) return true;
    world_ = lilv_world_new();
    if (world_) lilv_world_load_all(world_);
    return world_ != nullptr;
}

// ---- connection ----

void ExternalInstrumentManager::addRemoteUnit(std::shared_ptr<const RemoteAU> unit, int slot,
                                              ConnectCompletion completion) {
    // Bad arguments are answered at once on the caller's thread; other requests are answered from
    // the queue.
    if (slot < 0 || slot >= kSlotCount || !unit) {
        if (completion) completion(false);
        return;
    }
    queue_->async([this, unit = std::move(unit), slot, completion = std::move(completion)] {
        // The old unit goes first, which can hold the queue for the release wait. If connect()
        // then fails, the slot stays empty rather than going back to the old unit.
        removeRemoteUnitOnTGSlot(slot);
        const bool ok = connect(unit, slot);
        if (completion) completion(ok);
    });
}

bool ExternalInstrumentManager::connect(const std::shared_ptr<const RemoteAU>& unit, int slot) {
    InstrumentInfo& info = instrumentInfo_[slot];
    for (auto& row : info._noteOnCount) row.fill(0);
    // One plugin in several slots means one instance. The second slot copies the first one's node
    // and unit, adds nothing to the graph and sounds through the first slot's mixer input. Held
    // notes are still counted per slot.
    for (int j = 0; j < kSlotCount; ++j) {
        const InstrumentInfo& other = instrumentInfo_[j];
        if (j != slot && other._remoteAU && other._remoteAU->isSameUnit(*unit)) {
            info._remoteNode = other._remoteNode;
            info._remoteUnit = other._remoteUnit;
            info._remoteAU = other._remoteAU;
            info._canSendMIDI = other._canSendMIDI;
            return true;
        }
    }
    if (graph_ == nullptr || !ensureWorld()) return false;
    LilvNode* uri = lilv_new_uri(world_, unit->_comp.c_str());
    const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world_), uri);
    lilv_node_free(uri);
    if (plugin == nullptr) return false;
    std::string why;
    std::shared_ptr<Lv2Instrument> instance =
        Lv2Instrument::create(world_, plugin, sampleRate_, nominalFrames_, *urids_, &blocks_, &why);
    if (!instance) return false;
    instance->activate();  // not yet reachable from the render thread
    platform::audio::MusicDeviceNodes& nodes = graph_->mixer().nodes();
    const auto node = nodes.add(&Lv2Instrument::render, instance.get(), instance);
    // Slot numbers are shifted by one, so slot 0 feeds mixer input 1 and slot 15 input 16. On
    // failure the node is taken out again and the slot fields are left unset.
    if (!nodes.connect(node, static_cast<std::uint32_t>(slot + 1))) {
        nodes.remove(node);
        return false;
    }
    nodes.update();
    info._remoteUnit = std::move(instance);
    info._remoteNode = node;
    info._remoteAU = unit;
    info._canSendMIDI = info._remoteUnit->canReceiveMIDI();
    return true;
}

// Sends one note-off per counted note-on, so a key struck twice gets two. The counts reach zero
// even if a send fails. The slot must hold a unit.
void ExternalInstrumentManager::releaseHeldNotes(InstrumentInfo& info) {
    for (int ch = 0; ch < 16; ++ch) {
        for (int key = 0; key < 128; ++key) {
            for (std::uint64_t& n = info._noteOnCount[ch][key]; n > 0; --n) {
                info._remoteUnit->send(static_cast<std::uint8_t>(0x80 | ch), static_cast<std::uint8_t>(key), 0);
            }
        }
    }
}

void ExternalInstrumentManager::removeRemoteUnitOnTGSlot(int slot) {
    if (slot < 0 || slot >= kSlotCount || !instrumentInfo_[slot]._remoteAU) return;
    InstrumentInfo& info = instrumentInfo_[slot];
    releaseHeldNotes(info);
    // Let the releases sound out.
    platform::Clock& clock = platform::clock();
    // This blocks the queue for up to 0.5 s, and sends queued meanwhile wait behind it. Shutdown
    // ends it early.
    const double deadline = clock.now() + kReleaseWaitSeconds;
    while (clock.now() < deadline && !stopping_.load(std::memory_order_acquire)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Another occupied slot with the same node means the instance must live on, and only this slot
    // lets go of it.
    int sharer = -1;
    for (int j = 0; j < kSlotCount && sharer < 0; ++j) {
        if (j != slot && instrumentInfo_[j]._remoteAU && instrumentInfo_[j]._remoteNode == info._remoteNode) sharer = j;
    }
    // The local reference keeps the instance alive while the slot is cleared and the graph
    // changes. Dropping it before updateAndWait() returns could free a unit that a render cycle is
    // still running.
    std::shared_ptr<Lv2Instrument> unit = std::move(info._remoteUnit);
    const auto node = info._remoteNode;
    info._remoteUnit.reset();
    info._remoteAU.reset();
    info._remoteNode = 0;
    info._canSendMIDI = false;
    if (graph_ == nullptr) return;
    platform::audio::MusicDeviceNodes& nodes = graph_->mixer().nodes();
    if (sharer >= 0) {
        // The node stays for the other slot, on that slot's own input, so
        // this one's input is free for the next unit.
        nodes.connect(node, static_cast<std::uint32_t>(sharer + 1));
        nodes.update();
        return;
    }
    nodes.remove(node);
    nodes.updateAndWait();
    unit.reset();  // no cycle reaches it now: deactivated and freed here
}

// ---- sending ----

void ExternalInstrumentManager::setMIDIMessageWithStatus(std::uint8_t status, std::uint8_t data1, std::uint8_t data2,
                                                         int slot, SendCompletionBlock completion) {
    if (slot < 0 || slot >= kSlotCount) return;
    queue_->async([=, this, completion = std::move(completion)] {
        const InstrumentInfo& info = instrumentInfo_[slot];
        if (!info._remoteAU || !info._canSendMIDI) return;  // stale or empty: dropped, no completion
        const std::int32_t r = sendOnQueue(status, data1, data2, slot);
        if (completion) completion(r, info._remoteAU);
    });
}

// Both send paths meet here, on the queue, after checking that the slot is occupied and accepts
// MIDI.
std::int32_t ExternalInstrumentManager::sendOnQueue(std::uint8_t status, std::uint8_t data1, std::uint8_t data2,
                                                    int slot) {
    InstrumentInfo& info = instrumentInfo_[slot];
    const int ch = status & 0x0F;
    // Held notes are released when the channel changes. After 0x90 with key 60, a message with
    // status 0x91 first sends 0x80 for key 60, then goes out itself.
    if (static_cast<std::uint64_t>(ch) != info._lastTxChannel) {
        releaseHeldNotes(info);
        info._lastTxChannel = static_cast<std::uint64_t>(ch);
    }
    const std::int32_t r = info._remoteUnit->send(status, data1, data2);
    // An inactive unit closes the slot to MIDI until the next connection. A full ring (-1) leaves
    // the slot open, but the message is not counted because the unit never got it.
    if (r == kUnitNotInitialized) {
        info._canSendMIDI = false;
    } else if (r == 0) {
        std::uint64_t& count = info._noteOnCount[ch][data1 & 0x7F];
        const std::uint8_t kind = status & 0xF0;
        // A note-on with velocity 0 is a note-off in MIDI, so it falls through to the decrement.
        // The count > 0 test keeps a stray note-off from wrapping the unsigned counter.
        if (kind == 0x90 && data2 > 0) {
            ++count;
        } else if ((kind == 0x80 || kind == 0x90) && count > 0) {
            --count;
        }
    }
    return r;
}

bool ExternalInstrumentManager::setMIDIMessageFromRenderThread(std::uint8_t status, std::uint8_t data1,
                                                               std::uint8_t data2, int slot, bool complete) {
    // Refusing status bytes below 0x80 also keeps 0 out of the ring, where the drain reads it as
    // "empty".
    if (slot < 0 || slot >= kSlotCount || status < 0x80) return false;
    if (!renderSends_.push(RenderSend{status, data1, data2, static_cast<std::uint8_t>(slot), complete})) {
        renderDropped_.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    sem_post(&wake_);  // neither locks nor allocates
    return true;
}

void ExternalInstrumentManager::wakeLoop() {
    for (;;) {
        // sem_wait() can return early when a signal interrupts it, so it is retried.
        while (sem_wait(&wake_) != 0) {
        }
        if (stopping_.load(std::memory_order_acquire)) return;
        // Many posts collapse into one queued drain: while the flag is set, the ring's new records
        // will be taken by the drain already waiting.
        if (drainQueued_.exchange(true, std::memory_order_acq_rel)) continue;
        queue_->async([this] {
            // The flag is cleared before the ring is read. Cleared afterwards, a record pushed
            // just after the last pop could find the flag still set and stay unsent until another
            // message came.
            drainQueued_.store(false, std::memory_order_release);
            drainRenderSends();
        });
    }
}

void ExternalInstrumentManager::drainRenderSends() {
    for (RenderSend m = renderSends_.pop(); m.status != 0; m = renderSends_.pop()) {
        const InstrumentInfo& info = instrumentInfo_[m.slot];
        // Records for a slot emptied since they were pushed are dropped without a completion.
        if (!info._remoteAU || !info._canSendMIDI) continue;
        const std::int32_t r = sendOnQueue(m.status, m.data1, m.data2, m.slot);
        if (m.complete && sendCompletion_) sendCompletion_(sendCompletionContext_, r, info._remoteAU.get());
    }
}

// ---- enabling, queries, stash ----

void ExternalInstrumentManager::setEnableExternalInstrumentOnTGSlot(int slot, bool enable) {
    if (slot < 0 || slot >= kSlotCount) return;
    queue_->sync([&] {
        {
            // The lock covers the flag alone. Holding it through the removal below would make
            // readers wait out the release time too.
            std::lock_guard lock(enableMutex_);
            instrumentInfo_[slot]._enable = enable;
        }
        if (!enable) removeRemoteUnitOnTGSlot(slot);
    });
}

bool ExternalInstrumentManager::isEnableExternalInstrumentOnTGSlot(int slot) const {
    if (slot < 0 || slot >= kSlotCount) return false;
    // Reading under the mutex instead of on the queue means this does not wait behind a slow
    // connection or removal.
    std::lock_guard lock(enableMutex_);
    return instrumentInfo_[slot]._enable;
}

std::shared_ptr<const RemoteAU> ExternalInstrumentManager::remoteAUOnTGSlot(int slot) {
    if (slot < 0 || slot >= kSlotCount) return nullptr;
    std::shared_ptr<const RemoteAU> au;
    queue_->sync([&] { au = instrumentInfo_[slot]._remoteAU; });
    return au;
}

bool ExternalInstrumentManager::isExternalInstrumentConnected() {
    bool any = false;
    queue_->sync([&] {
        for (const InstrumentInfo& info : instrumentInfo_) any = any || info._remoteAU != nullptr;
    });
    return any;
}

void ExternalInstrumentManager::purgeAllExternalInstrumentsWithCompletion(ConnectCompletion completion) {
    queue_->async([this, completion = std::move(completion)] {
        for (int s = 0; s < kSlotCount; ++s) {
            removeRemoteUnitOnTGSlot(s);
            // Taken after the removal, for the same reason as in
            // setEnableExternalInstrumentOnTGSlot(). Each occupied slot has its own release wait,
            // so 16 of them can take 8 s.
            std::lock_guard lock(enableMutex_);
            instrumentInfo_[s]._enable = false;
        }
        if (completion) completion(true);
    });
}

void ExternalInstrumentManager::stashCurrentSetup() {
    queue_->sync([this] {
        // Keeps the descriptions, not the running instances; recalling goes through a full
        // connection. Empty slots are stashed as null.
        for (int s = 0; s < kSlotCount; ++s) stashedRemoteAU_[s] = instrumentInfo_[s]._remoteAU;
    });
}

void ExternalInstrumentManager::recallStashedSetup() {
    for (int s = 0; s < kSlotCount; ++s) {
        std::shared_ptr<const RemoteAU> stashed;
        // The move empties the stash, so a second recall without a new stash disables the slots.
        queue_->sync([&] { stashed = std::move(stashedRemoteAU_[s]); });
        if (!stashed) {
            setEnableExternalInstrumentOnTGSlot(s, false);
            continue;
        }
        std::binary_semaphore done(0);
        // The completion refers to a semaphore on this stack frame, which is sound because
        // acquire() does not return before the completion has run.
        addRemoteUnit(stashed, s, [&done](bool) { done.release(); });
        done.acquire();
        setEnableExternalInstrumentOnTGSlot(s, true);
    }
}

// ---- tests ----

std::shared_ptr<Lv2Instrument> ExternalInstrumentManager::unitOnTGSlot(int slot) {
    std::shared_ptr<Lv2Instrument> unit;
    if (slot >= 0 && slot < kSlotCount) queue_->sync([&] { unit = instrumentInfo_[slot]._remoteUnit; });
    return unit;
}

std::uint64_t ExternalInstrumentManager::noteOnCount(int slot, int channel, int key) {
    std::uint64_t n = 0;
    queue_->sync([&] { n = instrumentInfo_[slot & 15]._noteOnCount[channel & 15][key & 127]; });
    return n;
}

int ExternalInstrumentManager::hostedUnitCount() {
    int count = 0;
    queue_->sync([&] {
        for (int s = 0; s < kSlotCount; ++s) {
            if (!instrumentInfo_[s]._remoteUnit) continue;
            bool seen = false;
            // Slots that share an instance count once: the same unit in slots 2 and 5 is counted
            // at 2 and skipped at 5.
            for (int j = 0; j < s; ++j) seen = seen || instrumentInfo_[j]._remoteUnit == instrumentInfo_[s]._remoteUnit;
            if (!seen) ++count;
        }
    });
    return count;
}

}  // namespace nw::sequencer
