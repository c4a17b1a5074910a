// ContentsManager: the content database as far as the song model asks it:
// which voices the tone generator holds and which preset phrases (style
// files) are installed. The voices are the lists the wave-table converter
// writes beside the bundle's table ("Noteweave-voices.json") and beside the
// installed voice pack ("Downloaded.tbl"), plus the default voices of a new
// project's parts; there are no preset phrases yet. Main thread only.
#pragma once

#include "model/ModelServices.h"

#include <filesystem>
#include <set>
#include <string>
#include <tuple>

namespace nw::content {

class ContentsManager : public model::ContentCatalog {
public:
    static ContentsManager& sharedManager();
    // Reads the voice lists of the bundle folder and of the installed pack's
    // folder; a missing or unreadable list adds nothing.
    explicit ContentsManager(const std::filesystem::path& bundleFolder, const std::filesystem::path& packFolder);

    bool containsVoiceWithMSB(std::int64_t msb, std::int64_t lsb, std::int64_t program) const override;
    bool containsStyleFileName(const std::string& fileName) const override;
    std::size_t voiceCount() const { return voices_.size(); }

private:
    void addVoiceList(const std::filesystem::path& path);
    std::set<std::tuple<std::int64_t, std::int64_t, std::int64_t>> voices_;
};

}  // namespace nw::content
