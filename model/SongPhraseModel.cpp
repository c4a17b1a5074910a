/*
 * Describes a song block through one static field table and hands that table to the shared helpers
 * for construction, archiving, copying and clearing. Only copyModel() departs from the plain walk,
 * to control when the target counts as valid.
 */
#include "model/SongPhraseModel.h"

#include "model/ModelCoding.h"

namespace nw::model {

const FieldTable<SongPhraseModel>& SongPhraseModel::fields() {
    using M = SongPhraseModel;
    using I = std::int64_t;
    constexpr Write A = Write::Always, D = Write::UnlessDefault;
    // The key strings identify values in saved archives, so a member can be renamed freely but its
    // key cannot. MIDI bank and program numbers run from 0 to 127, so the -1 defaults never
    // collide with a real voice.
    static const FieldTable<M> table{
        field("isValid", "CODE_KEY_IS_VALID", D, &M::isValid_, false),
        field("trackNumber", "CODE_KEY_TRACK_NUMBER", D, &M::trackNumber_, I{-1}),
        field("startPosition", "CODE_KEY_START_POSITION", D, &M::startPosition_, 0.0),
        field("songPhLength", "CODE_KEY_PHRASE_LENGTH", D, &M::songPhLength_, 16.0),
        field("loopSwitch", "CODE_KEY_LOOP_SWITCH", D, &M::loopSwitch_, false),
        field("smfData", "CODE_KEY_SMF_DATA", A, &M::smfData_, OptData{}),
        field("voiceMSB", "CODE_KEY_BANKMSB", D, &M::voiceMSB_, I{-1}),
        field("voiceLSB", "CODE_KEY_BANKLSB", D, &M::voiceLSB_, I{-1}),
        field("voicePgm", "CODE_KEY_PROGRAM", D, &M::voicePgm_, I{-1}),
    };
    return table;
}

SongPhraseModel::SongPhraseModel() { Fields::initialise(*this, fields()); }

void SongPhraseModel::encodeWithCoder(foundation::KeyedArchiver& coder) const { Coding::encode(*this, coder, fields()); }

void SongPhraseModel::initWithCoder(foundation::KeyedUnarchiver& coder) { Coding::decode(*this, coder, fields()); }

void SongPhraseModel::copyModel(SongPhraseModel& target) const {
    // Observers told of the field changes in between see an invalid block, not a valid one mixing
    // old and new values. The target must be another object, or this call would overwrite the flag
    // read at the end.
    target.setIsValid(false);
    Fields::copy(*this, target, fields(), [](const Field<SongPhraseModel>& f) { return f.keyPath != "isValid"; });
    target.setIsValid(isValid_);
}

void SongPhraseModel::clear() { Fields::reset(*this, fields(), allFields); }

}  // namespace nw::model
