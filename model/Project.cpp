#include "model/Project.h"

#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace nw::model {

const DefaultVoice kDefaultPartVoices[kTrackCount] = {
    {127, 0, 27}, {0, 0, 39}, {0, 0, 1}, {0, 0, 81}, {0, 0, 24}, {0, 0, 9}, {0, 0, 48}, {0, 0, 62},
};

Project::Project()
    : commonModel_(std::make_shared<CommonModel>()), effectModel_(std::make_shared<EffectModel>()) {
    for (int i = 0; i < kSectionCount; ++i) sections_.push_back(std::make_shared<SectionModel>());
    for (int i = 0; i < kTrackCount; ++i) tracks_.push_back(std::make_shared<TrackModel>());
    for (int i = 0; i < kPhraseCount; ++i) phrases_.push_back(std::make_shared<PhraseModel>());
    for (int i = 0; i < kSongPhraseCount; ++i) songPhrases_.push_back(std::make_shared<SongPhraseModel>());
    defaultSetting();
}

void Project::defaultSetting() {
    char name[32];
    for (int i = 0; i < kSectionCount; ++i) {
        if (SectionModel* s = section(static_cast<std::size_t>(i))) {
            std::snprintf(name, sizeof name, "Section %c", 'A' + i);
            s->setSectionName(std::string(name));
        }
    }
    for (int i = 0; i < kTrackCount; ++i) {
        TrackModel* t = track(static_cast<std::size_t>(i));
        if (!t) continue;
        std::snprintf(name, sizeof name, "Part %d", i + 1);
        t->setTrackName(std::string(name));
        t->setTrackVceMSB(kDefaultPartVoices[i].msb);
        t->setTrackVceLSB(kDefaultPartVoices[i].lsb);
        t->setTrackVcePgm(kDefaultPartVoices[i].program);
    }
}

namespace {
template <class M>
void copyList(const std::vector<std::shared_ptr<M>>& from, std::vector<std::shared_ptr<M>>& to) {
    const std::size_t n = std::min(from.size(), to.size());
    for (std::size_t i = 0; i < n; ++i)
        if (from[i] && to[i]) from[i]->copyModel(*to[i]);
}
}  // namespace

void Project::copyProject(Project& target) const {
    if (commonModel_ && target.commonModel_) commonModel_->copyModel(*target.commonModel_);
    if (effectModel_ && target.effectModel_) effectModel_->copyModel(*target.effectModel_);
    copyList(sections_, target.sections_);
    copyList(tracks_, target.tracks_);
    copyList(phrases_, target.phrases_);
    copyList(songPhrases_, target.songPhrases_);
}

namespace {
constexpr const char* kCommonKey = "CODE_KEY_COMMON";
constexpr const char* kEffectKey = "CODE_KEY_EFFECT";
constexpr const char* kSectionsKey = "CODE_KEY_SECTIONS";
constexpr const char* kTracksKey = "CODE_KEY_TRACKS";
constexpr const char* kPhrasesKey = "CODE_KEY_PHRASES";
constexpr const char* kSongPhrasesKey = "CODE_KEY_SONGPHRASES";
constexpr const char* kSectionKey = "CODE_KEY_SECTION";

template <class M>
std::vector<std::shared_ptr<M>> decodeList(foundation::KeyedUnarchiver& coder, const char* key) {
    auto list = coder.decodeObjects<M>(key);
    return list ? std::move(*list) : std::vector<std::shared_ptr<M>>{};
}
}  // namespace

void Project::encodeWithCoder(foundation::KeyedArchiver& coder) const {
    coder.encodeObject(commonModel_, kCommonKey);
    coder.encodeObject(effectModel_, kEffectKey);
    coder.encodeObjects(sections_, kSectionsKey);
    coder.encodeObjects(tracks_, kTracksKey);
    coder.encodeObjects(phrases_, kPhrasesKey);
    coder.encodeObjects(songPhrases_, kSongPhrasesKey);
}

void Project::initWithCoder(foundation::KeyedUnarchiver& coder) {
    commonModel_ = coder.decodeObjectOfClass<CommonModel>(kCommonKey);
    effectModel_ = coder.decodeObjectOfClass<EffectModel>(kEffectKey);
    sections_ = decodeList<SectionModel>(coder, kSectionsKey);
    tracks_ = decodeList<TrackModel>(coder, kTracksKey);
    phrases_ = decodeList<PhraseModel>(coder, kPhrasesKey);
    songPhrases_ = decodeList<SongPhraseModel>(coder, kSongPhrasesKey);
}

// Stand-in until the keyed archiver writes dictionaries with number keys: the
// part position numbers are written as their decimal texts ("0".."7") and
// read back from them.
void PhraseSet::encodeWithCoder(foundation::KeyedArchiver& coder) const {
    coder.encodeObject(sectionModel_, kSectionKey);
    std::map<std::string, std::shared_ptr<PhraseModel>> byText;
    for (const auto& [position, phrase] : phraseModels_) byText.emplace(std::to_string(position), phrase);
    coder.encodeObjectDictionary(byText, kPhrasesKey);
}

void PhraseSet::initWithCoder(foundation::KeyedUnarchiver& coder) {
    sectionModel_ = coder.decodeObjectOfClass<SectionModel>(kSectionKey);
    phraseModels_.clear();
    auto byText = coder.decodeObjectDictionary<PhraseModel>(kPhrasesKey);
    if (!byText) return;
    for (auto& [text, phrase] : *byText) {
        char* end = nullptr;
        const long long position = std::strtoll(text.c_str(), &end, 10);
        if (text.empty() || *end != '\0') {
            coder.fail(foundation::ArchiveError::WrongType);
            return;
        }
        phraseModels_[position] = std::move(phrase);
    }
}

}  // namespace nw::model
