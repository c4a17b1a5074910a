/*
 * Holds the song-wide settings and moves them through one static table: each row of fields() ties
 * a name and an archive key to a member and its default. Construction, encoding, decoding, copying
 * and clearing pass that table to shared helpers. Tempo and time signature are also mirrored in
 * atomics, which the constructor seeds and didStore refreshes, so other threads can read them
 * without a lock. The track list doubles as the part-to-channel map that the two lookups at the
 * end search.
 */
#include "model/CommonModel.h"

#include "model/ModelCoding.h"

#include <cstring>

namespace nw::model {

plist::Array CommonModel::identityPositions(int count) {
    plist::Array list;
    for (int i = 0; i < count; ++i) list.emplace_back(i);
    return list;
}

const FieldTable<CommonModel>& CommonModel::fields() {
    using M = CommonModel;
    using I = std::int64_t;
    constexpr Write A = Write::Always, D = Write::UnlessDefault;
    static const FieldTable<M> table{
        field("tempo", "CODE_KEY_TEMPO", D, &M::tempo_, I{120}),
        field("commonTimeSig", "CODE_KEY_COMMON_TIMESIG", D, &M::commonTimeSig_, I{17}),
        field("soloTrack", "CODE_KEY_SOLOTRACK", D, &M::soloTrack_, I{-1}),
        field("songLoopSw", "CODE_KEY_SONG_LOOP_SW", D, &M::songLoopSw_, false),
        field("songLoopA", "CODE_KEY_SONG_LOOP_A", D, &M::songLoopA_, 0.0),
        field("songLoopB", "CODE_KEY_SONG_LOOP_B", D, &M::songLoopB_, 16.0),
        field("songLength", "CODE_KEY_SONG_LENGTH", D, &M::songLength_, 1000.0),
        field("songQuantize", "CODE_KEY_SONG_QUANTIZE", D, &M::songQuantize_, I{1}),
        field("defaultScreen", "CODE_KEY_DEFAULT_SCREEN", D, &M::defaultScreen_, I{0}),
        field("fileVersion", "CODE_KEY_FILE_VERSION", A, &M::fileVersion_, OptString{}),
        field("sectionPositions", "CODE_KEY_SECTION_POSITIONS", A, &M::sectionPositions_, identityPositions(26)),
        field("trackPositions", "CODE_KEY_TRACK_POSITIONS", A, &M::trackPositions_, identityPositions(8)),
        field("masterVolume", "CODE_KEY_MASTER_VOLUME", D, &M::masterVolume_, I{127}),
        field("noteShift", "CODE_KEY_NOTE_SHIFT", D, &M::noteShift_, I{0}),
        field("masterTune", "CODE_KEY_MASTER_TUNE", D, &M::masterTune_, I{1024}),
        field("chainPlay", "CODE_KEY_CHAIN_PLAY", D, &M::chainPlay_, false),
    };
    return table;
}

CommonModel::CommonModel() {
    Fields::initialise(*this, fields());
    // The atomics start at 0, so they are seeded here, after initialise has filled the members.
    // Relaxed order suffices because each value stands alone and publishes no other data.
    tempoForOtherThreads_.store(tempo_, std::memory_order_relaxed);
    timeSigForOtherThreads_.store(commonTimeSig_, std::memory_order_relaxed);
}

// The key path is matched by its text, so these two strings must stay equal to the names in
// fields(), or the mirrors go stale.
void CommonModel::didStore(const char* keyPath) {
    if (std::strcmp(keyPath, "tempo") == 0) tempoForOtherThreads_.store(tempo_, std::memory_order_relaxed);
    if (std::strcmp(keyPath, "commonTimeSig") == 0) {
        timeSigForOtherThreads_.store(commonTimeSig_, std::memory_order_relaxed);
    }
}

void CommonModel::encodeWithCoder(foundation::KeyedArchiver& coder) const { Coding::encode(*this, coder, fields()); }

void CommonModel::initWithCoder(foundation::KeyedUnarchiver& coder) { Coding::decode(*this, coder, fields()); }

void CommonModel::copyModel(CommonModel& target) const { Fields::copy(*this, target, fields(), allFields); }

void CommonModel::clear() { Fields::reset(*this, fields(), allFields); }

void CommonModel::initializeSectionPositions() { setSectionPositions(identityPositions(26)); }

void CommonModel::initializeTrackPositions() { setTrackPositions(identityPositions(8)); }

std::int64_t CommonModel::channelOfTrackAtIndex(std::int64_t index) const {
    // The list may hold fewer than 8 entries, hence the size check beside the fixed range.
    if (index < 0 || index > 7 || static_cast<std::size_t>(index) >= trackPositions_.size()) return -1;
    return trackPositions_[static_cast<std::size_t>(index)].integerValue().value_or(-1);
}

std::int64_t CommonModel::trackIndexOfChannel(std::int64_t channel) const {
    // With duplicate channels the lowest part wins. An entry that is no integer yields an empty
    // optional, which equals no channel, not even -1.
    for (std::size_t p = 0; p < 8 && p < trackPositions_.size(); ++p)
        if (trackPositions_[p].integerValue() == channel) return static_cast<std::int64_t>(p);
    return -1;
}

}  // namespace nw::model
