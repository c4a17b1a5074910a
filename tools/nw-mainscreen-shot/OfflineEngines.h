// The app's engines on the offline driver, for nw-mainscreen-shot: the
// shared audio engine (the app's tone generator over the build's wave
// table, the app's MIDI port as its output) and the shared sequencer hub,
// made as the launch makes them, and the render loop: cycle after cycle, the
// manual clock moved by each cycle's time and the main queue drained, so the
// screen timer, the hub's reports and the mixdown recorder's check run as
// they would live. Main thread only; the mixdown writer runs on its own.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace nw::platform {
class ManualClock;
namespace audio {
class OfflineDriver;
}
}  // namespace nw::platform
namespace nw::sequencer {
class MultiChannelAUPlayer;
class SequenceManager;
class AudioMixdownRecorder;
}  // namespace nw::sequencer

namespace nw::tools::shot {

class OfflineEngines {
public:
    // Makes the shared engine and hub, neither started (the launch's steps
    // 2 and 3 up to the screen's engine links). `clock` is the process's
    // installed clock and outlives this object.
    explicit OfflineEngines(platform::ManualClock& clock);
    ~OfflineEngines();
    OfflineEngines(const OfflineEngines&) = delete;
    OfflineEngines& operator=(const OfflineEngines&) = delete;

    sequencer::MultiChannelAUPlayer& engine() const;
    sequencer::SequenceManager& hub() const;
    sequencer::AudioMixdownRecorder& recorder() const;

    // The hub's MIDI timer, and with it the audio graph, starts (the end of step 3).
    void startMidiTimer();

    // Renders `seconds` of cycles, at least `steps`; before each of the
    // first `steps` cycles calls `step` with the cycle's number (it answers
    // empty, or why it failed). With `record`, the shared mixdown recorder
    // records from before the first step to the end, and `*take` names its
    // file in the recorder's folder. Empty on success, else one line naming
    // the file and the reason (no take is left then).
    std::string run(double seconds, long steps, const std::function<std::string(long)>& step, bool record,
                    std::filesystem::path* take);

    // One cycle's time.
    double cycleSeconds() const;

private:
    bool renderOneCycle();
    platform::ManualClock& clock_;
    std::shared_ptr<platform::audio::OfflineDriver> driver_;
};

}  // namespace nw::tools::shot
