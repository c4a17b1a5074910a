/*
 * Holds outgoing MIDI messages until an accelerometer sample arrives, then sends them with a
 * velocity taken from the motion. Each update computes the velocity first and empties the queue
 * second; the queue calls midiQueue back per message, which passes it on to sendMidiMessage. While
 * monitoring is stopped, messages wait unless dequeueAllMidiMessages is called directly.
 */
#include "sequencer/audio/MidiSender.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace nw::sequencer {

MidiSender::MidiSender() {
    queue_.setDelegate(this);
    startMonitoringMotion();
}

MidiSender::~MidiSender() {
    stopMonitoringMotion();
    // An update already running finishes before the queue goes.
    if (motionQueue_ && !motionQueue_->isCurrent()) motionQueue_->sync([] {});
}

MidiSender& MidiSender::sharedInstance(const std::function<std::unique_ptr<MidiSender>()>& make) {
    static std::mutex mutex;
    static MidiSender* instance = nullptr;  // lives for the whole run
    std::lock_guard lock(mutex);
    // Only the first caller's factory runs; later calls ignore theirs. The lock is held meanwhile,
    // so a factory must not ask for the instance itself.
    if (instance == nullptr) instance = make().release();
    return *instance;
}

MidiSender& MidiSender::midiSender() {
    return sharedInstance([] { return std::make_unique<MidiSender>(); });
}

bool MidiSender::prepareToSendMidiMessage(const std::uint8_t* bytes, std::uint16_t length, std::int32_t options) {
    return queue_.enqueueMidiMessage(bytes, length, options) != 0;
}

void MidiSender::startMonitoringMotion() {
    if (motionManager_.isAccelerometerActive()) return;
    if (!motionQueue_) motionQueue_ = dispatch::makeSerialQueue("MidiSender.motion");
    motionManager_.setAccelerometerUpdateInterval(kUpdateInterval);
    motionManager_.startAccelerometerUpdates(motionQueue_,
                                             [this](const platform::motion::Acceleration& a) { motionDidUpdateWithData(a); });
}

void MidiSender::stopMonitoringMotion() { motionManager_.stopAccelerometerUpdates(); }

void MidiSender::motionDidUpdateWithData(const platform::motion::Acceleration& a) {
    // Keeps the last five strengths, about 25 ms of motion, so a tap felt just before its note
    // still counts.
    for (int i = 4; i > 0; --i) velocityStack_[i] = velocityStack_[i - 1];
    const float dx = static_cast<float>(previous_.x - a.x);
    const float dy = static_cast<float>(previous_.y - a.y);
    const float dz = static_cast<float>(previous_.z - a.z);
    velocityStack_[0] = std::sqrt(dx * dx + dy * dy + dz * dz);
    const float peak = *std::max_element(std::begin(velocityStack_), std::end(velocityStack_));
    const float shaped =
        static_cast<float>(((1.0 / (std::exp(-15.0 * peak - static_cast<double>(0.1f)) + 1.0)) - 0.5) * 2.0 * 1.2);
    // Runs from 5 at peak 0 up to 120; a peak of 0.1 shapes to 0.797 and gives 79. NaN fails both
    // comparisons and becomes 127.
    const double v = std::trunc(100.0 * static_cast<double>(shaped));
    latestVelocity_ = v >= 0 && v <= 126 ? static_cast<std::uint8_t>(v) : 127;
    const double k = static_cast<double>(0.1f);
    // A slow average, updated after the difference is taken: a held tilt fades out and sudden
    // change stands out.
    previous_.x = k * a.x + (1 - k) * previous_.x;
    previous_.y = k * a.y + (1 - k) * previous_.y;
    previous_.z = k * a.z + (1 - k) * previous_.z;
    dequeueAllMidiMessages();
}

void MidiSender::midiQueue(MidiQueue&, std::uint8_t* bytes, std::uint16_t length, std::int32_t options) {
    if (length == 3 && (bytes[0] & 0xF0) == 0x90 && (options & 1) == 0) bytes[2] = latestVelocity_;
    sendMidiMessage(bytes, length, options);
}

}  // namespace nw::sequencer
