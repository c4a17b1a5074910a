// SequencerContents: what the sequencer asks of the content database (style
// sections, style file paths, external voice numbers and octave shifts). With
// none set, the answers are those for a missing content manager: section 0,
// no path, voice numbers 0, octave shift 0.
//
// Threads: main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace nw::sequencer {

class SequencerContents {
public:
    virtual ~SequencerContents() = default;
    // The framework section number of a phrase's style file, by file name.
    virtual std::int32_t styleSection(const std::string& fileName) = 0;
    virtual std::optional<std::string> styleFilePathWithFileName(const std::string& fileName) = 0;
    virtual std::int32_t externalVoiceNumberOfDevice(std::int32_t device, std::int32_t voice) = 0;
    virtual std::int32_t octaveShiftForDevice(std::int32_t device, std::int32_t voice) = 0;
};

// The content database in use, or null.
SequencerContents* sequencerContents();
void setSequencerContents(std::shared_ptr<SequencerContents> contents);

// The four calls through whatever is set, with the missing-manager answers.
std::int32_t contentsStyleSection(const std::optional<std::string>& fileName);
std::optional<std::string> contentsStyleFilePath(const std::string& fileName);
std::int32_t contentsExternalVoiceNumber(std::int32_t device, std::int32_t voice);
std::int32_t contentsOctaveShift(std::int32_t device, std::int32_t voice);

}  // namespace nw::sequencer
