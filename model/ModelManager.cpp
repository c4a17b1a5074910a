/*
 * Turns slot indexes into live or spare models, starts new projects, and does the time signature
 * and note length arithmetic. Lookups hand out raw pointers into objects the manager keeps, and
 * nullptr for an index that fits no slot. A new project is built and adjusted in the temporary
 * project first, then copied into the live one, so observers of the live models stay attached. The
 * musical functions use no manager state and take a quarter note as one beat.
 */
#include "model/ModelManager.h"

#include "model/ModelArchive.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace nw::model {

ModelManager& ModelManager::sharedManager() {
    // Never destroyed: observers and delegates may still be called while the
    // process ends.
    static ModelManager* const instance = new ModelManager();
    return *instance;
}

ModelManager::ModelManager()
    : project_(std::make_shared<Project>()),
      appModel_(std::make_shared<AppModel>()),
      recSectionModel_(std::make_shared<SectionModel>()),
      sectionModelForPhraseCopy_(std::make_shared<SectionModel>()),
      copiedTrackModel_(std::make_shared<TrackModel>()),
      copiedPhraseModel_(std::make_shared<PhraseModel>()) {
    registerModelArchiveClasses();
}

// Slot spaces. Sections: 0..25 the project's, 26 the recording section, 27
// the section of a copied phrase, 100 + k the copied chain. Parts: 0..7, 8
// the copied part. Phrases: 0..207, 208 the copied phrase, 800 + k the
// phrases of the copied sections. Song blocks: 0..255, 256 + k the copied
// blocks. A clipboard index beyond its list's end gives nullptr.
namespace {
// The sign is tested before the cast, because a negative index would become a huge unsigned one.
template <class M>
M* entry(std::vector<std::shared_ptr<M>>& list, std::int64_t k) {
    return k >= 0 && static_cast<std::size_t>(k) < list.size() ? list[static_cast<std::size_t>(k)].get() : nullptr;
}
}  // namespace

SectionModel* ModelManager::sectionModelAtIndex(std::int32_t index) {
    if (index == 27) return sectionModelForPhraseCopy_.get();
    if (index == 26) return recSectionModel_.get();
    // Indexes inside this range still depend on how full the list is: with three copied sections,
    // 102 gives the third and 103 gives nullptr.
    if (index >= 100 && index <= 126) return entry(copiedSectionModels_, index - 100);
    if (index >= 0 && index < kSectionCount) return project_->section(static_cast<std::size_t>(index));
    return nullptr;
}

TrackModel* ModelManager::trackModelAtIndex(std::int32_t index) {
    if (index == 8) return copiedTrackModel_.get();
    if (index >= 0 && index < kTrackCount) return project_->track(static_cast<std::size_t>(index));
    return nullptr;
}

PhraseModel* ModelManager::phraseModelAtIndex(std::int32_t index) {
    if (index == 208) return copiedPhraseModel_.get();
    if (index >= 800 && index <= 1008) return entry(phraseModelsForSectionCopy_, index - 800);
    if (index >= 0 && index < kPhraseCount) return project_->phrase(static_cast<std::size_t>(index));
    return nullptr;
}

SongPhraseModel* ModelManager::songPhraseModelAtIndex(std::int32_t index) {
    if (index >= 256 && index <= 512) return entry(copiedSongPhraseModels_, index - 256);
    if (index >= 0 && index < kSongPhraseCount) return project_->songPhrase(static_cast<std::size_t>(index));
    return nullptr;
}

bool ModelManager::newProject() {
    tmpPrj_ = std::make_shared<Project>();
    // Preferences are applied while the project is still temporary, so the live models change just
    // once, in the copy below.
    if (static_cast<std::int64_t>(appModel_->newSectionLength()) == 32)
        for (auto& s : tmpPrj_->sectionModelArray()) s->setSectionLength(32.0);
    if (appModel_->newVoiceLink())
        for (auto& t : tmpPrj_->trackModelArray()) t->setVoiceLink(true);
    // The copy runs through the live setters, which report to the manager. This flag keeps those
    // reports from marking the project edited; delegates still hear them.
    isLoading_ = true;
    tmpPrj_->copyProject(*project_);
    tmpPrj_.reset();
    appModel_->setActiveFileInfo(std::nullopt);
    clearUndoHistory();
    isLoading_ = false;
    // Clears a mark left from the replaced project, since the flag above only prevents new ones.
    appModel_->setIsEditing(false);
    return true;
}

namespace {
struct TimeSig {
    std::int32_t nume, deno;
};
// Index 4 gives 6/8, 14 gives 16/8, 15 starts the quarters with 2/4, and 21 gives 8/4. An index
// outside the table falls back to 4/4.
TimeSig timeSig(std::int64_t index) {
    if (index < 0 || index > 21) return {4, 4};
    if (index <= 14) return {static_cast<std::int32_t>(index) + 2, 8};
    return {static_cast<std::int32_t>(index) - 13, 4};
}
// Lengths in beats: entry 0 means off, 1..6 halve from a whole note down, and 7..10 are the
// triplet lengths.
constexpr double kNoteLengths[] = {0, 4, 2, 1, 0.5, 0.25, 0.125, 2.0 / 3, 1.0 / 3, 1.0 / 6, 1.0 / 12};
}  // namespace

void ModelManager::timeSignatureAtIndex(std::int64_t index, std::int32_t* nume, std::int32_t* deno) {
    const TimeSig ts = timeSig(index);
    if (nume) *nume = ts.nume;
    if (deno) *deno = ts.deno;
}

std::int32_t ModelManager::timeSignatureIndexForNumerator(std::int32_t numerator, std::int32_t denominator) {
    if (numerator == 3 && denominator == 4) return 16;
    return 17;
}

double ModelManager::measureLengthOfTimeSignatureIndex(std::int64_t index) {
    const TimeSig ts = timeSig(index);
    // The 4.0 keeps the division in floating point: 7/8 gives 3.5 beats, where integers would give
    // 3.
    return ts.nume * 4.0 / ts.deno;
}

double ModelManager::durationForNoteAtIndex(std::int64_t index) {
    if (index < 0 || index > 10) return -1.0;
    return kNoteLengths[index];
}

double ModelManager::quantizedTimeStamp(double position, std::int64_t quantizeIndex) {
    const double d = durationForNoteAtIndex(quantizeIndex);
    // Index 0 (off) and an index outside the table leave the position alone.
    if (d <= 0.0) return position;
    // Adding half a step before truncating rounds to the nearest step: 1.3 at index 4 (0.5 beats)
    // gives 1.55 / 0.5 = 3.1, so 3 steps and 1.5.
    const double steps = std::trunc((position + d / 2) / d);
    // NaN would pass through the clamp, and its conversion to an integer is undefined.
    if (std::isnan(steps)) return position;
    // The step count is a 32-bit integer; clamp instead of overflowing.
    const double limited = std::clamp(steps, static_cast<double>(std::numeric_limits<std::int32_t>::min()),
                                      static_cast<double>(std::numeric_limits<std::int32_t>::max()));
    return d * static_cast<std::int32_t>(limited);
}

}  // namespace nw::model
