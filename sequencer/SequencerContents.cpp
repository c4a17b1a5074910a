// The content database the sequencer reaches, when one is set.
#include "sequencer/SequencerContents.h"

namespace nw::sequencer {

namespace {
// Holds the one shared reference behind every function here. Being a function-local static, it is
// constructed on first use, so callers during static initialisation find it ready.
std::shared_ptr<SequencerContents>& slot() {
    static std::shared_ptr<SequencerContents> contents;
    return contents;
}
}  // namespace

// The pointer is borrowed: setSequencerContents may drop the last reference to the object, so
// fetch it anew for each use. Setting null brings back the default answers.
SequencerContents* sequencerContents() { return slot().get(); }
void setSequencerContents(std::shared_ptr<SequencerContents> contents) { slot() = std::move(contents); }

// An absent file name answers 0 without asking the database.
std::int32_t contentsStyleSection(const std::optional<std::string>& fileName) {
    SequencerContents* c = sequencerContents();
    return c && fileName ? c->styleSection(*fileName) : 0;
}

std::optional<std::string> contentsStyleFilePath(const std::string& fileName) {
    SequencerContents* c = sequencerContents();
    return c ? c->styleFilePathWithFileName(fileName) : std::nullopt;
}

std::int32_t contentsExternalVoiceNumber(std::int32_t device, std::int32_t voice) {
    SequencerContents* c = sequencerContents();
    return c ? c->externalVoiceNumberOfDevice(device, voice) : 0;
}

std::int32_t contentsOctaveShift(std::int32_t device, std::int32_t voice) {
    SequencerContents* c = sequencerContents();
    return c ? c->octaveShiftForDevice(device, voice) : 0;
}

}  // namespace nw::sequencer
