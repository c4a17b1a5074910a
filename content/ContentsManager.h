// ContentsManager: the content database as far as the song model asks it:
// which voices the tone generator holds and which preset phrases (style
// files) are installed. The voices are the lists the wave-table converter
// writes beside the bundle's table ("Noteweave-voices.json") and beside the
// installed voice pack ("Downloaded.tbl"), plus the default voices of a new
// project's parts; there are no preset phrases yet. It is also what the
// sequencer asks of the content database: with no style files and no voice
// table yet, every style lies in section 0 at no path, and a voice lookup for
// a target device leaves the caller's voice as it is (octave shift 0).
// The external hardware instruments' voice lists (instruments 1 to 7, read
// from the bundle folder's "voicelists/") and the section category names
// are here too. Main thread only.
#pragma once

#include "content/HardwareVoiceList.h"
#include "model/ModelServices.h"
#include "sequencer/SequencerContents.h"

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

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

    // The external instruments' voice lists, by instrument number (the app
    // model's externalDevice, 1 to 7; 0 and anything else has none). Counts
    // are 0 and texts nothing for an instrument without a list or an index
    // out of range; an instrument without banks has no bank.
    std::int64_t numberOfCategoryFromExternalDevice(std::int64_t device) const;
    std::int64_t numberOfSubCategoryFromExternalDevice(std::int64_t device, std::int64_t category) const;
    std::int64_t numberOfBankFromExternalDevice(std::int64_t device) const;
    std::optional<std::string> categoryStringFromExternalDevice(std::int64_t device, std::int64_t category) const;
    std::optional<std::string> subCategoryStringFromExternalDevice(std::int64_t device, std::int64_t category,
                                                                   std::int64_t subCategory) const;
    std::optional<std::string> bankStringFromExternalDevice(std::int64_t device, std::int64_t bankIndex) const;
    // The voices of every bank filed under the main and sub-category, bank by bank.
    std::vector<HardwareVoiceRecord> voiceContentsFromExternalDevice(std::int64_t device, std::int64_t category,
                                                                     std::int64_t subCategory) const;
    // The voices of one bank, in bank order.
    std::vector<HardwareVoiceRecord> voiceContentsFromExternalDevice(std::int64_t device,
                                                                     std::int64_t bankIndex) const;

    // The seven section categories, index 0 to 6.
    static const std::vector<std::string>& sectionCategoryNames();

private:
    const HardwareVoiceList* hardwareList(std::int64_t device) const;
    void addVoiceList(const std::filesystem::path& path);
    std::set<std::tuple<std::int64_t, std::int64_t, std::int64_t>> voices_;
    std::map<std::tuple<std::int64_t, std::int64_t, std::int64_t>, std::string> voiceNames_;
    std::map<std::int64_t, HardwareVoiceList> hardwareLists_;
};

}  // namespace nw::content
