// ContentsManager: the content database as far as the song model asks it:
// which voices the tone generator holds and which preset phrases (style
// files) are installed. The voices are the lists the wave-table converter
// writes beside the bundle's table ("Noteweave-voices.json") and beside the
// installed voice pack ("Downloaded.tbl"), plus the default voices of a new
// project's parts; there are no preset phrases yet. It is also what the
// sequencer asks of the content database: with no style files and no voice
// table yet, every style lies in section 0 at no path, and a voice lookup for
// a target device leaves the caller's voice as it is (octave shift 0).
// Main thread only.
#pragma once

#include "model/ModelServices.h"
#include "sequencer/SequencerContents.h"

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>

namespace nw::content {

class ContentsManager : public model::ContentCatalog, public sequencer::SequencerContents {
public:
    static ContentsManager& sharedManager();
    // Makes the shared manager the sequencer's content database (start-up).
    static void installSharedManagerForSequencer();
    // Reads the voice lists of the bundle folder and of the installed pack's
    // folder; a missing or unreadable list adds nothing.
    explicit ContentsManager(const std::filesystem::path& bundleFolder, const std::filesystem::path& packFolder);

    bool containsVoiceWithMSB(std::int64_t msb, std::int64_t lsb, std::int64_t program) const override;
    bool containsStyleFileName(const std::string& fileName) const override;
    std::size_t voiceCount() const { return voices_.size(); }
    // The name a voice list gives the voice; nothing for a voice without one.
    std::optional<std::string> voiceNameOfMSB(std::int64_t msb, std::int64_t lsb, std::int64_t program) const;

    std::int32_t styleSection(const std::string& fileName) override;
    std::optional<std::string> styleFilePathWithFileName(const std::string& fileName) override;
    // A negative number: the voice is not in a table, the caller keeps its own.
    std::int32_t externalVoiceNumberOfDevice(std::int32_t device, std::int32_t voice) override;
    std::int32_t octaveShiftForDevice(std::int32_t device, std::int32_t voice) override;

private:
    void addVoiceList(const std::filesystem::path& path);
    std::set<std::tuple<std::int64_t, std::int64_t, std::int64_t>> voices_;
    std::map<std::tuple<std::int64_t, std::int64_t, std::int64_t>, std::string> voiceNames_;
};

}  // namespace nw::content
