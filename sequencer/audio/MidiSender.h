// Stand-in until "Audio engine: graph layer, render cycle, tone-generator
// wrapper and MIDI output queues" lands and replaces this file in place.
//
// MidiSender is the process-wide queue of the on-screen keyboards and the piano
// roll. The real one drains on every accelerometer update and gives note-ons
// without option bit 0 a motion-shaped velocity; this stand-in keeps every
// velocity as given and drains when drainQueue() is called.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace nw::sequencer {

class MidiSender {
public:
    static constexpr std::size_t kQueueBytes = 8192;

    virtual ~MidiSender() = default;

    // The one sender, created on first use (of the class first asked for).
    static MidiSender& midiSender();

    // Any thread. NO when the queue has no room for the message.
    bool prepareToSendMidiMessage(const std::uint8_t* bytes, std::uint16_t length, std::int32_t options);
    // Stand-in for the accelerometer update: hands every queued message to sendMidiMessage.
    void drainQueue();

    // Called for each message as it leaves the queue; the base does nothing.
    virtual void sendMidiMessage(const std::uint8_t*, std::uint16_t, std::int32_t /*options*/) {}

protected:
    static MidiSender& sharedInstance(const std::function<std::unique_ptr<MidiSender>()>& make);

private:
    struct Queued {
        std::vector<std::uint8_t> bytes;
        std::int32_t options;
    };
    std::mutex mutex_;
    std::vector<Queued> queue_;
    std::size_t queuedBytes_ = 0;
};

}  // namespace nw::sequencer
