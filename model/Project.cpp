#include "model/Project.h"

#include <algorithm>
#include <cstdio>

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

}  // namespace nw::model
