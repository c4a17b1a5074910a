// ExternalInstrumentManager: the 16 hosted-instrument slots (mixer inputs 1 to
// 16), connection of LV2 units to them, the MIDI the engine's drain routes to
// them with the notes each holds, the host blocks they read, and the stash
// that reconnects every unit after one stopped answering.
//
// LV2 has no remote-control events, no inter-app connection property and no
// peer URL: the three notifications below are never posted (their names stay
// for the main screen), an in-process instance never disconnects (so
// onDisconnectedExternalInstrument is never called), and
// appSwitchToExternalInstrumentOnTGSlot() does nothing.
//
// Threads:
// - Discovery (RemoteAU.h): any thread.
// - All slot work runs on the manager's serial queue. The synchronous calls
//   (setEnableExternalInstrumentOnTGSlot, remoteAUOnTGSlot,
//   isExternalInstrumentConnected, stashCurrentSetup) wait for it and must not
//   be called from it; recallStashedSetup() waits for each connection, so it
//   runs on the main queue, never on the manager's.
// - setMIDIMessageFromRenderThread(): the render thread only (one producer);
//   it writes a fixed-size record into a preallocated ring and wakes the
//   queue, which sends the records in order.
// - Completions of connections and sends run on the manager's queue.
// - setGraph(), setSampleRate(), the host blocks and setSendCompletion(): the
//   engine's set-up, before its graph starts.
#pragma once

#include <semaphore.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "model/RingBuf.h"
#include "platform/audio/AudioGraph.h"
#include "platform/dispatch/Dispatch.h"
#include "sequencer/audio/HostTimeBlocks.h"
#include "sequencer/audio/InstrumentInfo.h"

struct LilvWorldImpl;

namespace nw::sequencer {

inline constexpr const char* kExternalInstrumentTriggerPlayStop = "ExternalInstrumentManagerNotification_TriggerPlayStop";
inline constexpr const char* kExternalInstrumentTriggerToggleRecord =
    "kExternalInstrumentManagerNotification_TriggerToggleRecord";
inline constexpr const char* kExternalInstrumentTriggerRewind = "kExternalInstrumentManagerNotification_TriggerRewind";

class ExternalInstrumentManager {
public:
    static constexpr int kSlotCount = 16;
    static constexpr std::uint32_t kRenderSendRecords = 1024;
    static constexpr double kReleaseWaitSeconds = 0.5;

    using ConnectCompletion = std::function<void(bool)>;
    using SendCompletionBlock = std::function<void(std::int32_t status, std::shared_ptr<const RemoteAU>)>;
    // The render thread's sends report through this plain function (manager's queue).
    using SendCompletion = void (*)(void* context, std::int32_t status, const RemoteAU* unit);

    // The process's manager (never destroyed). Linux hosts LV2 on every
    // system version, so it always exists.
    static ExternalInstrumentManager* sharedInstance();

    ExternalInstrumentManager();
    virtual ~ExternalInstrumentManager();
    ExternalInstrumentManager(const ExternalInstrumentManager&) = delete;
    ExternalInstrumentManager& operator=(const ExternalInstrumentManager&) = delete;

    // ---- set-up ----
    void setGraph(platform::audio::AudioGraph* graph) { graph_ = graph; }
    // The engine that owns the graph goes away (graph stopped): every slot is
    // emptied and disabled without the release wait, and the graph forgotten.
    void releaseGraph(platform::audio::AudioGraph* graph);
    platform::audio::AudioGraph* graph() const { return graph_; }
    void setMixerNode(std::int32_t node) { mixerNode_ = node; }
    std::int32_t mixerNode() const { return mixerNode_; }
    // The rate units are instantiated at and the usual cycle length.
    void setSampleRate(double rate, std::uint32_t nominalFrames);
    void setIsHostPlaying(std::function<bool()> b) { blocks_.isHostPlaying = std::move(b); }
    void setIsHostRecording(std::function<bool()> b) { blocks_.isHostRecording = std::move(b); }
    void setCurrentHostTempo(std::function<double()> b) { blocks_.currentHostTempo = std::move(b); }
    void setCurrentHostBeat(std::function<double()> b) { blocks_.currentHostBeat = std::move(b); }
    void setCurrentHostTimeSignature(std::function<void(float*, std::uint32_t*)> b) {
        blocks_.currentHostTimeSignature = std::move(b);
    }
    void setOnDisconnectedExternalInstrument(std::function<void(int)> b) { onDisconnected_ = std::move(b); }
    const HostTimeBlocks& hostBlocks() const { return blocks_; }
    void setSendCompletion(SendCompletion completion, void* context);

    // ---- slots ----
    void addRemoteUnit(std::shared_ptr<const RemoteAU> unit, int slot, ConnectCompletion completion);
    // Caller's thread (the manager's queue).
    void removeRemoteUnitOnTGSlot(int slot);
    void setMIDIMessageWithStatus(std::uint8_t status, std::uint8_t data1, std::uint8_t data2, int slot,
                                  SendCompletionBlock completion = {});
    // Render thread. False when the ring is full (the message is dropped and
    // counted). Virtual so that tests of the engine's drain can stand in.
    virtual bool setMIDIMessageFromRenderThread(std::uint8_t status, std::uint8_t data1, std::uint8_t data2, int slot,
                                        bool complete);
    std::uint64_t renderSendsDropped() const { return renderDropped_.load(std::memory_order_relaxed); }
    void setEnableExternalInstrumentOnTGSlot(int slot, bool enable);
    bool isEnableExternalInstrumentOnTGSlot(int slot) const;
    std::shared_ptr<const RemoteAU> remoteAUOnTGSlot(int slot);
    bool isExternalInstrumentConnected();
    void appSwitchToExternalInstrumentOnTGSlot(int slot) { (void)slot; }
    void purgeAllExternalInstrumentsWithCompletion(ConnectCompletion completion);
    void stashCurrentSetup();
    void recallStashedSetup();

    dispatch::Queue& queue() { return *queue_; }
    // Tests: the slot's unit, its held-note count, and how many distinct units are hosted.
    std::shared_ptr<Lv2Instrument> unitOnTGSlot(int slot);
    std::uint64_t noteOnCount(int slot, int channel, int key);
    int hostedUnitCount();
    // Offline drivers (tests, the mixdown tool), between cycles: sends what
    // the render thread has queued now, on the queue, and waits.
    void drainRenderSendsNow() {
        queue_->sync([this] { drainRenderSends(); });
    }

private:
    struct RenderSend {
        std::uint8_t status = 0, data1 = 0, data2 = 0;  // status 0: none
        std::uint8_t slot = 0;
        bool complete = false;
    };
    bool connect(const std::shared_ptr<const RemoteAU>& unit, int slot);
    std::int32_t sendOnQueue(std::uint8_t status, std::uint8_t data1, std::uint8_t data2, int slot);
    void releaseHeldNotes(InstrumentInfo& info);
    void drainRenderSends();
    void wakeLoop();
    bool ensureWorld();

    InstrumentInfo instrumentInfo_[kSlotCount];
    std::shared_ptr<dispatch::Queue> queue_;
    std::shared_ptr<const RemoteAU> stashedRemoteAU_[kSlotCount];
    std::int32_t mixerNode_ = 0;
    platform::audio::AudioGraph* graph_ = nullptr;
    HostTimeBlocks blocks_;
    std::function<void(int)> onDisconnected_;
    mutable std::mutex enableMutex_;

    double sampleRate_ = 44100;
    std::uint32_t nominalFrames_ = 256;
    LilvWorldImpl* world_ = nullptr;  // the manager's queue
    std::unique_ptr<UridMap> urids_;

    SendCompletion sendCompletion_ = nullptr;
    void* sendCompletionContext_ = nullptr;
    model::RingBuf<RenderSend> renderSends_{kRenderSendRecords};
    std::atomic<std::uint64_t> renderDropped_{0};
    sem_t wake_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> drainQueued_{false};
    std::thread wakeThread_;
};

}  // namespace nw::sequencer
