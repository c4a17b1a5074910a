// SongPhraseModel: one song block: a stretch of MIDI events placed on one
// part of the song at a start position, with a length, an optional loop and
// an optional voice of its own.
#pragma once

#include "model/Model.h"
#include "model/ModelFields.h"

namespace nw::model {

class SongPhraseModel : public Model {
public:
    SongPhraseModel();
    ModelClass modelClass() const override { return ModelClass::SongPhraseModel; }

    std::string archiveClassName() const override { return "SongPhraseModel"; }
    void encodeWithCoder(foundation::KeyedArchiver& coder) const override;
    void initWithCoder(foundation::KeyedUnarchiver& coder) override;

    // Sets the target's isValid NO (reported), copies the eight other fields
    // in table order, then sets isValid to the receiver's.
    void copyModel(SongPhraseModel& target) const;
    void clear();

    static const FieldTable<SongPhraseModel>& fields();

    NW_MODEL_PROPERTY(bool, isValid, IsValid)
    NW_MODEL_PROPERTY(std::int64_t, trackNumber, TrackNumber)
    NW_MODEL_PROPERTY(double, startPosition, StartPosition)
    NW_MODEL_PROPERTY(double, songPhLength, SongPhLength)
    NW_MODEL_PROPERTY(bool, loopSwitch, LoopSwitch)
    NW_MODEL_PROPERTY(OptData, smfData, SmfData)
    NW_MODEL_PROPERTY(std::int64_t, voiceMSB, VoiceMSB)
    NW_MODEL_PROPERTY(std::int64_t, voiceLSB, VoiceLSB)
    NW_MODEL_PROPERTY(std::int64_t, voicePgm, VoicePgm)
};

}  // namespace nw::model
