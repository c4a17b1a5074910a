/*
 * Builds the voice catalogue once, in the constructor, and answers lookups from it afterwards.
 * JSON lists and the built-in part defaults feed one set of (msb, lsb, program) triples, while
 * names go to a separate map, so a voice can be known and still have no name. The style and
 * external-device queries at the end return fixed answers and read none of this state.
 */
#include "content/ContentsManager.h"

#include "content/AppPurchaseManager.h"
#include "model/Project.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Paths.h"

#include <nlohmann/json.hpp>

namespace nw::content {

namespace {
constexpr const char* kVoiceListName = "Noteweave-voices.json";
constexpr std::int64_t kHardwareInstrumentCount = 7;
}

ContentsManager& ContentsManager::sharedManager() {
    static ContentsManager manager(foundation::resourceDirectory(),
                                   AppPurchaseManager::sharedManager().downloadedWaveDataFilePath().parent_path());
    return manager;
}

void ContentsManager::installSharedManagerForSequencer() {
    // The manager lives for the whole run; the sequencer only borrows it.
    sequencer::setSequencerContents(
        std::shared_ptr<sequencer::SequencerContents>(std::shared_ptr<void>(), &sharedManager()));
}

ContentsManager::ContentsManager(const std::filesystem::path& bundleFolder, const std::filesystem::path& packFolder) {
    // The bundle's list must be read before the pack's, because the earlier name wins when both
    // name the same voice.
    addVoiceList(bundleFolder / kVoiceListName);
    // With an error code, a failed existence check counts as no pack instead of throwing.
    std::error_code ec;
    if (std::filesystem::exists(packFolder / "Downloaded.tbl", ec)) addVoiceList(packFolder / kVoiceListName);
    for (const model::DefaultVoice& v : model::kDefaultPartVoices) voices_.insert({v.msb, v.lsb, v.program});
    for (std::int64_t device = 1; device <= kHardwareInstrumentCount; ++device)
        if (auto list = HardwareVoiceList::read(bundleFolder / "voicelists" /
                                                ("hardware-" + std::to_string(device) + ".json")))
            hardwareLists_.emplace(device, std::move(*list));
}

void ContentsManager::addVoiceList(const std::filesystem::path& path) {
    auto bytes = foundation::readRegularFile(path);
    if (!bytes) return;
    // Exceptions are off, so malformed text yields a discarded value, which the array check then
    // rejects.
    const auto list = nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, false);
    if (!list.is_array()) return;
    for (const auto& v : list) {
        if (!v.is_object()) continue;
        // A missing or non-integer field becomes -1, and the caller skips that entry; 3.0 is
        // rejected too.
        auto number = [&](const char* key) -> std::int64_t {
            auto it = v.find(key);
            return it != v.end() && it->is_number_integer() ? it->get<std::int64_t>() : -1;
        };
        const std::int64_t msb = number("msb"), lsb = number("lsb"), program = number("program");
        if (msb < 0 || lsb < 0 || program < 0) continue;
        // Only the low byte is kept, so a listed 256 is stored as 0. Lookups do not mask, so
        // asking for 256 finds nothing.
        const std::tuple<std::int64_t, std::int64_t, std::int64_t> voice{msb & 0xFF, lsb & 0xFF, program & 0xFF};
        voices_.insert(voice);
        const auto name = v.find("name");
        // The first list to name a voice names it.
        if (name != v.end() && name->is_string()) voiceNames_.emplace(voice, name->get<std::string>());
    }
}

bool ContentsManager::containsVoiceWithMSB(std::int64_t msb, std::int64_t lsb, std::int64_t program) const {
    return voices_.count({msb, lsb, program}) > 0;
}

std::optional<std::string> ContentsManager::voiceNameOfMSB(std::int64_t msb, std::int64_t lsb,
                                                           std::int64_t program) const {
    const auto it = voiceNames_.find({msb, lsb, program});
    if (it == voiceNames_.end()) return std::nullopt;
    return it->second;
}

bool ContentsManager::containsStyleFileName(const std::string&) const { return false; }

std::int32_t ContentsManager::styleSection(const std::string&) { return 0; }

std::optional<std::string> ContentsManager::styleFilePathWithFileName(const std::string&) { return std::nullopt; }

std::int32_t ContentsManager::externalVoiceNumberOfDevice(std::int32_t, std::int32_t) { return -1; }

std::int32_t ContentsManager::octaveShiftForDevice(std::int32_t, std::int32_t) { return 0; }

}  // namespace nw::content
