// One hosted LV2 instance: its features (URID map and unmap, options, bounded
// block length), its ports and their buffers, the MIDI ring from the manager's
// queue, and the render function the mixer pulls it through.
//
// Which thread may call what:
// - create(), activate(), deactivate(), destruction, send(): the manager's
//   queue (one producer of the ring). Activation and deactivation happen only
//   while no cycle runs the instance (the manager takes the node out of the
//   published table first, or has not put it in yet).
// - render(): the render thread. Everything it touches is preallocated: the
//   ring's messages become MIDI events at frame 0 in order, then the host's
//   time:Position (when the unit reads it and a block is set), then run().
#pragma once

#include <lilv/lilv.h>
#include <lv2/atom/forge.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/RingBuf.h"
#include "platform/audio/AudioGraph.h"
#include "sequencer/audio/HostTimeBlocks.h"

namespace nw::sequencer {

// The platform status of a send to a unit that is not initialised.
inline constexpr std::int32_t kUnitNotInitialized = -10867;

// URIDs for every instance of one manager. Any thread but the render thread
// (a unit maps its URIs while instantiated).
class UridMap {
public:
    UridMap();
    LV2_URID map(const char* uri);
    const char* unmap(LV2_URID id);
    LV2_URID_Map* mapFeature() { return &map_; }
    LV2_URID_Unmap* unmapFeature() { return &unmap_; }

private:
    std::mutex mutex_;
    std::unordered_map<std::string, LV2_URID> ids_;
    std::vector<std::unique_ptr<std::string>> uris_;  // index id - 1
    LV2_URID_Map map_;
    LV2_URID_Unmap unmap_;
};

class Lv2Instrument {
public:
    static constexpr std::uint32_t kRingMessages = 512;
    static constexpr std::uint32_t kSequenceBytes = 16384;

    // Null, with the reason in `why`, when the plugin needs a feature we do
    // not give, has no audio output, has a required port of a kind we do not
    // host or fails to instantiate.
    static std::unique_ptr<Lv2Instrument> create(LilvWorld* world, const LilvPlugin* plugin, double sampleRate,
                                                 std::uint32_t nominalFrames, UridMap& urids,
                                                 const HostTimeBlocks* blocks, std::string* why);
    ~Lv2Instrument();
    Lv2Instrument(const Lv2Instrument&) = delete;
    Lv2Instrument& operator=(const Lv2Instrument&) = delete;

    void activate();
    void deactivate();
    bool isActive() const { return active_.load(std::memory_order_acquire); }
    // The unit has a MIDI event input.
    bool canReceiveMIDI() const { return midiPort_ >= 0; }
    bool readsTimePosition() const { return readsTime_; }
    // Manager's queue: 0, kUnitNotInitialized while not active, or -1 when
    // the ring is full (the message is dropped and counted).
    std::int32_t send(std::uint8_t status, std::uint8_t data1, std::uint8_t data2);
    std::uint64_t droppedMessages() const { return dropped_.load(std::memory_order_relaxed); }
    // Control outputs as the last cycle left them (tests read the test unit's reports).
    float controlOutput(const std::string& symbol) const;

    static int render(void* self, const platform::audio::AudioTimeStamp& time, std::uint32_t frames,
                      const float** left, const float** right);

private:
    struct Message {
        std::uint8_t status = 0, data1 = 0, data2 = 0;  // status 0: none
    };
    struct Urids {
        LV2_URID atomSequence, atomChunk, atomFloat, atomDouble, atomInt, atomLong, atomObject, midiEvent;
        LV2_URID timePosition, timeBpm, timeBeat, timeBeatsPerBar, timeBeatUnit, timeSpeed;
        LV2_URID sampleRate, minBlock, maxBlock, nominalBlock, sequenceSize;
    };
    Lv2Instrument(UridMap& urids, const HostTimeBlocks* blocks);
    void renderCycle(std::uint32_t frames);
    void writeInput();
    void writePosition();

    UridMap& uridMap_;
    const HostTimeBlocks* blocks_;
    Urids u_{};
    LilvInstance* instance_ = nullptr;
    std::atomic<bool> active_{false};
    float sampleRateOption_ = 0;
    std::int32_t minBlock_ = 1, maxBlock_ = static_cast<std::int32_t>(platform::audio::kMaxCycleFrames);
    std::int32_t nominalBlock_ = 256, sequenceSize_ = static_cast<std::int32_t>(kSequenceBytes);
    LV2_Options_Option options_[6] = {};
    LV2_Feature mapFeature_{}, unmapFeature_{}, optionsFeature_{}, boundedFeature_{};
    const LV2_Feature* features_[5] = {};

    std::vector<std::vector<float>> audioBuffers_;  // one per audio or CV port
    std::vector<float*> audioOutputs_;
    std::vector<float> controls_;                   // one per port (control ports use theirs)
    std::vector<std::pair<std::string, std::uint32_t>> controlOutputs_;
    struct AtomBuffer {
        std::unique_ptr<std::uint64_t[]> data;  // 8-byte aligned
        bool input = false;
    };
    std::vector<AtomBuffer> atomBuffers_;
    std::int32_t midiPort_ = -1;  // index into atomBuffers_
    bool readsTime_ = false;
    LV2_Atom_Forge forge_{};
    model::RingBuf<Message> ring_{kRingMessages};
    std::atomic<std::uint64_t> dropped_{0};
};

}  // namespace nw::sequencer
