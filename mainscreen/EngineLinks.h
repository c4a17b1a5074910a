// The main screen's links to the engines. The screen is made before the
// engines (the launch builds it first, and the shared hub, audio engine and
// mixdown recorder take their dependencies on first use), so nothing here
// reaches them until enginesDidStart(), which the launch calls once the
// engines run and before the MIDI timer starts: then the mixdown recorder
// gets its audio folder and delegate, and the hub its delegate. The four
// host callbacks of hosted instruments are handed over by the launch, not
// here. Main thread only.
#pragma once

#include <filesystem>
#include <functional>

namespace nw::sequencer {
class SequenceManager;
class SequenceManagerDelegate;
class AudioMixdownRecorder;
class AudioMixdownRecorderDelegate;
}  // namespace nw::sequencer

namespace nw::mainscreen {

class EngineLinks {
public:
    struct Delegates {
        sequencer::SequenceManagerDelegate* hub = nullptr;             // not owned
        sequencer::AudioMixdownRecorderDelegate* recorder = nullptr;  // not owned
        std::filesystem::path audioDirectory;  // where mixdowns go: the documents folder
    };
    // Where the shared instances come from; the app keeps the defaults.
    struct Sources {
        std::function<sequencer::SequenceManager&()> hub;
        std::function<sequencer::AudioMixdownRecorder&()> recorder;
    };
    static Sources sharedSources();

    explicit EngineLinks(Delegates delegates, Sources sources = sharedSources());
    // Clears the delegates it set, where they are still its own; touches
    // nothing when the engines never started.
    ~EngineLinks();
    EngineLinks(const EngineLinks&) = delete;
    EngineLinks& operator=(const EngineLinks&) = delete;

    // Once; a second call changes nothing.
    void enginesDidStart();
    bool enginesStarted() const { return hub_ != nullptr; }
    // Null until the engines started.
    sequencer::SequenceManager* hub() const { return hub_; }
    sequencer::AudioMixdownRecorder* recorder() const { return recorder_; }

private:
    Delegates delegates_;
    Sources sources_;
    sequencer::SequenceManager* hub_ = nullptr;
    sequencer::AudioMixdownRecorder* recorder_ = nullptr;
};

}  // namespace nw::mainscreen
