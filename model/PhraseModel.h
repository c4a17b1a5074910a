// PhraseModel: one phrase slot, the phrase one part plays in one section:
// empty, a style phrase (by its style file name) or a phrase of MIDI events
// held as Standard MIDI File bytes, with its name, category, length,
// transposition, play mode, two loop-remix settings, an optional voice, the
// chord-follow settings and a version.
#pragma once

#include "model/Model.h"
#include "model/ModelFields.h"

namespace nw::model {

inline constexpr int kRemixSwitches = 16;

class PhraseModel : public Model {
public:
    PhraseModel();
    ModelClass modelClass() const override { return ModelClass::PhraseModel; }

    std::string archiveClassName() const override { return "PhraseModel"; }
    void encodeWithCoder(foundation::KeyedArchiver& coder) const override;
    void initWithCoder(foundation::KeyedUnarchiver& coder) override;

    // Invalidates the target with delegate notification off, copies every
    // other field in table order, then sets the target's isValid last: the
    // observers never see a valid target holding a mixture of old and new.
    void copyModel(PhraseModel& target) const;
    // Every field to its default; the two remix lists are refilled in place
    // (no report for them).
    void clear();
    // Appends 16 YES to remixPosition (0) or remix2Position (1), in place;
    // any other argument does nothing.
    void addDefaultRemixPosition(int which);

    static const FieldTable<PhraseModel>& fields();
    static plist::Array defaultRemixPosition();

    NW_MODEL_PROPERTY(bool, isValid, IsValid)
    NW_MODEL_PROPERTY(OptString, phraseFile, PhraseFile)
    NW_MODEL_PROPERTY(OptData, smfData, SmfData)
    NW_MODEL_PROPERTY(OptString, phraseName, PhraseName)
    NW_MODEL_PROPERTY(std::int64_t, category, Category)
    NW_MODEL_PROPERTY(std::int64_t, transpose, Transpose)
    NW_MODEL_PROPERTY(std::int64_t, playMode, PlayMode)
    NW_MODEL_PROPERTY(double, phraseLength, PhraseLength)
    NW_MODEL_PROPERTY(std::int64_t, remixType, RemixType)
    NW_MODEL_PROPERTY(std::int64_t, remixVariation, RemixVariation)
    NW_MODEL_PROPERTY(plist::Array, remixPosition, RemixPosition)  // 16 boolean numbers
    NW_MODEL_PROPERTY(std::int64_t, remix2Type, Remix2Type)
    NW_MODEL_PROPERTY(std::int64_t, remix2Variation, Remix2Variation)
    NW_MODEL_PROPERTY(plist::Array, remix2Position, Remix2Position)
    NW_MODEL_PROPERTY(std::int64_t, phraseVceMSB, PhraseVceMSB)
    NW_MODEL_PROPERTY(std::int64_t, phraseVceLSB, PhraseVceLSB)
    NW_MODEL_PROPERTY(std::int64_t, phraseVcePgm, PhraseVcePgm)
    NW_MODEL_PROPERTY(std::int64_t, chordType, ChordType)
    NW_MODEL_PROPERTY(bool, chordRetrigger, ChordRetrigger)
    NW_MODEL_PROPERTY(std::int64_t, chordHighKey, ChordHighKey)
    NW_MODEL_PROPERTY(std::int64_t, chordHighLimit, ChordHighLimit)
    NW_MODEL_PROPERTY(std::int64_t, chordLowLimit, ChordLowLimit)
    NW_MODEL_PROPERTY(bool, sourceChordIsThru, SourceChordIsThru)
    NW_MODEL_PROPERTY(std::int64_t, sourceChordRoot, SourceChordRoot)
    NW_MODEL_PROPERTY(std::int64_t, sourceChordType, SourceChordType)
    NW_MODEL_PROPERTY(std::int64_t, phraseVersion, PhraseVersion)
};

}  // namespace nw::model
