// Project: the root of one song: one CommonModel, one EffectModel, 26
// sections, 8 parts, 208 phrase slots (part p of section s at p + s x 8) and
// 256 song blocks. PhraseSet: the root of a saved section content, one
// section and its phrases keyed by each part's position number.
#pragma once

#include "model/CommonModel.h"
#include "model/EffectModel.h"
#include "model/ModelServices.h"
#include "model/PhraseModel.h"
#include "model/SectionModel.h"
#include "model/SongPhraseModel.h"
#include "model/TrackModel.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace nw::model {

inline constexpr int kSectionCount = 26;
inline constexpr int kTrackCount = 8;
inline constexpr int kPhraseCount = kSectionCount * kTrackCount;  // 208
inline constexpr int kSongPhraseCount = 256;

inline constexpr const char* kProjectFileVersion = "2.0.0";  // what a save stamps

class Project : public foundation::Archivable {
public:
    // The graph with its defaults and defaultSetting applied.
    Project();
    // A project with no models at all, as decoding starts from.
    struct Bare {};
    explicit Project(Bare) {}

    // Archived under "Project": the six keys, always written; a missing key
    // decodes as no model (or an empty list).
    std::string archiveClassName() const override { return "Project"; }
    void encodeWithCoder(foundation::KeyedArchiver& coder) const override;
    void initWithCoder(foundation::KeyedUnarchiver& coder) override;

    // Names the sections "Section A".."Section Z" and the parts "Part 1".."Part 8"
    // and gives the parts their default voices.
    void defaultSetting();
    // Copies every model of this project into the corresponding model of
    // `target`: common, effect, then the four lists entry by entry as far as
    // the shorter of each pair reaches. Missing models copy nothing.
    void copyProject(Project& target) const;

    // The migration of a decoded file: nothing without a file version; older
    // than "2.0.0": variation types from 9 up move one on and every part's
    // variation dry level becomes 127 - its send; not exactly "2.0.0": phrase
    // versions below 0 become 0.
    void remitProject();
    // A part hosting a unit that `units` does not list (nullptr lists none)
    // hosts nothing afterwards (the three codes 0xFFFFFFFF); its out channel stays.
    void updateTrackVoices(const InstalledUnitLookup* units);

    const std::shared_ptr<CommonModel>& commonModel() const { return commonModel_; }
    void setCommonModel(std::shared_ptr<CommonModel> m) { commonModel_ = std::move(m); }
    const std::shared_ptr<EffectModel>& effectModel() const { return effectModel_; }
    void setEffectModel(std::shared_ptr<EffectModel> m) { effectModel_ = std::move(m); }

    std::vector<std::shared_ptr<SectionModel>>& sectionModelArray() { return sections_; }
    const std::vector<std::shared_ptr<SectionModel>>& sectionModelArray() const { return sections_; }
    std::vector<std::shared_ptr<TrackModel>>& trackModelArray() { return tracks_; }
    const std::vector<std::shared_ptr<TrackModel>>& trackModelArray() const { return tracks_; }
    std::vector<std::shared_ptr<PhraseModel>>& phraseModelArray() { return phrases_; }
    const std::vector<std::shared_ptr<PhraseModel>>& phraseModelArray() const { return phrases_; }
    std::vector<std::shared_ptr<SongPhraseModel>>& songPhraseModelArray() { return songPhrases_; }
    const std::vector<std::shared_ptr<SongPhraseModel>>& songPhraseModelArray() const { return songPhrases_; }

    // Entry i of a list, or nullptr outside it (or for a missing entry).
    SectionModel* section(std::size_t i) const { return i < sections_.size() ? sections_[i].get() : nullptr; }
    TrackModel* track(std::size_t i) const { return i < tracks_.size() ? tracks_[i].get() : nullptr; }
    PhraseModel* phrase(std::size_t i) const { return i < phrases_.size() ? phrases_[i].get() : nullptr; }
    SongPhraseModel* songPhrase(std::size_t i) const {
        return i < songPhrases_.size() ? songPhrases_[i].get() : nullptr;
    }

private:
    std::shared_ptr<CommonModel> commonModel_;
    std::shared_ptr<EffectModel> effectModel_;
    std::vector<std::shared_ptr<SectionModel>> sections_;
    std::vector<std::shared_ptr<TrackModel>> tracks_;
    std::vector<std::shared_ptr<PhraseModel>> phrases_;
    std::vector<std::shared_ptr<SongPhraseModel>> songPhrases_;
};

// Copies entry i of `from` into entry i of `to` as far as the shorter list
// reaches; a missing entry on either side copies nothing.
template <class M>
void copyModelEntries(const std::vector<std::shared_ptr<M>>& from, std::vector<std::shared_ptr<M>>& to) {
    const std::size_t n = std::min(from.size(), to.size());
    for (std::size_t i = 0; i < n; ++i)
        if (from[i] && to[i]) from[i]->copyModel(*to[i]);
}

// The default part voices of a new project: bank MSB, bank LSB, program.
struct DefaultVoice {
    std::int64_t msb, lsb, program;
};
extern const DefaultVoice kDefaultPartVoices[kTrackCount];

class PhraseSet : public foundation::Archivable {
public:
    using PhraseMap = std::map<std::int64_t, std::shared_ptr<PhraseModel>>;

    PhraseSet() : sectionModel_(std::make_shared<SectionModel>()) {}

    // Archived under "PhraseSet": "CODE_KEY_SECTION" and "CODE_KEY_PHRASES".
    std::string archiveClassName() const override { return "PhraseSet"; }
    void encodeWithCoder(foundation::KeyedArchiver& coder) const override;
    void initWithCoder(foundation::KeyedUnarchiver& coder) override;

    const std::shared_ptr<SectionModel>& sectionModel() const { return sectionModel_; }
    void setSectionModel(std::shared_ptr<SectionModel> m) { sectionModel_ = std::move(m); }
    // Keyed by the part's position number (its trackPositions entry); a missing
    // key reads as an empty phrase slot.
    PhraseMap& phraseModels() { return phraseModels_; }
    const PhraseMap& phraseModels() const { return phraseModels_; }
    void setPhraseModels(PhraseMap m) { phraseModels_ = std::move(m); }

private:
    std::shared_ptr<SectionModel> sectionModel_;
    PhraseMap phraseModels_;
};

}  // namespace nw::model
