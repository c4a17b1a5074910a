/*
 * Builds, copies and archives the whole song graph, and does the archiving for a single section
 * with its phrases. A new project has lists of fixed size, but decoding replaces them with
 * whatever the archive holds, so the other methods check for missing models and short lists.
 * Copying writes into the target's existing models instead of sharing pointers. Decoding a phrase
 * set is stricter: one bad entry empties its phrase map and fails the coder.
 */
#include "model/Project.h"

#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace nw::model {

// Row i belongs to part i: Part 1 gets bank 127/0 with program 27, Part 2 bank 0/0 with program
// 39. Raising kTrackCount without adding rows would give the new parts 0, 0, 0.
const DefaultVoice kDefaultPartVoices[kTrackCount] = {
    {127, 0, 27}, {0, 0, 39}, {0, 0, 1}, {0, 0, 81}, {0, 0, 24}, {0, 0, 9}, {0, 0, 48}, {0, 0, 62},
};

Project::Project()
    : commonModel_(std::make_shared<CommonModel>()), effectModel_(std::make_shared<EffectModel>()) {
    // Each slot gets a model of its own; filling a vector with one shared pointer would make an
    // edit in one slot show up in all.
    for (int i = 0; i < kSectionCount; ++i) sections_.push_back(std::make_shared<SectionModel>());
    for (int i = 0; i < kTrackCount; ++i) tracks_.push_back(std::make_shared<TrackModel>());
    for (int i = 0; i < kPhraseCount; ++i) phrases_.push_back(std::make_shared<PhraseModel>());
    for (int i = 0; i < kSongPhraseCount; ++i) songPhrases_.push_back(std::make_shared<SongPhraseModel>());
    // Must come after the loops, since it reaches the models by index and skips those that do not
    // exist.
    defaultSetting();
}

// Sets only the section names, part names and part voices; other fields keep what they hold.
void Project::defaultSetting() {
    char name[32];
    for (int i = 0; i < kSectionCount; ++i) {
        if (SectionModel* s = section(static_cast<std::size_t>(i))) {
            // Index 0 gives A and index 25 gives Z, so the letters last for exactly the 26
            // sections.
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

// The target keeps its own model objects, so pointers to them stay good. Entries beyond the
// shorter list are untouched: a source with 200 phrases leaves the target's phrases 200 to 207 as
// they were.
void Project::copyProject(Project& target) const {
    if (commonModel_ && target.commonModel_) commonModel_->copyModel(*target.commonModel_);
    if (effectModel_ && target.effectModel_) effectModel_->copyModel(*target.effectModel_);
    copyModelEntries(sections_, target.sections_);
    copyModelEntries(tracks_, target.tracks_);
    copyModelEntries(phrases_, target.phrases_);
    copyModelEntries(songPhrases_, target.songPhrases_);
}

namespace {
constexpr const char* kCommonKey = "CODE_KEY_COMMON";
constexpr const char* kEffectKey = "CODE_KEY_EFFECT";
constexpr const char* kSectionsKey = "CODE_KEY_SECTIONS";
constexpr const char* kTracksKey = "CODE_KEY_TRACKS";
// Used by both roots with different shapes: a project stores a list under it, a phrase set a
// dictionary.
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

// All six members are replaced, and the lists are not padded to their usual sizes. Afterwards
// reach entries through section(), track() and the like, which check the index.
void Project::initWithCoder(foundation::KeyedUnarchiver& coder) {
    commonModel_ = coder.decodeObjectOfClass<CommonModel>(kCommonKey);
    effectModel_ = coder.decodeObjectOfClass<EffectModel>(kEffectKey);
    sections_ = decodeList<SectionModel>(coder, kSectionsKey);
    tracks_ = decodeList<TrackModel>(coder, kTracksKey);
    phrases_ = decodeList<PhraseModel>(coder, kPhrasesKey);
    songPhrases_ = decodeList<SongPhraseModel>(coder, kSongPhrasesKey);
}

// The phrases are keyed by the part's position number, written as integer
// keys. Older files hold the decimal texts "0".."7" instead; both read. A key
// of another kind, or one position given twice, makes the file unreadable.
void PhraseSet::encodeWithCoder(foundation::KeyedArchiver& coder) const {
    coder.encodeObject(sectionModel_, kSectionKey);
    coder.encodeObjectDictionary(phraseModels_, kPhrasesKey);
}

namespace {
// Accepts an integer, or text with an optional minus and digits: "-12" skips the sign, builds 1,
// then 12, and returns -12.
std::optional<std::int64_t> positionOfKey(const plist::Value& key) {
    if (const std::int64_t* n = key.asInteger()) return *n;
    const std::string* text = key.asString();
    // With at most 18 characters, the sum below stays under 10^18 and cannot overflow 64 bits.
    if (!text || text->empty() || text->size() > 18) return std::nullopt;
    std::int64_t n = 0;
    std::size_t i = (*text)[0] == '-' ? 1 : 0;
    // A lone minus has no digits and is no number.
    if (i == text->size()) return std::nullopt;
    for (; i < text->size(); ++i) {
        const char c = (*text)[i];
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return (*text)[0] == '-' ? -n : n;
}
}  // namespace

void PhraseSet::initWithCoder(foundation::KeyedUnarchiver& coder) {
    sectionModel_ = coder.decodeObjectOfClass<SectionModel>(kSectionKey);
    // Emptied before the lookup, so an archive without the dictionary leaves no old phrases
    // behind.
    phraseModels_.clear();
    auto pairs = coder.decodeObjectPairs(kPhrasesKey);
    if (!pairs) return;
    for (auto& [key, object] : *pairs) {
        auto phrase = std::dynamic_pointer_cast<PhraseModel>(object);
        const auto position = positionOfKey(key);
        // The position is tested first because count dereferences it. A null object is kept as a
        // null entry, while an object of another class fails. Integer 3 and text "3" are the same
        // position, as are "3" and "03", so such a pair fails too.
        if (!position || (object && !phrase) || phraseModels_.count(*position)) {
            // Drops the entries already accepted, so no partial map remains; the section decoded
            // above stays.
            phraseModels_.clear();
            coder.fail(foundation::ArchiveError::WrongType);
            return;
        }
        phraseModels_[*position] = std::move(phrase);
    }
}

}  // namespace nw::model
