// MidiSender: the process-wide queue of the on-screen keyboards and the piano
// roll. Notes wait in a MidiQueue until the next accelerometer update (every
// 0.005 s, on the sender's motion queue), which releases them in order; a
// 3-byte note-on without option bit 0 leaves with the velocity shaped from
// the latest motion (5 for a device at rest).
//
// Threads: prepareToSendMidiMessage() on the main thread (the queue's one
// producer); updates, dequeueAllMidiMessages() and the sendMidiMessage() hook
// on the motion queue (the consumer).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/motion/MotionManager.h"
#include "sequencer/audio/MidiQueue.h"

namespace nw::sequencer {

class MidiSender : public MidiQueueDelegate {
public:
    static constexpr std::uint16_t kQueueBytes = 8192;
    static constexpr double kUpdateInterval = 0.005;

    // Starts motion monitoring.
    MidiSender();
    ~MidiSender() override;
    MidiSender(const MidiSender&) = delete;
    MidiSender& operator=(const MidiSender&) = delete;

    // The one sender, created on first use (of the class first asked for).
    static MidiSender& midiSender();

    // NO when the message has 128 bytes or more or does not fit.
    bool prepareToSendMidiMessage(const std::uint8_t* bytes, std::uint16_t length, std::int32_t options);
    // Called for each message as it leaves the queue; the base does nothing.
    virtual void sendMidiMessage(const std::uint8_t*, std::uint16_t, std::int32_t /*options*/) {}

    void startMonitoringMotion();
    void stopMonitoringMotion();
    // Motion queue.
    void motionDidUpdateWithData(const platform::motion::Acceleration& a);
    void dequeueAllMidiMessages() { queue_.dequeueAllMidiMessages(); }
    void midiQueue(MidiQueue& queue, std::uint8_t* bytes, std::uint16_t length, std::int32_t options) override;

    // Motion queue: the velocity from the latest update.
    std::uint8_t latestVelocity() const { return latestVelocity_; }

protected:
    static MidiSender& sharedInstance(const std::function<std::unique_ptr<MidiSender>()>& make);

private:
    MidiQueue queue_{kQueueBytes};
    platform::motion::MotionManager motionManager_;
    std::shared_ptr<dispatch::Queue> motionQueue_;
    platform::motion::Acceleration previous_;
    std::uint8_t latestVelocity_ = 0;
    float velocityStack_[5] = {};
};

}  // namespace nw::sequencer
