#include "sequencer/audio/MidiSender.h"

namespace nw::sequencer {

MidiSender& MidiSender::sharedInstance(const std::function<std::unique_ptr<MidiSender>()>& make) {
    static std::mutex mutex;
    static MidiSender* instance = nullptr;  // lives for the whole run
    std::lock_guard lock(mutex);
    if (instance == nullptr) instance = make().release();
    return *instance;
}

MidiSender& MidiSender::midiSender() {
    return sharedInstance([] { return std::make_unique<MidiSender>(); });
}

bool MidiSender::prepareToSendMidiMessage(const std::uint8_t* bytes, std::uint16_t length, std::int32_t options) {
    std::lock_guard lock(mutex_);
    if (length == 0 || queuedBytes_ + length > kQueueBytes) return false;
    queue_.push_back({std::vector<std::uint8_t>(bytes, bytes + length), options});
    queuedBytes_ += length;
    return true;
}

void MidiSender::drainQueue() {
    std::vector<Queued> batch;
    {
        std::lock_guard lock(mutex_);
        batch.swap(queue_);
        queuedBytes_ = 0;
    }
    for (const Queued& q : batch) {
        sendMidiMessage(q.bytes.data(), static_cast<std::uint16_t>(q.bytes.size()), q.options);
    }
}

}  // namespace nw::sequencer
