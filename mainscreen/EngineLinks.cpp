/*
 * Connects the shared hub and mixdown recorder to the main screen's delegates, and disconnects
 * them on destruction.
 */
#include "mainscreen/EngineLinks.h"

#include "sequencer/audio/AudioMixdownRecorder.h"
#include "sequencer/hub/SequenceManager.h"

namespace nw::mainscreen {

EngineLinks::Sources EngineLinks::sharedSources() {
    // Returning lambdas puts off the sharedManager() and sharedRecorder() calls until
    // enginesDidStart() runs them.
    return {[]() -> sequencer::SequenceManager& { return sequencer::SequenceManager::sharedManager(); },
            []() -> sequencer::AudioMixdownRecorder& { return sequencer::AudioMixdownRecorder::sharedRecorder(); }};
}

EngineLinks::EngineLinks(Delegates delegates, Sources sources)
    : delegates_(std::move(delegates)), sources_(std::move(sources)) {}

EngineLinks::~EngineLinks() {
    if (recorder_ != nullptr && recorder_->delegate() == delegates_.recorder) recorder_->setDelegate(nullptr);
    if (hub_ != nullptr && hub_->delegate() == delegates_.hub) hub_->setDelegate(nullptr);
}

void EngineLinks::enginesDidStart() {
    if (enginesStarted()) return;
    recorder_ = &sources_.recorder();
    recorder_->setAudioDirectoryPath(delegates_.audioDirectory);
    recorder_->setDelegate(delegates_.recorder);
    // hub_ is what enginesStarted() tests, so setting it after the recorder's setup means
    // "started" also implies a recorder with its folder and delegate.
    hub_ = &sources_.hub();
    hub_->setDelegate(delegates_.hub);
}

}  // namespace nw::mainscreen
